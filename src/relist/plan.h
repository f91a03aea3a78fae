#pragma once

// What a relisting will do, worked out before anything is written: which of the seller's
// ended auctions, at which price, for which fee; and which are left out, with a word why. The
// window's dialog, the command line's list and its probe show it; the run carries it out.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/reference.h"
#include "relist/auctions.h"
#include "relist/price_rule.h"

namespace tellvaro::relist {

struct Request {
  std::vector<std::string> numbers;  // named auctions (their relisting code is no obstacle)
  bool skip_house_relisted = false;  // leave out what the house relists itself, named or not
  bool without_bid = false;          // every ended auction without a bid not relisted here
  PriceRule price;
  std::optional<int> at_most;  // leave out an auction whose chain holds this many relistings
};

struct PlannedItem {
  Auction auction;
  std::int64_t old_cents = 0, new_cents = 0;
  std::int64_t fee_cents = 0;
  int chain = 0;  // relistings by this program that lead to this auction
};

struct LeftOut {
  std::string number, title, why;
  bool relisted_before = false;  // nothing to do rather than a refusal
  bool named = false;            // asked for by its number
};

struct Plan {
  std::vector<PlannedItem> items;  // in the order of `auctions`
  std::vector<LeftOut> left_out;
  std::int64_t total_fee_cents = 0;
};

// `auctions`: the seller's auctions as read (all of them, or at least the named and the ended).
Plan make_plan(const std::vector<Auction>& auctions, const RelistMemory& memory,
               const Request& request, const catalogue::FeatureFees& fees);

// "1003  Teekanne  12.50 -> 11.25  Gebühr 0.50", one per item, then
// "3 Auktionen wieder einstellen, Gebühren zusammen 1.20 €".
std::string item_line(const PlannedItem& item);
std::string left_out_line(const LeftOut& left);
std::string total_line(const Plan& plan);
// "3 Auktionen wieder einstellen? Die Gebühren betragen zusammen 1.20 €."
std::string confirmation_text(const Plan& plan);

}  // namespace tellvaro::relist
