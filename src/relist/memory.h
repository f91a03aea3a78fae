#pragma once

// Which ended auction this program relisted as which new one, in a file of the data folder
// ("files/db/wiedereingestellt.txt"), so an auction is never relisted twice, also across a
// kill, a crash or a second machine's run on the same folder.
//
// Why it survives a kill at any moment: the new auction's number is taken and the counter
// committed before anything else of it is written, so that number belongs to this relisting
// alone. Before the commit of its fee rows and its auction row, the pair (old, new, the
// database session) is written as an intent ("offen") and flushed; after the commit it becomes
// "fertig". A run that finds an intent left open ends that old session on the server (so its
// commit, if it was sent, is settled) and looks the new number up in `auctions`: there, the
// relisting happened and is marked done; missing, it did not (fees and row went back together)
// and the intent is dropped. Until an intent is settled its auction is offered to nobody.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tellvaro::db {
class Connection;
}

namespace tellvaro::relist {

inline constexpr std::string_view kMemoryFile = "files/db/wiedereingestellt.txt";

struct Relisting {
  std::string old_number, new_number;
  bool done = false;          // false: an intent, its commit not known to have happened
  std::int64_t when = 0;      // seconds since 1970, UTC
  std::uint64_t session = 0;  // the database session that was to commit it
  std::string title;          // for a person reading the file
};

class RelistMemory {
 public:
  // `path` empty: nothing is read or written. `read_only`: changes stay in memory (a probe).
  explicit RelistMemory(std::string path = {}, bool read_only = false);

  // Reads the file; a missing file is an empty memory. Lines that cannot be read are kept and
  // written back as they are. Throws tellvaro::Error naming the file when it cannot be read.
  void load();
  const std::string& path() const { return path_; }

  // The relisting an ended auction is part of as the old one (done or still an intent).
  const Relisting* relisted_as(std::string_view old_number) const;
  // How many relistings by this program lead to `number`: 0 for an auction never relisted here,
  // 2 for the second relisting of an article.
  int chain_length(std::string_view number) const;
  std::vector<Relisting> open_intents() const;
  const std::vector<Relisting>& entries() const { return entries_; }

  // Each writes the file (temporary file, flushed, renamed) before it returns; a failure throws
  // tellvaro::Error, and the change stays in memory.
  void record_intent(Relisting intent);
  void mark_done(std::string_view new_number);
  void drop(std::string_view new_number);

 private:
  void write() const;

  std::string path_;
  bool read_only_;
  std::vector<Relisting> entries_;
  std::vector<std::string> unread_;
};

// Settles every open intent against the auction house (see above). With `end_sessions` false
// (a probe) nothing is asked of the server but the look-up. An intent whose fate cannot be told
// stays open; returns how many those are.
std::size_t settle_intents(RelistMemory& memory, db::Connection& db, bool end_sessions = true);

}  // namespace tellvaro::relist
