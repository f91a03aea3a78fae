#include "app/relist_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/accessible.h"
#include "ports/dialogs.h"
#include "relist/price_rule.h"

namespace tellvaro::app {
namespace {

QString u(const char* s) { return QString::fromUtf8(s); }
QString q(const std::string& s) { return QString::fromStdString(s); }

QTableWidgetItem* cell(const QString& text, bool amount = false) {
  auto* item = new QTableWidgetItem(text);
  if (amount) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

}  // namespace

RelistDialog::RelistDialog(std::vector<relist::Auction> chosen, relist::RelistMemory memory,
                           const catalogue::FeatureFees& fees, ports::Dialogs& dialogs,
                           QWidget* parent)
    : QDialog(parent),
      chosen_(std::move(chosen)),
      memory_(std::move(memory)),
      fees_(fees),
      dialogs_(dialogs) {
  setWindowTitle(u("Wieder einstellen"));
  setAccessibleName(u("Wieder einstellen"));
  resize(720, 480);

  unchanged_ = new QRadioButton(u("Startpreis &unverändert"));
  lower_ = new QRadioButton(u("Startpreis &senken um (%):"));
  unchanged_->setChecked(true);
  percent_ = new QLineEdit(u("10"));
  percent_->setAccessibleName(u("Startpreis senken um (%)"));
  percent_->setAccessibleDescription(u("Prozent, auf den Cent gerundet"));
  percent_->setMaximumWidth(80);
  auto* price_row = new QHBoxLayout;
  price_row->addWidget(unchanged_);
  price_row->addWidget(lower_);
  price_row->addWidget(percent_);
  price_row->addStretch(1);

  auto* floor_caption = new QLabel(u("&Untergrenze (€):"));
  floor_ = new QLineEdit;
  floor_->setPlaceholderText(u("keine"));
  floor_->setMaximumWidth(100);
  label_for(floor_caption, floor_);
  floor_->setAccessibleDescription(u("auctions.minimum_bid nie darunter"));

  limit_ = new QCheckBox(u("&Höchstens so oft je Artikel:"));
  at_most_ = new QSpinBox;
  at_most_->setRange(1, 99);
  at_most_->setValue(3);
  at_most_->setAccessibleName(u("Höchstens so oft je Artikel"));
  at_most_->setAccessibleDescription(u("Wiedereinstellungen entlang der Kette des Artikels"));
  auto* limit_row = new QHBoxLayout;
  limit_row->addWidget(limit_);
  limit_row->addWidget(at_most_);
  limit_row->addStretch(1);

  house_ = new QCheckBox(u("Auch Auktionen, die das Auktionshaus selbst wieder &einstellt"));
  house_->setAccessibleDescription(u("auctions.qm_wiedereinstellen nicht 0"));

  auto* form = new QFormLayout;
  form->addRow(price_row);
  form->addRow(floor_caption, floor_);
  form->addRow(limit_row);
  form->addRow(house_);

  auto* list_caption = new QLabel(u("Was &geschieht:"));
  list_ = new QTableWidget(0, 5);
  list_->setHorizontalHeaderLabels(
      {u("Nummer"), u("Artikelname"), u("Alter Startpreis"), u("Neuer Startpreis"), u("Gebühr")});
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->verticalHeader()->hide();
  list_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  label_for(list_caption, list_);
  total_ = new QLabel;
  name_by_value(total_, u("Summe"));
  problem_ = new QLabel;
  problem_->setStyleSheet(u("color: #b00000"));
  problem_->setWordWrap(true);

  auto* buttons = new QDialogButtonBox;
  ok_ = buttons->addButton(u("&Wieder einstellen"), QDialogButtonBox::AcceptRole);
  ok_->setAccessibleName(u("Wieder einstellen"));
  QPushButton* cancel = buttons->addButton(u("Abbrechen"), QDialogButtonBox::RejectRole);
  cancel->setAccessibleName(u("Abbrechen"));
  connect(buttons, &QDialogButtonBox::accepted, this, &RelistDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(list_caption);
  layout->addWidget(list_, 1);
  layout->addWidget(total_);
  layout->addWidget(problem_);
  layout->addWidget(buttons);

  for (QRadioButton* b : {unchanged_, lower_})
    connect(b, &QRadioButton::toggled, this, [this] { recompute(); });
  for (QLineEdit* e : {percent_, floor_})
    connect(e, &QLineEdit::textChanged, this, [this] { recompute(); });
  for (QCheckBox* c : {limit_, house_})
    connect(c, &QCheckBox::toggled, this, [this] { recompute(); });
  connect(at_most_, &QSpinBox::valueChanged, this, [this] { recompute(); });
  recompute();
}

void RelistDialog::recompute() {
  relist::Request request;
  for (const relist::Auction& a : chosen_) request.numbers.push_back(a.number);
  request.skip_house_relisted = !house_->isChecked();
  QString problem;
  percent_->setEnabled(lower_->isChecked());
  at_most_->setEnabled(limit_->isChecked());
  if (lower_->isChecked()) {
    if (auto p = relist::parse_percent(percent_->text().toStdString())) {
      request.price.lower_hundredths = *p;
    } else {
      problem = u("Bitte einen Prozentsatz über 0 und unter 100 eingeben (z. B. 10 oder 7,5).");
    }
  }
  if (!floor_->text().trimmed().isEmpty()) {
    request.price.floor_cents = relist::parse_amount_cents(floor_->text().toStdString());
    if (!request.price.floor_cents)
      problem = u("Bitte als Untergrenze einen Betrag wie 5, 5.00 oder 5,00 eingeben.");
  }
  if (limit_->isChecked()) request.at_most = at_most_->value();

  plan_ = problem.isEmpty() ? relist::make_plan(chosen_, memory_, request, fees_) : relist::Plan{};
  list_->setRowCount(0);
  for (const relist::PlannedItem& item : plan_.items) {
    const int r = list_->rowCount();
    list_->insertRow(r);
    list_->setItem(r, 0, cell(q(item.auction.number)));
    list_->setItem(r, 1, cell(q(item.auction.title)));
    list_->setItem(r, 2, cell(q(relist::money(item.old_cents)), true));
    list_->setItem(r, 3, cell(q(relist::money(item.new_cents)), true));
    list_->setItem(r, 4, cell(q(relist::money(item.fee_cents)), true));
  }
  for (const relist::LeftOut& left : plan_.left_out) {
    const int r = list_->rowCount();
    list_->insertRow(r);
    list_->setItem(r, 0, cell(q(left.number)));
    list_->setItem(r, 1, cell(q(left.title)));
    auto* why = cell(u("ausgelassen: ") + q(left.why));
    why->setForeground(Qt::darkGray);
    list_->setItem(r, 2, why);
    list_->setSpan(r, 2, 1, 3);
  }
  show_value(total_, problem.isEmpty() ? q(relist::total_line(plan_)) : QString());
  problem_->setText(problem);
  ok_->setEnabled(problem.isEmpty() && !plan_.items.empty());
}

void RelistDialog::accept() {
  if (plan_.items.empty()) return;
  if (dialogs_.ask_yes_no(relist::confirmation_text(plan_)) != ports::Answer::Yes) return;
  QDialog::accept();
}

}  // namespace tellvaro::app
