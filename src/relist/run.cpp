#include "relist/run.h"

#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <optional>

#include "catalogue/fees.h"
#include "db/connection.h"
#include "import/auction_import.h"
#include "relist/memory.h"
#include "session/session.h"
#include "store/field.h"
#include "text/error.h"
#include "text/number.h"
#include "upload/auction_row.h"
#include "upload/listed_rows.h"

namespace tellvaro::relist {
namespace {

namespace fs = std::filesystem;

constexpr std::array kPictureFields = {store::F::Bild1, store::F::Bild2, store::F::Bild3};
constexpr std::size_t kNumbersPerStatement = 500;

// The fetched pictures of one run, gone with it.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& parent) {
    const fs::path base = parent.empty() ? fs::temp_directory_path() : fs::path(parent);
    std::string pattern = (base / "tellvaro-wiedereinstellen-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
      throw Error("Ein vorläufiger Ordner für die Bilder kann nicht angelegt werden (" +
                  base.string() + ").");
    path_ = pattern + "/";
  }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }  // ends with "/"

 private:
  std::string path_;
};

// An auction read in full, ready to be sent.
struct Ready {
  const PlannedItem* item;
  store::Record record;
};

std::string last_error_of(const upload::SendOutcome& o) {
  constexpr std::string_view kError = "Fehler: ";
  for (auto it = o.lines.rbegin(); it != o.lines.rend(); ++it)
    if (it->compare(0, kError.size(), kError) == 0) return it->substr(kError.size());
  return o.error;
}

// What one send of the batch tells: its lines go on into the one protocol, and each listing
// is noted in the memory before its commit.
class BatchEvents : public upload::SendEvents {
 public:
  BatchEvents(const std::vector<Ready>& ready, std::size_t first, RelistMemory& memory,
              db::Connection& db, const RelistHooks& hooks, RelistOutcome& out)
      : ready_(ready), first_(first), memory_(memory), db_(db), hooks_(hooks), out_(out) {}

  bool article_seen() const { return seen_; }

  void protocol_line(const std::string& line) override {
    out_.lines.push_back(line);
    if (hooks_.line) hooks_.line(line);
  }
  void article_started(std::size_t index) override {
    seen_ = true;
    current_ = first_ + index;
    if (index > 0 && hooks_.advanced) hooks_.advanced();
  }
  bool stop_requested() override {
    if (hooks_.stop && hooks_.stop()) {
      out_.stopped = true;
      return true;
    }
    return false;
  }
  void listings_changed(const std::vector<upload::Listing>& listings) override {
    if (listings.size() > known_.size()) {
      const upload::Listing& l = listings.back();
      const PlannedItem& item = *ready_[current_].item;
      checkpoint("vor-absicht", item);
      // Written and flushed before the commit goes; a failure here ends the article before its
      // commit, so nothing is live that the memory does not know.
      memory_.record_intent({item.auction.number, l.auction_number, false,
                             static_cast<std::int64_t>(std::time(nullptr)), db_.session_id(),
                             item.auction.title});
      checkpoint("absicht", item);
    } else {
      // Its commit failed and the row is known to be missing: the intent goes.
      for (const upload::Listing& gone : known_) {
        bool still = false;
        for (const upload::Listing& l : listings) still = still || l.auction_number == gone.auction_number;
        if (still) continue;
        try {
          memory_.drop(gone.auction_number);
        } catch (const std::exception&) {
          // It stays open and is settled by the next run.
        }
      }
    }
    known_ = listings;
  }

 private:
  void checkpoint(std::string_view point, const PlannedItem& item) {
    if (hooks_.checkpoint) hooks_.checkpoint(point, item.auction.number);
  }

  const std::vector<Ready>& ready_;
  std::size_t first_;
  RelistMemory& memory_;
  db::Connection& db_;
  const RelistHooks& hooks_;
  RelistOutcome& out_;
  std::size_t current_ = 0;
  bool seen_ = false;
  std::vector<upload::Listing> known_;
};

