#include "relist/price_rule.h"

#include <cmath>

#include "text/number.h"

namespace tellvaro::relist {
namespace {

// A typed number with at most two decimals, in hundredths; nothing for anything else.
std::optional<std::int64_t> hundredths_of(std::string_view text) {
  const std::optional<double> v = text::try_parse_typed_number(text);
  if (!v || !std::isfinite(*v) || *v < 0 || *v > 1e12) return std::nullopt;
  const double scaled = *v * 100;
  const double whole = std::round(scaled);
  if (std::fabs(scaled - whole) > 1e-6) return std::nullopt;
  return static_cast<std::int64_t>(whole);
}

}  // namespace

std::int64_t new_price_cents(std::int64_t old_cents, const PriceRule& rule) {
  if (rule.floor_cents && old_cents <= *rule.floor_cents) return old_cents;
  // Lowered and rounded to the cent, a half cent up.
  std::int64_t lowered = old_cents;
  if (rule.lower_hundredths > 0) {
    const std::int64_t keep = 10000 - rule.lower_hundredths;
    lowered = (old_cents * keep + 5000) / 10000;
  }
  if (rule.floor_cents && lowered < *rule.floor_cents) lowered = *rule.floor_cents;
  return lowered;
}

std::optional<std::int64_t> parse_amount_cents(std::string_view text) { return hundredths_of(text); }

std::optional<std::int64_t> parse_percent(std::string_view text) {
  const auto h = hundredths_of(text);
  if (!h || *h <= 0 || *h >= 10000) return std::nullopt;
  return h;
}

std::string percent_text(std::int64_t hundredths) {
  std::string out = text::format_int(hundredths / 100);
  const std::int64_t rest = hundredths % 100;
  if (rest == 0) return out;
  std::string digits = text::format_int(rest);
  if (digits.size() < 2) digits.insert(0, "0");
  if (digits.back() == '0') digits.pop_back();
  return out + "." + digits;
}

}  // namespace tellvaro::relist
