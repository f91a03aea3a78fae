#include "app/send_commands.h"

#include <QPushButton>

#include "app/error_report.h"
#include "app/view_upload.h"
#include "app/window_port.h"
#include "ports/dialogs.h"
#include "ports/progress.h"
#include "presentation/run_gate.h"
#include "runs/send_run.h"
#include "store/description_frames.h"
#include "store/table.h"
#include "upload/protocol.h"
#include "workspace/faces.h"

namespace tellvaro::app {

SendCommands::SendCommands(Dependencies dependencies, QObject* parent)
    : QObject(parent), d_(std::move(dependencies)), run_(new runs::SendRun(this)) {
  connect(d_.view.sendOneButton(), &QPushButton::clicked, this, &SendCommands::sendMarked);
  connect(d_.view.sendAllButton(), &QPushButton::clicked, this, &SendCommands::sendAll);

  connect(run_, &runs::BackgroundRun::event, this, &SendCommands::told, Qt::QueuedConnection);
  connect(run_, &runs::BackgroundRun::finished, this, &SendCommands::finish);
}

SendCommands::~SendCommands() = default;

void SendCommands::told(const runs::RunEvent& e) {
  if (runs::forward_progress(e, d_.progress)) return;
  using Kind = runs::RunEvent::Kind;
  switch (e.kind) {
    case Kind::ProtocolCleared:
      d_.protocol.clear();
      break;
    case Kind::ProtocolLine:
      d_.protocol.add(e.line.toStdString());
      break;
    case Kind::ProtocolWanted:
      d_.window.showView(WindowPort::View::Protocol);
      break;
    case Kind::ArticleStarted:
      // The grid follows the article being sent, as the seller is used to.
      run_guarded(d_.dialogs, [&] {
        if (e.count >= 0 && static_cast<std::size_t>(e.count) < d_.uploads.count())
          d_.uploads.move_to(static_cast<std::size_t>(e.count));
      });
      break;
    case Kind::ListingsChanged:
      d_.inputs.listed().take_listings(e.listings);
      break;
    default:
      break;
  }
}

void SendCommands::sendMarked() { start(false); }
void SendCommands::sendAll() { start(true); }

bool SendCommands::running() const { return run_->running(); }

void SendCommands::stopAfterCurrent() { run_->requestStop(); }

void SendCommands::start(bool all) {
  // One run at a time, and none while an import holds the tables.
  if (!d_.gate.allows(presentation::Command::Send) || run_->running()) return;
  run_guarded(d_.dialogs, [&] {
    const store::Table& uploads = d_.uploads;
    auto job = upload::prepare_send(uploads.shown(), uploads.position(), all, &d_.inputs.listed(),
                                    d_.dialogs, d_.protocol, &d_.frames);
    if (!job) return;
    busy_ = std::make_unique<workspace::RunState::Run>(d_.run_state);
    if (!run_->start(runs::send_request(std::move(*job), d_.inputs))) busy_.reset();
  });
}

void SendCommands::finish() {
  busy_.reset();
  const upload::SendOutcome& outcome = run_->outcome();
  if (!outcome.stopped) upload::report_send(outcome, d_.dialogs);
  emit runFinished();
}

}  // namespace tellvaro::app
