#include "app/auctions_commands.h"

#include <QAction>
#include <QWidget>

#include "app/auctions_window.h"
#include "app/relist_dialog.h"
#include "ports/dialogs.h"
#include "relist/run.h"
#include "runs/database_read.h"
#include "runs/relist_run.h"
#include "runs/run_event.h"
#include "upload/protocol.h"
#include "workspace/faces.h"

namespace tellvaro::app {

AuctionsCommands::AuctionsCommands(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      d_(std::move(dependencies)),
      read_(new runs::DatabaseRead(this)),
      run_(new runs::RelistRun(this)) {
  connect(read_, &runs::BackgroundRun::finished, this, &AuctionsCommands::read);
  connect(run_, &runs::BackgroundRun::event, this, &AuctionsCommands::runEvent);
  connect(run_, &runs::BackgroundRun::finished, this, &AuctionsCommands::relisted);
  connect(&d_.my_auctions, &QAction::triggered, this, [this] { showAuctions(); });
}

AuctionsCommands::~AuctionsCommands() {
  delete run_;
  delete read_;
}

AuctionsWindow* AuctionsCommands::auctionsWindow() const { return window_; }
RelistDialog* AuctionsCommands::relistDialog() const { return dialog_; }

bool AuctionsCommands::busy() const { return read_->running() || run_->running(); }

void AuctionsCommands::showAuctions() {
  if (!window_) {
    window_ = new AuctionsWindow(&d_.window);
    window_->setAttribute(Qt::WA_DeleteOnClose);
    connect(window_, &AuctionsWindow::refreshRequested, this, [this] { refresh(); });
    connect(window_, &AuctionsWindow::relistRequested, this, [this] { relistSelected(); });
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
  refresh();
}

void AuctionsCommands::refresh() {
  if (busy()) return;
  if (window_) window_->setBusy(true);
  read_->start(d_.inputs.db(), [this, seller = d_.seller_id, path = d_.memory_path](
                                   db::Connection& db) {
    // Only looked at: an open intent is settled by the next relisting, not by a look.
    relist::RelistMemory memory(path, true);
    memory.load();
    relist::settle_intents(memory, db, false);
    auctions_ = relist::read_auctions(db, seller, relist::Which::All);
    statuses_.clear();
    statuses_.reserve(auctions_.size());
    for (const relist::Auction& a : auctions_) statuses_.push_back(relist::status_of(a, memory));
    texts_ = AuctionsModel::texts_of(auctions_, statuses_);
    memory_ = std::move(memory);
  });
}

void AuctionsCommands::read() {
  if (window_) window_->setBusy(false);
  if (!read_->failure().empty()) {
    d_.dialogs.error("Die Auktionen konnten nicht gelesen werden: " + read_->failure());
    return;
  }
  if (window_) window_->showAuctions(std::move(auctions_), std::move(statuses_), std::move(texts_));
}

void AuctionsCommands::relistSelected() {
  if (!window_ || busy()) return;
  std::vector<relist::Auction> chosen = window_->selectedAuctions();
  if (chosen.empty()) {
    d_.dialogs.inform("Bitte wählen Sie die beendeten Auktionen aus, die wieder eingestellt "
                      "werden sollen.");
    return;
  }
  if (dialog_) dialog_->close();
  dialog_ = new RelistDialog(std::move(chosen), memory_, d_.inputs.feature_fees(), d_.dialogs,
                             window_);
  dialog_->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog_, &QDialog::accepted, this, [this] { relist(); });
  dialog_->open();
}

void AuctionsCommands::relist() {
  if (!dialog_ || busy()) return;
  relist::RelistServices services{d_.inputs.send_services(), d_.inputs.feature_fees(),
                                  d_.inputs.payment_names(), {}};
  run_->start(runs::relist_request(dialog_->plan(), std::move(services), d_.memory_path,
                                   d_.inputs.db()));
  if (window_) window_->setBusy(true, static_cast<int>(dialog_->plan().items.size()));
}

void AuctionsCommands::runEvent(const runs::RunEvent& e) {
  using K = runs::RunEvent::Kind;
  switch (e.kind) {
    case K::ProtocolCleared:
      d_.protocol.clear();
      break;
    case K::ProtocolLine:
      d_.protocol.add(e.line.toStdString());
      break;
    case K::ProgressAdvanced:
      if (window_) window_->advance();
      break;
    default:
      break;
  }
}

void AuctionsCommands::relisted() {
  if (window_) window_->setBusy(false);
  if (!run_->failure().empty()) {
    d_.dialogs.error(run_->failure());
  } else {
    std::string text;
    for (const std::string& line : relist::outcome_lines(run_->outcome())) text += line + "\n";
    text.pop_back();
    if (run_->outcome().failed.empty() && run_->outcome().unsure.empty()) {
      d_.dialogs.inform(text);
    } else {
      d_.dialogs.error(text);
    }
  }
  refresh();
}

}  // namespace tellvaro::app
