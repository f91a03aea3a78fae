#include "cli/relist_commands.h"

#include <algorithm>

#include "cli/console.h"
#include "relist/auctions.h"
#include "relist/memory.h"
#include "relist/plan.h"
#include "relist/run.h"
#include "store/csv.h"
#include "store/files.h"
#include "text/error.h"
#include "workspace/workspace.h"

namespace tellvaro::cli {
namespace {

// The memory of relistings, its open intents settled against the house; a probe changes
// neither the file nor the server.
std::optional<relist::RelistMemory> settled_memory(workspace::Workspace& ws, bool probe,
                                                   std::ostream& err) {
  relist::RelistMemory memory(store::data_path(ws.program_folder(), relist::kMemoryFile), probe);
  try {
    memory.load();
    if (const std::size_t open = relist::settle_intents(memory, ws.db(), !probe); open > 0)
      err << open
          << (open == 1 ? " Wiedereinstellung ist" : " Wiedereinstellungen sind")
          << " noch ungeklärt (das Auktionshaus war nicht zu fragen); ihre Auktionen bleiben "
             "ausgelassen.\n";
  } catch (const Error& e) {
    err << e.what() << '\n';
    return std::nullopt;
  }
  return memory;
}

}  // namespace

int auctions_command(const Options& o, workspace::Workspace& ws, std::ostream& out,
                     std::ostream& err) {
  std::optional<relist::RelistMemory> memory = settled_memory(ws, true, err);
  if (!memory) return kBadCall;
  std::vector<relist::Auction> auctions;
  try {
    auctions = relist::read_auctions(
        ws.db(), ws.user().id,
        o.running ? relist::Which::Running : o.ended ? relist::Which::Ended : relist::Which::All);
  } catch (const Error& e) {
    err << e.what() << '\n';
    return kNoLogin;
  }
  std::vector<relist::Status> statuses;
  statuses.reserve(auctions.size());
  for (const relist::Auction& a : auctions) statuses.push_back(relist::status_of(a, *memory));
  if (o.csv) {
    out << store::kCsvByteOrderMark << store::csv_line(relist::column_titles());
    for (std::size_t i = 0; i < auctions.size(); ++i)
      out << store::csv_line(relist::row_texts(auctions[i], statuses[i]));
    return kDone;
  }
  if (auctions.empty()) {
    out << "Keine Auktionen gefunden.\n";
    return kDone;
  }
  // Columns as wide as their widest text, the title cut so a line stays readable.
  const auto& titles = relist::column_titles();
  std::vector<std::vector<std::string>> rows{titles};
  for (std::size_t i = 0; i < auctions.size(); ++i)
    rows.push_back(relist::row_texts(auctions[i], statuses[i]));
  std::vector<std::size_t> width(titles.size(), 0);
  const auto chars = [](const std::string& s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  };
  for (auto& row : rows)
    for (std::size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], chars(row[c]));
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      line += row[c];
      if (c + 1 < row.size()) line += std::string(width[c] - chars(row[c]) + 2, ' ');
    }
    out << line << '\n';
  }
  out << relist::summary_text(relist::summarise(auctions, statuses)) << '\n';
  return kDone;
}

int relist_command(const Options& o, workspace::Workspace& ws, std::ostream& out,
                   std::ostream& err) {
  try {
    ws.load_reference_lists();
  } catch (const Error& e) {
    err << e.what() << '\n';
    return kNoLogin;
  }
  std::optional<relist::RelistMemory> memory = settled_memory(ws, o.probe, err);
  if (!memory) return kBadCall;
  std::vector<relist::Auction> auctions;
  try {
    auctions = relist::read_auctions(ws.db(), ws.user().id, relist::Which::All);
  } catch (const Error& e) {
    err << e.what() << '\n';
    return kNoLogin;
  }
  relist::Request request;
  request.numbers = o.numbers;
  request.without_bid = o.without_bid;
  request.price = {o.lower_hundredths, o.floor_cents};
  request.at_most = o.at_most;
  const relist::Plan plan = relist::make_plan(auctions, *memory, request, ws.feature_fees());

  bool refused = false;
  for (const relist::LeftOut& l : plan.left_out) {
    err << relist::left_out_line(l) << '\n';
    refused = refused || (l.named && !l.relisted_before);
  }
  for (const relist::PlannedItem& item : plan.items) out << relist::item_line(item) << '\n';
  out << relist::total_line(plan) << '\n';
  if (o.probe) {
    out << "Probe: es wurde nichts eingestellt, gebucht oder gespeichert.\n";
    return refused ? kPartly : kDone;
  }
  if (plan.items.empty()) {
    out << "Es wurde nichts wieder eingestellt.\n";
    return refused ? kPartly : kDone;
  }

  ConsoleProgress progress(stderr);
  const StopOnSignal stop;
  relist::RelistHooks hooks;
  hooks.line = [&](const std::string& line) {
    progress.hide();
    out << line << '\n' << std::flush;
    progress.show();
  };
  hooks.note = [&](const std::string& line) { err << line << '\n'; };
  hooks.started = [&](std::size_t n) { progress.start(n); };
  hooks.advanced = [&] { progress.advance(1); };
  hooks.stop = [] { return StopOnSignal::requested(); };
  relist::RelistServices services{ws.send_services(), ws.feature_fees(), ws.payment_names(), {}};
  relist::RelistOutcome outcome;
  try {
    outcome = relist::run_relist(plan, services, ws.db(), *memory, hooks);
  } catch (const Error& e) {
    progress.finish();
    err << e.what() << '\n';
    return kNoLogin;
  }
  progress.finish();
  for (const std::string& line : relist::outcome_lines(outcome)) out << line << '\n';
  if (outcome.relisted.empty() && !outcome.failed.empty()) return kNoLogin;
  const bool partly = refused || !outcome.failed.empty() || !outcome.unsure.empty() || outcome.stopped;
  return partly ? kPartly : kDone;
}

}  // namespace tellvaro::cli
