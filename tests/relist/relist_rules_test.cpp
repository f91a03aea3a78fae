// The rules of relisting without the auction house: the price rule and its floor, typed
// amounts, the status of an auction, the memory file with its chains and intents, and the plan.

#include <gtest/gtest.h>

#include "relist/auctions.h"
#include "relist/memory.h"
#include "relist/plan.h"
#include "relist/price_rule.h"
#include "support/temp_dir.h"

namespace tellvaro::relist {
namespace {

TEST(PriceRuleTest, LowersToTheCentAndKeepsTheFloor) {
  struct Case {
    std::int64_t old_cents, lower, expected;
    std::optional<std::int64_t> floor;
  };
  const Case cases[] = {
      {1000, 0, 1000, std::nullopt},  // unchanged
      {1000, 1000, 900, std::nullopt},
      {999, 1000, 899, std::nullopt},  // 8.991 -> 8.99
      {995, 1000, 896, std::nullopt},  // 8.955 -> 8.96: a half cent up
      {1, 5000, 1, std::nullopt},      // 0.005 -> 0.01
      {1234, 750, 1141, std::nullopt}, // 7.5 %: 11.4145 -> 11.41
      {1000, 1000, 950, 950},          // would go below the floor: the floor
      {600, 5000, 500, 500},
      {500, 1000, 500, 500},           // at the floor: stays
      {400, 1000, 400, 500},           // below the floor: stays, is not raised
      {1000, 0, 1000, 2000},           // unchanged and below: stays
  };
  for (const Case& c : cases) {
    EXPECT_EQ(new_price_cents(c.old_cents, {c.lower, c.floor}), c.expected)
        << c.old_cents << " -" << c.lower << " floor " << c.floor.value_or(-1);
  }
}

TEST(PriceRuleTest, ReadsAmountsAndPercentagesAsTyped) {
  EXPECT_EQ(parse_amount_cents("5"), 500);
  EXPECT_EQ(parse_amount_cents("5.00"), 500);
  EXPECT_EQ(parse_amount_cents("5,00"), 500);
  EXPECT_EQ(parse_amount_cents("0,5"), 50);
  EXPECT_EQ(parse_amount_cents(" 12.99 "), 1299);
  for (const char* bad : {"", "fünf", "-1", "5.001", "1.299,00", "5,0,0", "inf", "nan"})
    EXPECT_FALSE(parse_amount_cents(bad)) << bad;
  EXPECT_EQ(parse_percent("10"), 1000);
  EXPECT_EQ(parse_percent("7,5"), 750);
  EXPECT_EQ(parse_percent("0.25"), 25);
  for (const char* bad : {"0", "100", "150", "-5", "zehn", "1.234"})
    EXPECT_FALSE(parse_percent(bad)) << bad;
  EXPECT_EQ(percent_text(1000), "10");
  EXPECT_EQ(percent_text(750), "7.5");
  EXPECT_EQ(percent_text(25), "0.25");
}

Auction auction(std::string number, std::string closed, std::string bid = "0.00",
                std::string price = "10.00", std::string code = "0") {
  Auction a;
  a.number = std::move(number);
  a.title = "Artikel " + a.number;
  a.closed = std::move(closed);
  a.current_bid = std::move(bid);
  a.start_price = std::move(price);
  a.relist_code = std::move(code);
  return a;
}

TEST(AuctionStatusTest, NamesEachStateAndSumsTheRunningBids) {
  RelistMemory memory;
  memory.record_intent({"500", "600", false, 0, 0, "x"});
  memory.mark_done("600");
  memory.record_intent({"501", "601", false, 0, 0, "y"});
  const std::vector<Auction> auctions = {
      auction("1", "0", "3.50"), auction("2", "0", ""),   auction("3", "1", "4.00"),
      auction("4", "1", "0.00"), auction("5", "1", ""),   auction("500", "1"),
      auction("501", "1"),       auction("7", "2"),
  };
  std::vector<std::string> texts;
  std::vector<Status> statuses;
  for (const Auction& a : auctions) {
    statuses.push_back(status_of(a, memory));
    texts.push_back(statuses.back().text);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"läuft", "läuft", "beendet mit Gebot",
                                             "beendet ohne Gebot", "beendet ohne Gebot",
                                             "wieder eingestellt als 600",
                                             "wieder eingestellt als 601? (wird geprüft)", "2"}));
  EXPECT_EQ(summary_text(summarise(auctions, statuses)),
            "8 Auktionen: 2 laufen, 1 beendet mit Gebot, 2 beendet ohne Gebot, 2 wieder "
            "eingestellt, 1 mit anderem Status; Gebote der laufenden: 3.50 €");
  Auction shown = auctions[2];
  shown.starts = "2026-12-10 14:05:09";
  shown.relist_code = "99";
  shown.buy_now = "";
  EXPECT_EQ(row_texts(shown, statuses[2]),
            (std::vector<std::string>{"3", "Artikel 3", "10.12.2026 14:05:09", "", "10.00", "",
                                      "4.00", "Bis verkauft", "beendet mit Gebot"}));
}

