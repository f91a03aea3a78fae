// Relisting against the real test house: what a new auction holds and where its pictures and
// fees go, the statuses the house's states give, a batch going on past a failing auction, and a
// kill at each point of a relisting followed by a new run.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "catalogue/reference.h"
#include "db/connection.h"
#include "relist/auctions.h"
#include "relist/memory.h"
#include "relist/plan.h"
#include "relist/run.h"
#include "support/accounts.h"
#include "support/auction_house.h"
#include "support/auction_states.h"
#include "support/pictures.h"
#include "support/temp_dir.h"

namespace tellvaro::relist {
namespace {

using test::admin_query;

class RelistTest : public test::AuctionHouseTest {
 protected:
  void SetUp() override {
    AuctionHouseTest::SetUp();
    ASSERT_TRUE(test::connect_app(db_)) << db_.last_error();
    fees_ = catalogue::load_features(db_);
    payments_ = catalogue::load_payments(db_);
  }

  RelistServices services() const {
    upload::SendServices send{test::service_config(), test::active_seller(),
                              std::string("https://") + test::host() + "/", dir_.folder(),
                              {}};
    return {send, fees_, payments_, dir_.folder()};
  }

  std::string memory_path() const { return dir_ / "wiedereingestellt.txt"; }

  // One run as the command line makes it: intents settled, the plan, the relisting.
  RelistOutcome relist(const Request& request, const RelistHooks& hooks = {}) {
    RelistMemory memory(memory_path());
    memory.load();
    EXPECT_EQ(settle_intents(memory, db_), 0u);
    const Plan plan =
        make_plan(read_auctions(db_, test::kSellerId, Which::All), memory, request, fees_);
    return run_relist(plan, services(), db_, memory, hooks);
  }

  static std::map<std::string, std::string> row(const std::string& id) {
    const auto names = admin_query(
        "select column_name from information_schema.columns where table_schema="
        "'tv_auktionshaus' and table_name='auctions' order by ordinal_position");
    const auto values = admin_query("select * from tv_auktionshaus.auctions where id=" + id);
    std::map<std::string, std::string> out;
    if (values.empty()) return out;
    for (std::size_t i = 0; i < names.size(); ++i)
      out[*names[i][0]] = values[0][i].value_or("NULL");
    return out;
  }

  static Request named(std::vector<std::string> numbers) {
    Request r;
    r.numbers = std::move(numbers);
    return r;
  }

  test::TempDir dir_;
  db::Connection db_;
  catalogue::FeatureFees fees_;
  catalogue::PaymentNames payments_;
};

TEST_F(RelistTest, EachStateOfTheHouseHasItsStatus) {
  test::end_auction("991");  // no bid
  test::admin_exec("update tv_auktionshaus.auctions set current_bid=7.25 where id=990");
  test::add_ended_auctions(995, 1);
  test::admin_exec("update tv_auktionshaus.auctions set closed=2 where id=995");
  RelistMemory memory;
  const auto auctions = read_auctions(db_, test::kSellerId, Which::All);
  std::vector<std::string> seen;
  std::vector<Status> statuses;
  for (const Auction& a : auctions) {
    statuses.push_back(status_of(a, memory));
    seen.push_back(a.number + " " + statuses.back().text);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"990 läuft", "991 beendet ohne Gebot",
                                            "992 beendet mit Gebot", "995 2"}));
  EXPECT_EQ(summary_text(summarise(auctions, statuses)),
            "4 Auktionen: 1 läuft, 1 beendet mit Gebot, 1 beendet ohne Gebot, 0 wieder "
            "eingestellt, 1 mit anderem Status; Gebote der laufenden: 7.25 €");
  EXPECT_EQ(read_auctions(db_, test::kSellerId, Which::Running).size(), 1u);
  EXPECT_EQ(read_auctions(db_, test::kSellerId, Which::Ended).size(), 2u);
}

