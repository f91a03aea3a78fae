#pragma once

// The price of a relisting: the start price as it was, or lowered by a percentage rounded to the
// cent, never below a floor; a price already at or below the floor stays as it is.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tellvaro::relist {

struct PriceRule {
  std::int64_t lower_hundredths = 0;       // percent * 100 (1050 for 10.5 %); 0: unchanged
  std::optional<std::int64_t> floor_cents;  // none: no floor
};

std::int64_t new_price_cents(std::int64_t old_cents, const PriceRule& rule);

// An amount as a seller types it: "5", "5.00", "5,00", at most two decimals, not negative. In
// cents; nothing for anything else.
std::optional<std::int64_t> parse_amount_cents(std::string_view text);
// A percentage above 0 and below 100, at most two decimals ("10", "7,5"); in hundredths.
std::optional<std::int64_t> parse_percent(std::string_view text);
// "10", "7.5" for the hundredths.
std::string percent_text(std::int64_t hundredths);

}  // namespace tellvaro::relist