TEST(RelistMemoryTest, KeepsChainsIntentsAndUnreadLinesAcrossAWrite) {
  test::TempDir dir;
  const std::string path = dir / "wiedereingestellt.txt";
  test::write_file(path, "Tellvaro wieder eingestellte Auktionen 1\nkaputte Zeile\n");
  {
    RelistMemory m(path);
    m.load();
    m.record_intent({"100", "200", false, 1765400000, 7, "Vase\tblau"});
    m.mark_done("200");
    m.record_intent({"200", "300", false, 1765400100, 8, "Vase"});
    m.mark_done("300");
    m.record_intent({"300", "400", false, 1765400200, 9, "Vase"});
  }
  RelistMemory m(path);
  m.load();
  EXPECT_EQ(m.chain_length("100"), 0);
  EXPECT_EQ(m.chain_length("300"), 2);
  EXPECT_EQ(m.chain_length("400"), 0);  // its relisting is not known to have happened yet
  ASSERT_EQ(m.open_intents().size(), 1u);
  EXPECT_EQ(m.open_intents()[0].session, 9u);
  EXPECT_TRUE(m.relisted_as("200")->done);
  m.drop("400");
  EXPECT_EQ(m.relisted_as("300"), nullptr);
  EXPECT_NE(test::read_file(path).find("kaputte Zeile\n"), std::string::npos);
  EXPECT_NE(test::read_file(path).find("fertig\t100\t200\t1765400000\t7\tVase blau\n"),
            std::string::npos);

  RelistMemory probe(path, true);
  probe.load();
  const std::string before = test::read_file(path);
  probe.record_intent({"300", "500", false, 0, 0, "Vase"});
  probe.mark_done("500");
  EXPECT_EQ(probe.chain_length("500"), 3);
  EXPECT_EQ(test::read_file(path), before);
}

TEST(RelistPlanTest, ChoosesWithAWordWhyForWhatItLeavesOut) {
  RelistMemory memory;
  memory.record_intent({"10", "11", false, 0, 0, "a"});
  memory.mark_done("11");
  memory.record_intent({"11", "12", false, 0, 0, "a"});
  memory.mark_done("12");
  std::vector<Auction> auctions = {
      auction("1", "0"),                       // running
      auction("2", "1", "5.00"),               // with a bid
      auction("3", "1", "0", "20.00"),         // a candidate
      auction("4", "1", "0", "8.00", "2"),     // the house relists it
      auction("10", "1"),                      // relisted as 11
      auction("12", "1", "", "9.00"),          // the second relisting of its article
  };
  auctions[2].bold = "1";
  auctions[2].picture2 = "3_2.jpg";
  catalogue::FeatureFees fees;
  fees.fee[static_cast<std::size_t>(catalogue::Feature::Fettschrift)] = 0.5;
  fees.fee[static_cast<std::size_t>(catalogue::Feature::UploadBild2)] = 0.1;

  Request all;
  all.without_bid = true;
  all.price = {1000, 850};
  Plan plan = make_plan(auctions, memory, all, fees);
  ASSERT_EQ(plan.items.size(), 2u);
  EXPECT_EQ(item_line(plan.items[0]), "3  Artikel 3  20.00 -> 18.00 €  Gebühr 0.60 €");
  EXPECT_EQ(plan.items[1].auction.number, "12");
  EXPECT_EQ(plan.items[1].chain, 2);
  EXPECT_EQ(plan.items[1].new_cents, 850);
  EXPECT_EQ(total_line(plan), "2 Auktionen wieder einstellen, Gebühren zusammen 0.60 €");
  EXPECT_EQ(confirmation_text(plan),
            "2 Auktionen wieder einstellen? Die Gebühren betragen zusammen 0.60 €.");
  ASSERT_EQ(plan.left_out.size(), 1u);  // only the house's own is worth a word
  EXPECT_EQ(left_out_line(plan.left_out[0]),
            "4  Artikel 4  ausgelassen: wird vom Auktionshaus selbst wieder eingestellt (2 x); "
            "mit ihrer Nummer trotzdem");

  all.at_most = 2;
  plan = make_plan(auctions, memory, all, fees);
  ASSERT_EQ(plan.items.size(), 1u);
  EXPECT_EQ(plan.left_out.back().why, "schon 2-mal wieder eingestellt (höchstens 2)");

  Request named;
  named.numbers = {"1", "2", "4", "10", "99"};
  plan = make_plan(auctions, memory, named, fees);
  ASSERT_EQ(plan.items.size(), 1u);  // the house's own, named, goes
  EXPECT_EQ(plan.items[0].auction.number, "4");
  std::vector<std::string> why;
  for (const LeftOut& l : plan.left_out) why.push_back(l.number + ": " + l.why);
  EXPECT_EQ(why, (std::vector<std::string>{"1: läuft noch", "2: beendet mit Gebot",
                                           "10: bereits wieder eingestellt als 11",
                                           "99: keine Auktion dieses Kontos"}));
  EXPECT_TRUE(plan.left_out[2].relisted_before);
}

}  // namespace
}  // namespace tellvaro::relist
