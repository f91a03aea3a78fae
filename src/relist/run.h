#pragma once

// Carrying out a relisting plan: each auction read in full as the import reads it, its
// pictures fetched from the file server into a scratch folder, its start price set, and then
// sent as "Alle Artikel senden" sends (new number, period from the house's clock, fee rows and
// auction row in one transaction, the pictures under the new number, protocol and mail). The
// memory notes each relisting before its commit and marks it done after (see memory.h). An
// auction that fails is named with its reason and the batch goes on with the next.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/reference.h"
#include "net/net.h"
#include "relist/plan.h"
#include "upload/send.h"

namespace tellvaro::db {
class Connection;
}

namespace tellvaro::relist {

class RelistMemory;

struct RelistServices {
  upload::SendServices send;  // its picture folder is not used: the run keeps its own
  catalogue::FeatureFees fees;
  catalogue::PaymentNames payments;
  std::string scratch_parent;  // where the scratch folder goes; empty: the system's temp folder
};

struct Relisted {
  std::string old_number, new_number, title;
};
struct Failed {
  std::string old_number, title, why;
};

struct RelistOutcome {
  std::vector<Relisted> relisted;
  std::vector<Failed> failed;
  std::vector<Relisted> unsure;     // committed or not, not known yet: settled by the next run
  std::vector<std::string> lines;   // the protocol of all its sends
  std::vector<std::string> notes;   // pictures left out and the like
  bool stopped = false;             // on request, between two auctions
  long sends = 0;                   // send runs it took (one, and one more after each failure)
};

// What the run tells while it runs, on its thread. Every member may be empty.
struct RelistHooks {
  std::function<void(const std::string&)> line;  // a protocol line
  std::function<void(const std::string&)> note;
  std::function<void(std::size_t count)> started;
  std::function<void()> advanced;
  std::function<bool()> stop;  // asked between two auctions
  // Named points of a relisting ("vor-absicht", "absicht", "eingetragen", "fertig"), for tests
  // that end the process there.
  std::function<void(std::string_view point, const std::string& old_number)> checkpoint;
};

// Throws only when nothing could be started (the rows could not be read); everything else is in
// the outcome.
RelistOutcome run_relist(const Plan& plan, const RelistServices& services, db::Connection& db,
                         RelistMemory& memory, const RelistHooks& hooks = {});

// "Wieder eingestellt: 3 von 4 Auktionen", one line per relisting and per failure.
std::vector<std::string> outcome_lines(const RelistOutcome& outcome);

}  // namespace tellvaro::relist