TEST_F(RelistTest, ANewAuctionHoldsWhatTheEndedOneHeldWithItsPicturesFeesAndMail) {
  test::end_auction("990");
  const std::string first = media::testing::make_jpeg(64, 48, 7),
                    second = media::testing::make_jpeg(40, 30, 3);
  test::put_on_file_server("990.jpg", first);
  test::put_on_file_server("990_2.jpg", second);
  const auto before = row("990");

  Request request = named({"990"});
  request.price = {1000, 5000};  // 120.00 -> 108.00
  const RelistOutcome o = relist(request);
  ASSERT_EQ(o.relisted.size(), 1u) << (o.failed.empty() ? "" : o.failed[0].why);
  EXPECT_TRUE(o.failed.empty());
  EXPECT_EQ(o.relisted[0].new_number, "1000");

  const auto after = row("1000");
  ASSERT_FALSE(after.empty());
  // Everything but number, period, price and picture names as the ended auction held it.
  const std::map<std::string, std::string> changed = {
      {"id", "1000"},        {"minimum_bid", "108.00"},     {"closed", "0"},
      {"current_bid", "0.00"}, {"pict_url", "1000.jpg"}, {"pict_url2", "1000_2.jpg"}};
  for (const auto& [column, value] : before) {
    if (column == "starts" || column == "ends") continue;
    auto c = changed.find(column);
    EXPECT_EQ(after.at(column), c == changed.end() ? value : c->second) << column;
  }
  EXPECT_NE(after.at("starts"), before.at("starts"));
  EXPECT_EQ(row("990"), before) << "the ended auction was changed";

  EXPECT_EQ(test::read_file(test::ftp_root() + "/1000.jpg"), first);
  EXPECT_EQ(test::read_file(test::ftp_root() + "/1000_2.jpg"), second);
  const auto fee_rows = admin_query(
      "select description, value from tv_auktionshaus.accountpos where auction_id=1000 "
      "order by id");
  std::vector<std::string> fees;
  for (const auto& r : fee_rows) fees.push_back(*r[0] + " " + *r[1]);
  EXPECT_EQ(fees, (std::vector<std::string>{"Hervorhebung: Fettschrift 0.50",
                                            "Hervorhebung: Textmarker 0.75",
                                            "Hervorhebung: Top-Kategorie 1.25",
                                            "Upload 2. Bild 0.10", "Untertitel 0.35",
                                            "Mindestpreis 2.00"}));
  const auto mails = test::mails();
  ASSERT_EQ(mails.size(), 2u);
  EXPECT_NE(mails[0].data.find("Auktions-Nr: 1000"), std::string::npos);

  // Asked again, by name or for all without a bid: nothing more.
  const RelistOutcome again = relist(named({"990"}));
  EXPECT_TRUE(again.relisted.empty());
  Request all;
  all.without_bid = true;
  EXPECT_TRUE(relist(all).relisted.empty());
  EXPECT_EQ(admin_query("select id from tv_auktionshaus.auctions where id>=1000").size(), 1u);
  RelistMemory memory(memory_path());
  memory.load();
  EXPECT_EQ(status_of(read_auctions(db_, test::kSellerId, Which::Ended)[0], memory).text,
            "wieder eingestellt als 1000");
}

