#include "relist/plan.h"

#include <algorithm>
#include <set>

#include "relist/memory.h"
#include "text/number.h"

namespace tellvaro::relist {

Plan make_plan(const std::vector<Auction>& auctions, const RelistMemory& memory,
               const Request& request, const catalogue::FeatureFees& fees) {
  Plan plan;
  const std::set<std::string> named(request.numbers.begin(), request.numbers.end());
  std::set<std::string> seen;
  for (const Auction& a : auctions) {
    const bool is_named = named.count(a.number) > 0;
    if (!is_named && !request.without_bid) continue;
    seen.insert(a.number);
    const Status status = status_of(a, memory);
    const auto leave = [&](std::string why, bool before = false) {
      // Only what was asked for by name is worth a word; the rest is simply not a candidate.
      if (is_named || before) plan.left_out.push_back({a.number, a.title, std::move(why), before, is_named});
    };
    switch (status.state) {
      case State::Running:
        leave("läuft noch");
        continue;
      case State::EndedWithBid:
        leave("beendet mit Gebot");
        continue;
      case State::Relisted:
        if (is_named) leave("bereits wieder eingestellt als " + status.relisted_as, true);
        continue;
      case State::Checking:
        leave("ob sie als " + status.relisted_as +
              " wieder eingestellt wurde, ist noch nicht geklärt");
        continue;
      case State::Other:
        leave("Status " + (a.closed.empty() ? std::string("ohne Wert") : a.closed));
        continue;
      case State::EndedWithoutBid:
        break;
    }
    if ((!is_named || request.skip_house_relisted) && !a.relist_code.empty() &&
        a.relist_code != "0") {
      plan.left_out.push_back({a.number, a.title,
                               "wird vom Auktionshaus selbst wieder eingestellt (" +
                                   relist_code_text(a.relist_code) + ")" +
                                   (request.skip_house_relisted ? "" : "; mit ihrer Nummer trotzdem"),
                               false, is_named});
      continue;
    }
    const int chain = memory.chain_length(a.number);
    if (request.at_most && chain >= *request.at_most) {
      plan.left_out.push_back({a.number, a.title,
                               "schon " + text::format_int(chain) +
                                   "-mal wieder eingestellt (höchstens " +
                                   text::format_int(*request.at_most) + ")",
                               false, is_named});
      continue;
    }
    const auto old_cents = cents_of(a.start_price);
    if (!old_cents) {
      leave("ihr Startpreis \"" + a.start_price + "\" ist kein Betrag");
      continue;
    }
    PlannedItem item;
    item.auction = a;
    item.old_cents = *old_cents;
    item.new_cents = new_price_cents(*old_cents, request.price);
    item.fee_cents = relisting_fee_cents(a, fees);
    item.chain = chain;
    plan.total_fee_cents += item.fee_cents;
    plan.items.push_back(std::move(item));
  }
  for (const std::string& n : request.numbers)
    if (!seen.count(n)) plan.left_out.push_back({n, {}, "keine Auktion dieses Kontos", false, true});
  return plan;
}

std::string item_line(const PlannedItem& item) {
  return item.auction.number + "  " + item.auction.title + "  " + money(item.old_cents) +
         " -> " + money(item.new_cents) + " €  Gebühr " + money(item.fee_cents) + " €";
}

std::string left_out_line(const LeftOut& left) {
  return left.number + (left.title.empty() ? "" : "  " + left.title) + "  ausgelassen: " +
         left.why;
}

namespace {
std::string count_text(std::size_t n) {
  return text::format_int(n) + (n == 1 ? " Auktion" : " Auktionen");
}
}  // namespace

std::string total_line(const Plan& plan) {
  return count_text(plan.items.size()) + " wieder einstellen, Gebühren zusammen " +
         money(plan.total_fee_cents) + " €";
}

std::string confirmation_text(const Plan& plan) {
  return count_text(plan.items.size()) + " wieder einstellen? Die Gebühren betragen zusammen " +
         money(plan.total_fee_cents) + " €.";
}

}  // namespace tellvaro::relist
