#pragma once

// A relisting on a thread of its own: a connection opened for the run like the window's, the
// plan and the memory's file copied in, protocol lines and progress told as events
// (BackgroundRun::event), the outcome read after finished().

#include <QObject>
#include <string>

#include "db/connection.h"
#include "relist/plan.h"
#include "relist/run.h"
#include "runs/background_run.h"

namespace tellvaro::runs {

struct RelistRequest {
  relist::Plan plan;
  relist::RelistServices services;
  std::string memory_path;  // the run loads, settles and writes it itself
  bool connect = false;     // as the window's connection
  db::ConnectParams params;
  std::string database;
};

RelistRequest relist_request(relist::Plan plan, relist::RelistServices services,
                             std::string memory_path, const db::Connection& window_db);

class RelistRun : public BackgroundRun {
  Q_OBJECT

 public:
  explicit RelistRun(QObject* parent = nullptr);
  ~RelistRun() override;

  // Tells ProtocolCleared first, then ProtocolLine, Note and progress as they happen.
  bool start(RelistRequest request);
  const relist::RelistOutcome& outcome() const { return outcome_; }
  // What stopped it before its first relisting ("" when nothing did); read after finished().
  const std::string& failure() const { return failure_; }

 private:
  relist::RelistOutcome outcome_;
  std::string failure_;
};

}  // namespace tellvaro::runs