void note(RelistOutcome& out, const RelistHooks& hooks, const std::string& line) {
  out.notes.push_back(line);
  if (hooks.note) hooks.note(line);
}

// Every planned auction read in full as the import reads it, its pictures fetched into
// `scratch`; an auction that cannot be read is a failure of its own.
std::vector<Ready> read_in_full(const Plan& plan, const RelistServices& sv, db::Connection& db,
                                const std::string& scratch, RelistOutcome& out,
                                const RelistHooks& hooks) {
  std::map<std::string, const PlannedItem*> wanted;
  for (const PlannedItem& item : plan.items) wanted[item.auction.number] = &item;
  std::map<std::string, store::Record> filled;

  importer::FtpPictures pictures(session::ftp_endpoint(sv.send.config), sv.send.timeouts);
  std::string ftp_failure;
  try {
    pictures.open();
  } catch (const std::exception& e) {
    ftp_failure = e.what();
  }
  const std::string staging = scratch + "eingang/";
  for (std::size_t from = 0; from < plan.items.size() && ftp_failure.empty();
       from += kNumbersPerStatement) {
    std::string list;
    for (std::size_t i = from; i < plan.items.size() && i < from + kNumbersPerStatement; ++i)
      list += (list.empty() ? "" : ",") + db.quoted(plan.items[i].auction.number);
    db::Result r = db.fetch("select * from auctions where user=" + db.quoted(sv.send.user.id) +
                                " and closed=1 and id in (" + list + ")",
                            "Lesen der Auktionen");
    const importer::Columns columns = [&](std::string_view column) { return r.value(column); };
    for (r.first(); !r.eof(); r.next()) {
      const std::string number = r.text("id");
      auto it = wanted.find(number);
      if (it == wanted.end()) continue;
      std::error_code ec;
      fs::remove_all(staging, ec);
      fs::create_directories(staging, ec);
      store::Record record = store::empty_record();
      try {
        importer::fill_record(record, columns, sv.payments, pictures, staging,
                              [&](const std::string& line) { note(out, hooks, line); });
        // Each picture under a name of its own: two auctions may name theirs alike.
        for (std::size_t slot = 0; slot < kPictureFields.size(); ++slot) {
          const std::string name = upload::field_text(record, kPictureFields[slot]);
          if (name.empty()) continue;
          const std::string own = number + "_" + text::format_int(slot + 1) + ".jpg";
          fs::rename(staging + name, scratch + own);
          store::at(record, kPictureFields[slot]) = store::Value::text(own);
        }
      } catch (const std::exception& e) {
        out.failed.push_back({number, it->second->auction.title,
                              std::string("Lesen der Auktion fehlgeschlagen: ") + e.what()});
        continue;
      }
      filled.emplace(number, std::move(record));
    }
  }
  pictures.close();

  std::vector<Ready> ready;
  for (const PlannedItem& item : plan.items) {
    auto it = filled.find(item.auction.number);
    if (it == filled.end()) {
      bool known = false;
      for (const Failed& f : out.failed) known = known || f.old_number == item.auction.number;
      if (!known)
        out.failed.push_back({item.auction.number, item.auction.title,
                              ftp_failure.empty() ? "im Auktionshaus nicht mehr als beendet "
                                                    "zu finden"
                                                  : "Bildserver: " + ftp_failure});
      continue;
    }
    store::Record& r = it->second;
    store::at(r, store::F::Startpreis) =
        store::Value::amount(static_cast<double>(item.new_cents) / 100.0);
    store::at(r, store::F::Gebuehr) =
        store::Value::amount(catalogue::compute_fees(sv.fees, r).total);
    ready.push_back({&item, std::move(r)});
  }
  return ready;
}

}  // namespace

