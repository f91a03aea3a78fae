#pragma once

// "Wieder einstellen …": the price rule, the floor and how often an article may be relisted for
// the chosen auctions, the list of what will happen with each fee and the total, and a
// confirmation naming count and total before anything is written.

#include <QDialog>
#include <vector>

#include "catalogue/reference.h"
#include "relist/auctions.h"
#include "relist/memory.h"
#include "relist/plan.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace tellvaro::ports {
class Dialogs;
}

namespace tellvaro::app {

class RelistDialog : public QDialog {
  Q_OBJECT

 public:
  RelistDialog(std::vector<relist::Auction> chosen, relist::RelistMemory memory,
               const catalogue::FeatureFees& fees, ports::Dialogs& dialogs,
               QWidget* parent = nullptr);

  // The plan as the controls now say; empty while an entry cannot be read.
  const relist::Plan& plan() const { return plan_; }

  // Asks for the confirmation first; accepted only with "Ja".
  void accept() override;

  QRadioButton* unchangedButton() const { return unchanged_; }
  QRadioButton* lowerButton() const { return lower_; }
  QLineEdit* percentEdit() const { return percent_; }
  QLineEdit* floorEdit() const { return floor_; }
  QCheckBox* limitBox() const { return limit_; }
  QSpinBox* atMostBox() const { return at_most_; }
  QCheckBox* houseBox() const { return house_; }
  QTableWidget* list() const { return list_; }
  QLabel* totalLabel() const { return total_; }
  QPushButton* relistButton() const { return ok_; }

 private:
  void recompute();

  std::vector<relist::Auction> chosen_;
  relist::RelistMemory memory_;
  catalogue::FeatureFees fees_;
  ports::Dialogs& dialogs_;
  relist::Plan plan_;

  QRadioButton* unchanged_ = nullptr;
  QRadioButton* lower_ = nullptr;
  QLineEdit* percent_ = nullptr;
  QLineEdit* floor_ = nullptr;
  QCheckBox* limit_ = nullptr;
  QSpinBox* at_most_ = nullptr;
  QCheckBox* house_ = nullptr;
  QTableWidget* list_ = nullptr;
  QLabel* total_ = nullptr;
  QLabel* problem_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace tellvaro::app
