// The workspace's journal and table files when the disk fails: a save that fails halfway, and
// every write, flush to disk or rename of the data folder failing in turn during a scripted run
// of edits (as SQLite tests its I/O errors), each followed by a kill and a start.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>

#include "store/data_packet.h"
#include "store/file_io.h"
#include "store/files.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"
#include "text/number.h"
#include "workspace/workspace.h"

namespace tellvaro::workspace {
namespace {

namespace fs = std::filesystem;
using store::F;
using test::read_file;
using test::TempDir;
using test::write_file;

store::Record article(const std::string& name) {
  store::Record r = store::empty_record();
  store::at(r, F::Artikelname) = store::Value::text(name);
  return r;
}

void make_folder(const std::string& folder) {
  store::make_files(folder);
  write_file(store::data_path(folder, store::kArticleFile),
             store::format_table({article("Apfel"), article("Birne"), article("Kirsche")}));
  write_file(store::data_path(folder, store::kUploadFile), store::format_table({article("Zitrone")}));
}

// What a seller sees of the three tables: their records, edit states and the record being typed.
std::string state_of(store::ArticleStore& store) {
  std::string out;
  for (auto [table, file] : store.standard_files()) {
    out += store::format_table(table->stored());
    out += text::format_int(static_cast<int>(table->state()));
    if (table->state() != store::EditState::Browse) out += store::format_table({table->values()});
  }
  return out;
}

// A start over the folder as the window makes it, restoring what an earlier run left.
struct Start {
  Workspace ws;
  store::Recovery recovery;
  explicit Start(const std::string& folder) : ws({}, {}, {}, folder) {
    ws.load_tables();
    recovery = ws.start_journal(true);
    ws.journal()->sync();
  }
};

// A "Speichern" whose second file fails: the first table's journal starts afresh, the second's
// keeps what is not on disk; the next start offers exactly that, without a word about a changed
// file. Once the disk works again, "Speichern" works and leaves nothing to offer.
TEST(JournalFaults, AFailedSaveLeavesFilesAndJournalsAgreeing) {
  TempDir dir;
  make_folder(dir.folder());
  std::string typed;
  {
    Workspace ws({}, {}, {}, dir.folder());
    ws.load_tables();
    ws.start_journal(false);
    ws.articles().set_text(F::Artikelname, "Gespeichert");
    ws.articles().post();
    ws.uploads().add({article("Nicht gespeichert")});
    ws.journal()->sync();
    int renames = 0;
    store::detail::set_disk_fault(
        [&](store::detail::DiskStep step) { return step == store::detail::DiskStep::Rename && ++renames == 2 ? EIO : 0; });
    std::string why;
    try {
      ws.save_standard_files();
    } catch (const std::exception& e) {
      why = e.what();
    }
    store::detail::set_disk_fault(nullptr);
    EXPECT_NE(why.find("upload_db.xml' konnte nicht gespeichert werden: Ein-/Ausgabefehler"),
              std::string::npos)
        << why;
    ws.articles().last();
    ws.articles().set_text(F::Artikelname, "Danach");
    ws.articles().post();
    ws.journal()->sync();
    typed = state_of(ws.store());
  }  // killed: nothing ends the journals
  EXPECT_NE(read_file(store::data_path(dir.folder(), store::kArticleFile)).find("Gespeichert"),
            std::string::npos);
  const store::FoundJournals found = store::find_journals(dir.folder());
  ASSERT_EQ(found.tables.size(), 2u);
  for (const auto& t : found.tables) {
    EXPECT_FALSE(t.file_changed) << t.caption;
    EXPECT_EQ(t.changes, 1u) << t.caption;  // "Danach"; the upload
  }
  {
    Start again(dir.folder());
    EXPECT_TRUE(again.recovery.messages.empty()) << again.recovery.messages[0];
    EXPECT_EQ(state_of(again.ws.store()), typed);
    again.ws.save_standard_files();
    again.ws.journal()->sync();
  }
  EXPECT_FALSE(store::find_journals(dir.folder()).worth_asking());
}

// The scripted run: posts, a new record, a delete, a transfer, typing, "Speichern" (which may
// fail: the seller goes on), more posts and typing. Returns what the seller sees at its end;
// `boxed` is set when the journal's notices asked for a message box.
std::string script(Workspace& ws, bool& boxed) {
  auto& a = ws.articles();
  a.first();
  a.set_text(F::Artikelname, "Erster Beitrag");
  a.post();
  a.append();
  a.set_text(F::Artikelname, "Neu angelegt");
  a.set_text(F::Startpreis, "12,50");
  a.post();
  a.first();
  a.next();
  a.remove();
  ws.uploads().add({a.values()});
  a.first();
  a.set_text(F::Untertitel, "halb getippt");
  boxed |= ws.note_journal_edits().in_box;
  try {
    ws.save_standard_files();
  } catch (const std::exception&) {
    // The window shows it; the seller goes on.
  }
  a.last();
  a.set_text(F::Artikelname, "Nach dem Speichern");
  a.post();
  ws.imports().add({article("Import")});
  a.first();
  a.set_text(F::Untertitel, "zuletzt getippt");
  boxed |= ws.note_journal_edits().in_box;
  ws.journal()->sync();
  boxed |= ws.note_journal_edits().in_box;
  return state_of(ws.store());
}

// Runs the script in a child whose n-th disk step fails (from the n-th on until the script ends,
// when `lasting`), lets the journal catch up and kills the child; a start must then show exactly
// what the child showed. Returns "" when it does, else what went wrong. `steps` receives the
// steps the child took.
std::string run_with_fault(int n, bool lasting, int* steps = nullptr) {
  TempDir dir;
  make_folder(dir.folder());
  int report[2];
  if (::pipe(report) != 0) return "pipe";
  const pid_t child = ::fork();
  if (child < 0) return "fork";
  if (child == 0) {
    ::close(report[0]);
    std::atomic<int> taken{0};
    std::atomic<bool> healed{false};
    store::detail::set_disk_fault([&](store::detail::DiskStep) {
      const int k = ++taken;
      if (healed) return 0;
      return k == n || (lasting && k > n) ? ENOSPC : 0;
    });
    Workspace ws({}, {}, {}, dir.folder());
    ws.load_tables();
    ws.start_journal(false);
    bool boxed = false;
    const std::string seen = script(ws, boxed);
    healed = true;
    // Space is back: the journal catches up. A write the writer began before the disk healed
    // may still fail once, so a few rounds are allowed, not one.
    for (int round = 0; round < 50; ++round) {
      ws.journal()->sync();
      if (!ws.journal()->failing()) break;
      ::usleep(100'000);
    }
    const std::string line = text::format_int(taken.load()) + "\n" +
                             (ws.journal()->failing() ? "x" : "") + seen;
    const char* p = line.data();
    for (std::size_t left = line.size(); left > 0;) {
      const ssize_t w = ::write(report[1], p, left);
      if (w <= 0) break;
      p += w;
      left -= std::size_t(w);
    }
    ::close(report[1]);
    for (;;) ::pause();
  }
  ::close(report[1]);
  std::string answer;
  char buf[4096];
  for (ssize_t r; (r = ::read(report[0], buf, sizeof buf)) > 0;) answer.append(buf, std::size_t(r));
  ::close(report[0]);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  const auto newline = answer.find('\n');
  if (newline == std::string::npos) return "das Programm endete vorzeitig";
  if (steps) *steps = std::stoi(answer.substr(0, newline));
  const std::string seen = answer.substr(newline + 1);
  if (seen.starts_with("x")) return "das Protokoll holte nicht auf";
  Start again(dir.folder());
  if (!again.recovery.messages.empty()) return "Meldung: " + again.recovery.messages[0];
  if (state_of(again.ws.store()) != seen) return "wiederhergestellt ist nicht, was getippt war";
  return {};
}

TEST(JournalFaults, EveryFailingDiskStepLosesNothingAfterAKill) {
  int steps = 0;
  ASSERT_EQ(run_with_fault(0, false, &steps), "");
  ASSERT_GT(steps, 5);
  // The writer's thread may take a step earlier or later from run to run; a few more than the
  // run without a fault took cover that.
  for (int n = 1; n <= steps + 3; ++n) {
    for (bool lasting : {false, true}) {
      EXPECT_EQ(run_with_fault(n, lasting), "")
          << "Schritt " << n << (lasting ? " und alle danach" : " allein");
    }
  }
}

// A real full disk: a small tmpfs filled to its last page while the script runs.
TEST(JournalFaults, AFullDiskLosesNothingAfterAKill) {
  test::SmallDisk disk(512 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  make_folder(disk.folder());
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(report[0]);
    Workspace ws({}, {}, {}, disk.folder());
    ws.load_tables();
    ws.start_journal(false);
    disk.fill();
    bool boxed = false;
    std::string seen = script(ws, boxed);
    const bool failed = ws.journal()->failing();
    disk.free();
    ws.journal()->sync();
    ws.save_standard_files();  // "Speichern" works again
    ws.articles().first();
    ws.articles().set_text(F::Untertitel, "nach dem Freigeben");
    ws.note_journal_edits();
    ws.journal()->sync();
    seen = state_of(ws.store());
    const std::string line = std::string(failed ? "1" : "0") + (boxed ? "1" : "0") +
                             (ws.journal()->failing() ? "1" : "0") + seen;
    [[maybe_unused]] auto w = ::write(report[1], line.data(), line.size());
    ::close(report[1]);
    for (;;) ::pause();
  }
  ::close(report[1]);
  std::string answer;
  char buf[4096];
  for (ssize_t r; (r = ::read(report[0], buf, sizeof buf)) > 0;) answer.append(buf, std::size_t(r));
  ::close(report[0]);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ASSERT_GE(answer.size(), 3u) << "das Programm endete vorzeitig";
  EXPECT_EQ(answer.substr(0, 3), "110");  // failed, said in a box, caught up
  Start again(disk.folder());
  EXPECT_TRUE(again.recovery.messages.empty()) << again.recovery.messages[0];
  EXPECT_EQ(state_of(again.ws.store()), answer.substr(3));
  EXPECT_EQ(again.ws.articles().text(F::Untertitel), "nach dem Freigeben");
}

}  // namespace
}  // namespace tellvaro::workspace