RelistOutcome run_relist(const Plan& plan, const RelistServices& sv, db::Connection& db,
                         RelistMemory& memory, const RelistHooks& hooks) {
  RelistOutcome out;
  if (plan.items.empty()) return out;
  const ScratchFolder scratch(sv.scratch_parent);
  const std::vector<Ready> ready = read_in_full(plan, sv, db, scratch.path(), out, hooks);
  if (hooks.started) hooks.started(plan.items.size());
  for (std::size_t i = 0; i < out.failed.size() && hooks.advanced; ++i) hooks.advanced();

  upload::SendServices send = sv.send;
  send.picture_folder = scratch.path();
  upload::AuctionHouseRows rows(db, sv.fees, sv.payments);
  std::size_t next = 0;
  while (next < ready.size() && !out.stopped) {
    upload::SendJob job;
    job.all = true;
    for (std::size_t k = next; k < ready.size(); ++k) {
      job.articles.push_back(ready[k].record);
      job.rows.push_back(k - next);
    }
    // The send's own memory of upload rows is not this one: a memory without a file, whose
    // changes tell when a listing is about to commit.
    upload::ListedRows listed;
    BatchEvents events(ready, next, memory, db, hooks, out);
    const upload::SendOutcome o = upload::run_send(job, send, db, rows, &listed, events);
    ++out.sends;
    for (std::size_t i = 0; i < o.listed.size(); ++i) {
      const PlannedItem& item = *ready[next + i].item;
      if (hooks.checkpoint) hooks.checkpoint("eingetragen", item.auction.number);
      try {
        memory.mark_done(o.listed[i].auction_number);
      } catch (const std::exception& e) {
        note(out, hooks,
             "Die Wiedereinstellung von " + item.auction.number + " als " +
                 o.listed[i].auction_number + " ist eingetragen, aber nicht als erledigt vermerkt (" +
                 e.what() + "); der nächste Lauf holt das nach.");
      }
      if (hooks.checkpoint) hooks.checkpoint("fertig", item.auction.number);
      out.relisted.push_back({item.auction.number, o.listed[i].auction_number, item.auction.title});
      if (hooks.advanced) hooks.advanced();
    }
    for (std::size_t i = 0; i < o.unsure.size(); ++i) {
      const PlannedItem& item = *ready[next + o.listed.size() + i].item;
      out.unsure.push_back({item.auction.number, o.unsure[i].auction_number, item.auction.title});
    }
    const std::size_t handled = o.listed.size() + o.unsure.size();
    if (o.ok || o.stopped) break;
    if (!events.article_seen()) {
      // Nothing was begun: the services themselves failed, and would fail for every other too.
      for (std::size_t k = next; k < ready.size(); ++k)
        out.failed.push_back({ready[k].item->auction.number, ready[k].item->auction.title,
                              last_error_of(o)});
      break;
    }
    const std::size_t failed = next + handled;
    if (failed >= ready.size()) note(out, hooks, last_error_of(o));  // after the last: the mail
    if (failed < ready.size()) {
      out.failed.push_back({ready[failed].item->auction.number, ready[failed].item->auction.title,
                            last_error_of(o)});
      if (hooks.advanced) hooks.advanced();
    }
    next = failed + 1;
  }
  return out;
}

std::vector<std::string> outcome_lines(const RelistOutcome& o) {
  const std::size_t total = o.relisted.size() + o.failed.size() + o.unsure.size();
  std::vector<std::string> lines;
  lines.push_back("Wieder eingestellt: " + text::format_int(o.relisted.size()) + " von " +
                  text::format_int(total) + (total == 1 ? " Auktion" : " Auktionen"));
  for (const Relisted& r : o.relisted)
    lines.push_back("Auktion " + r.old_number + " als " + r.new_number + ": " + r.title);
  for (const Relisted& r : o.unsure)
    lines.push_back("Auktion " + r.old_number + " als " + r.new_number + ": " + r.title +
                    " (ungewiss; der nächste Lauf prüft es)");
  for (const Failed& f : o.failed)
    lines.push_back("Auktion " + f.old_number + " nicht wieder eingestellt: " + f.why);
  if (o.stopped) lines.push_back("Auf Wunsch angehalten.");
  return lines;
}

}  // namespace tellvaro::relist
