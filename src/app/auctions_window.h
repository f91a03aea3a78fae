#pragma once

// "Meine Auktionen": the seller's auctions as the house holds them, sortable by every column,
// filtered by status, with the summary line; the commands read them and relist from here.

#include <QAbstractTableModel>
#include <QDialog>
#include <QSortFilterProxyModel>
#include <optional>
#include <vector>

#include "relist/auctions.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

namespace tellvaro::app {

class AuctionsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kSortRole = Qt::UserRole + 1;
  static constexpr int kStateRole = Qt::UserRole + 2;

  using QAbstractTableModel::QAbstractTableModel;
  // The rows' texts, made where the auctions were read (off the window's thread).
  static std::vector<QStringList> texts_of(const std::vector<relist::Auction>& auctions,
                                           const std::vector<relist::Status>& statuses);
  void set(std::vector<relist::Auction> auctions, std::vector<relist::Status> statuses,
           std::vector<QStringList> texts);
  const relist::Auction& auction(int row) const { return auctions_[static_cast<std::size_t>(row)]; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;

 private:
  std::vector<relist::Auction> auctions_;
  std::vector<relist::Status> statuses_;
  std::vector<QStringList> texts_;
};

// Rows of one status, or all.
class StatusFilter : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  void setState(std::optional<relist::State> state);

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

 private:
  std::optional<relist::State> state_;
};

class AuctionsWindow : public QDialog {
  Q_OBJECT

 public:
  explicit AuctionsWindow(QWidget* parent = nullptr);

  // `texts`: AuctionsModel::texts_of() of the two, made beforehand (or none: made here).
  void showAuctions(std::vector<relist::Auction> auctions, std::vector<relist::Status> statuses,
                    std::vector<QStringList> texts = {});
  // While a read or a relisting works: the bar moves, the buttons wait. `count` 0: no steps known.
  void setBusy(bool busy, int count = 0);
  void advance();
  // The selected rows' auctions, in the order shown.
  std::vector<relist::Auction> selectedAuctions() const;

  QTableView* table() const { return table_; }
  QComboBox* statusFilter() const { return filter_; }
  QLabel* summaryLabel() const { return summary_; }
  QProgressBar* progressBar() const { return progress_; }
  QPushButton* refreshButton() const { return refresh_; }
  QPushButton* relistButton() const { return relist_; }
  AuctionsModel* model() const { return model_; }
  StatusFilter* filtered() const { return proxy_; }

 signals:
  void refreshRequested();
  void relistRequested();

 private:
  AuctionsModel* model_ = nullptr;
  StatusFilter* proxy_ = nullptr;
  QTableView* table_ = nullptr;
  QComboBox* filter_ = nullptr;
  QLabel* summary_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* refresh_ = nullptr;
  QPushButton* relist_ = nullptr;
};

}  // namespace tellvaro::app
