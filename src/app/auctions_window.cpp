#include "app/auctions_window.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <utility>

#include "app/accessible.h"

namespace tellvaro::app {
namespace {

QString u(const char* s) { return QString::fromUtf8(s); }
QString q(const std::string& s) { return QString::fromStdString(s); }

enum Column { kNumber, kTitle, kStart, kEnd, kPrice, kBuyNow, kBid, kCode, kStatus };

// What a column sorts by: numbers and amounts as numbers, dates as the server's sortable text.
QVariant sort_key(const relist::Auction& a, int column, const QString& shown) {
  const auto amount = [](const std::string& text) -> QVariant {
    const auto c = relist::cents_of(text);
    return c ? QVariant(static_cast<qlonglong>(*c)) : QVariant(qlonglong(-1));
  };
  switch (column) {
    case kNumber:
      return amount(a.number);
    case kStart:
      return q(a.starts);
    case kEnd:
      return q(a.ends);
    case kPrice:
      return amount(a.start_price);
    case kBuyNow:
      return amount(a.buy_now);
    case kBid:
      return amount(a.current_bid);
    default:
      return shown;
  }
}

const std::pair<const char*, std::optional<relist::State>> kFilters[] = {
    {"Alle", std::nullopt},
    {"läuft", relist::State::Running},
    {"beendet mit Gebot", relist::State::EndedWithBid},
    {"beendet ohne Gebot", relist::State::EndedWithoutBid},
    {"wieder eingestellt", relist::State::Relisted},
    {"anderer Status", relist::State::Other},
};

}  // namespace

std::vector<QStringList> AuctionsModel::texts_of(const std::vector<relist::Auction>& auctions,
                                                 const std::vector<relist::Status>& statuses) {
  std::vector<QStringList> texts;
  texts.reserve(auctions.size());
  for (std::size_t i = 0; i < auctions.size() && i < statuses.size(); ++i) {
    QStringList row;
    for (const std::string& t : relist::row_texts(auctions[i], statuses[i])) row << q(t);
    texts.push_back(std::move(row));
  }
  return texts;
}

void AuctionsModel::set(std::vector<relist::Auction> auctions,
                        std::vector<relist::Status> statuses, std::vector<QStringList> texts) {
  if (texts.size() != auctions.size()) texts = texts_of(auctions, statuses);
  beginResetModel();
  auctions_ = std::move(auctions);
  statuses_ = std::move(statuses);
  texts_ = std::move(texts);
  endResetModel();
}

int AuctionsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(auctions_.size());
}

int AuctionsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(relist::column_titles().size());
}

QVariant AuctionsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const auto row = static_cast<std::size_t>(index.row());
  const QString& shown = texts_[row][index.column()];
  switch (role) {
    case Qt::DisplayRole:
      return shown;
    case kSortRole:
      return sort_key(auctions_[row], index.column(), shown);
    case kStateRole: {
      // A relisting still being looked into counts as relisted.
      const relist::State s = statuses_[row].state;
      return static_cast<int>(s == relist::State::Checking ? relist::State::Relisted : s);
    }
    case Qt::TextAlignmentRole:
      if (index.column() == kNumber || (index.column() >= kPrice && index.column() <= kBid))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    default:
      return {};
  }
}

QVariant AuctionsModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return q(relist::column_titles()[static_cast<std::size_t>(section)]);
}

void StatusFilter::setState(std::optional<relist::State> state) {
  state_ = state;
  invalidateFilter();
}

bool StatusFilter::filterAcceptsRow(int row, const QModelIndex& parent) const {
  if (!state_) return true;
  const QModelIndex i = sourceModel()->index(row, 0, parent);
  return i.data(AuctionsModel::kStateRole).toInt() == static_cast<int>(*state_);
}

AuctionsWindow::AuctionsWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(u("Meine Auktionen"));
  setAccessibleName(u("Meine Auktionen"));
  resize(980, 560);

  model_ = new AuctionsModel(this);
  proxy_ = new StatusFilter(this);
  proxy_->setSourceModel(model_);
  proxy_->setSortRole(AuctionsModel::kSortRole);

  auto* filter_caption = new QLabel(u("&Status:"));
  filter_ = new QComboBox;
  for (const auto& [text, state] : kFilters) filter_->addItem(u(text));
  label_for(filter_caption, filter_);
  filter_->setAccessibleDescription(u("auctions.closed, auctions.current_bid"));
  connect(filter_, &QComboBox::currentIndexChanged, this,
          [this](int i) { proxy_->setState(kFilters[i].second); });

  refresh_ = new QPushButton(u("&Aktualisieren"));
  relist_ = new QPushButton(u("&Wieder einstellen …"));
  relist_->setAccessibleName(u("Wieder einstellen …"));
  relist_->setToolTip(u("Die ausgewählten beendeten Auktionen ohne Gebot wieder einstellen"));
  connect(refresh_, &QPushButton::clicked, this, &AuctionsWindow::refreshRequested);
  connect(relist_, &QPushButton::clicked, this, &AuctionsWindow::relistRequested);
  progress_ = new QProgressBar;
  progress_->setAccessibleName(u("Fortschritt"));
  progress_->setMaximumWidth(200);
  progress_->hide();

  auto* bar = new QHBoxLayout;
  bar->addWidget(filter_caption);
  bar->addWidget(filter_);
  bar->addWidget(refresh_);
  bar->addWidget(relist_);
  bar->addStretch(1);
  bar->addWidget(progress_);

  table_ = new QTableView;
  table_->setModel(proxy_);
  table_->setAccessibleName(u("Auktionen"));
  table_->setAccessibleDescription(u("auctions"));
  table_->setSortingEnabled(true);
  table_->sortByColumn(kNumber, Qt::AscendingOrder);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  table_->setWordWrap(false);
  // Fixed widths: measuring 10,000 rows' texts would hold the window.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  table_->horizontalHeader()->setStretchLastSection(true);
  const int widths[] = {70, 230, 150, 150, 80, 80, 110, 120};
  for (int c = 0; c < 8; ++c) table_->setColumnWidth(c, widths[c]);

  summary_ = new QLabel;
  name_by_value(summary_, u("Summe"));

  auto* buttons = new QDialogButtonBox;
  QPushButton* close = buttons->addButton(u("&Schließen"), QDialogButtonBox::RejectRole);
  close->setAccessibleName(u("Schließen"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(table_, 1);
  layout->addWidget(summary_);
  layout->addWidget(buttons);
}

void AuctionsWindow::showAuctions(std::vector<relist::Auction> auctions,
                                  std::vector<relist::Status> statuses,
                                  std::vector<QStringList> texts) {
  show_value(summary_, q(relist::summary_text(relist::summarise(auctions, statuses))));
  model_->set(std::move(auctions), std::move(statuses), std::move(texts));
}

void AuctionsWindow::setBusy(bool busy, int count) {
  refresh_->setEnabled(!busy);
  relist_->setEnabled(!busy);
  progress_->setRange(0, count);
  progress_->setValue(0);
  progress_->setVisible(busy);
}

void AuctionsWindow::advance() { progress_->setValue(progress_->value() + 1); }

std::vector<relist::Auction> AuctionsWindow::selectedAuctions() const {
  std::vector<relist::Auction> out;
  QModelIndexList rows = table_->selectionModel()->selectedRows();
  std::sort(rows.begin(), rows.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  for (const QModelIndex& i : rows) out.push_back(model_->auction(proxy_->mapToSource(i).row()));
  return out;
}

}  // namespace tellvaro::app