TEST_F(RelistTest, ABatchGoesOnPastAFailingAuctionAndSaysWhy) {
  test::add_ended_auctions(995, 3);
  // No duration: its period cannot be worked out.
  test::admin_exec("update tv_auktionshaus.auctions set duration=NULL where id=996");
  Request all;
  all.without_bid = true;
  const RelistOutcome o = relist(all);
  ASSERT_EQ(o.relisted.size(), 2u);
  EXPECT_EQ(o.relisted[0].old_number, "995");
  EXPECT_EQ(o.relisted[1].old_number, "997");
  ASSERT_EQ(o.failed.size(), 1u);
  EXPECT_EQ(o.failed[0].old_number, "996");
  EXPECT_NE(o.failed[0].why.find("Auktionsdauer"), std::string::npos) << o.failed[0].why;
  EXPECT_EQ(o.sends, 2);
  // No fee without its auction; the failed one is offered again next time.
  EXPECT_TRUE(admin_query("select id from tv_auktionshaus.accountpos where auction_id not in "
                          "(select id from tv_auktionshaus.auctions)")
                  .empty());
  RelistMemory memory(memory_path());
  memory.load();
  EXPECT_EQ(memory.relisted_as("996"), nullptr);
  EXPECT_TRUE(memory.open_intents().empty());
  const auto lines = outcome_lines(o);
  EXPECT_EQ(lines.front(), "Wieder eingestellt: 2 von 3 Auktionen");
}

// A kill at each named point of the first of two relistings; a new run then relists each of
// them exactly once, and no fee is left without its auction.
TEST_F(RelistTest, AKillAtAnyPointIsFollowedByExactlyOneRelistingOfEach) {
  for (const char* point : {"vor-absicht", "absicht", "eingetragen", "fertig"}) {
    SCOPED_TRACE(point);
    test::reset_data();
    test::clear_ftp();
    std::filesystem::remove(memory_path());
    test::add_ended_auctions(995, 2, 990);
    Request all;
    all.without_bid = true;

    const pid_t child = ::fork();
    if (child == 0) {
      db::Connection own;
      if (!test::connect_app(own)) ::_exit(3);
      RelistMemory memory(memory_path());
      memory.load();
      const Plan plan = make_plan(read_auctions(own, test::kSellerId, Which::All), memory, all,
                                  fees_);
      RelistHooks hooks;
      hooks.checkpoint = [point](std::string_view at, const std::string& old) {
        if (at == point && old == "995") ::raise(SIGKILL);
      };
      run_relist(plan, services(), own, memory, hooks);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    relist(all);
    for (const char* title : {"Artikel 995", "Artikel 996"}) {
      EXPECT_EQ(admin_query("select id from tv_auktionshaus.auctions where id>=1000 and title='" +
                            std::string(title) + "'")
                    .size(),
                1u)
          << title;
    }
    EXPECT_TRUE(admin_query("select id from tv_auktionshaus.accountpos where auction_id not in "
                            "(select id from tv_auktionshaus.auctions)")
                    .empty());
    RelistMemory memory(memory_path());
    memory.load();
    EXPECT_TRUE(memory.open_intents().empty());
    EXPECT_TRUE(memory.relisted_as("995") && memory.relisted_as("996"));
    // And a third run finds nothing to do.
    EXPECT_TRUE(relist(all).relisted.empty());
  }
}

// A memory that cannot be written (a full disk) stops the relisting before its commit: nothing
// is live that the memory does not know, and the next run relists it once.
TEST_F(RelistTest, AFullDiskBeforeTheCommitLeavesNothingLive) {
  test::add_ended_auctions(995, 1);
  Request all;
  all.without_bid = true;
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{40, 40};  // less than the memory's first line
    ::setrlimit(RLIMIT_FSIZE, &small);
    db::Connection own;
    if (!test::connect_app(own)) ::_exit(3);
    RelistMemory memory(memory_path());
    memory.load();
    const Plan plan =
        make_plan(read_auctions(own, test::kSellerId, Which::All), memory, all, fees_);
    const RelistOutcome o = run_relist(plan, services(), own, memory);
    ::_exit(o.relisted.empty() && o.failed.size() == 1 ? 0 : 4);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(admin_query("select id from tv_auktionshaus.auctions where id>=1000").empty());
  EXPECT_TRUE(admin_query("select id from tv_auktionshaus.accountpos").empty());
  EXPECT_EQ(relist(all).relisted.size(), 1u);
  EXPECT_EQ(admin_query("select id from tv_auktionshaus.auctions where id>=1000").size(), 1u);
}

}  // namespace
}  // namespace tellvaro::relist
