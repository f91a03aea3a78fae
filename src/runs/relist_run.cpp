#include "runs/relist_run.h"

#include <memory>

#include "relist/memory.h"
#include "runs/run_event.h"

namespace tellvaro::runs {

RelistRequest relist_request(relist::Plan plan, relist::RelistServices services,
                             std::string memory_path, const db::Connection& window_db) {
  RelistRequest r;
  r.plan = std::move(plan);
  r.services = std::move(services);
  r.memory_path = std::move(memory_path);
  r.connect = window_db.connected();
  r.params = window_db.params();
  r.params.waits = db::kSendWaits;
  r.params.batches = true;
  r.database = window_db.database();
  return r;
}

RelistRun::RelistRun(QObject* parent) : BackgroundRun(parent) {}

// The job writes the outcome and emits this object's signals until it returns.
RelistRun::~RelistRun() { stop_and_wait(); }

bool RelistRun::start(RelistRequest request) {
  if (running()) return false;
  outcome_ = {};
  failure_.clear();
  auto req = std::make_shared<RelistRequest>(std::move(request));
  return BackgroundRun::start([this, req] {
    tell(RunEvent::of(RunEvent::Kind::ProtocolCleared));
    try {
      db::Connection db;
      db.set_params(req->params);
      if (req->connect && db.connect() && !req->database.empty())
        db.select_database(req->database);
      relist::RelistMemory memory(req->memory_path);
      memory.load();
      relist::settle_intents(memory, db);
      // What another run relisted since the plan was made is not relisted again.
      relist::Plan plan = req->plan;
      std::erase_if(plan.items, [&](const relist::PlannedItem& item) {
        return memory.relisted_as(item.auction.number) != nullptr;
      });
      ProgressEvents progress(*this);
      relist::RelistHooks hooks;
      hooks.line = [this](const std::string& line) {
        tell(RunEvent::text(RunEvent::Kind::ProtocolLine, line));
      };
      hooks.note = [this](const std::string& line) {
        tell(RunEvent::text(RunEvent::Kind::Note, line));
      };
      hooks.started = [&progress](std::size_t n) { progress.start(n); };
      hooks.advanced = [&progress] { progress.advance(1); };
      hooks.stop = [this] { return stopRequested(); };
      outcome_ = relist::run_relist(plan, req->services, db, memory, hooks);
      progress.finish();
    } catch (const std::exception& e) {
      failure_ = e.what();
      tell(RunEvent::of(RunEvent::Kind::ProgressFinished));
    }
  });
}

}  // namespace tellvaro::runs
