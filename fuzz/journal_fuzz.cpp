// Any bytes as the recovery journal of a table of three records (keys 1-3, as a start loads
// them): the reader applies what it can and leaves the rest out, never throwing, and every value
// it puts into a record is one its field holds. libFuzzer's time and memory limits watch that
// reading costs what the bytes' size says, whatever numbers they hold. Each input is read twice:
// as it is, and with every line sealed by its right checksum, so mutations get past the checksum
// to the entries behind it.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "store/detail.h"
#include "store/journal.h"
#include "store/table.h"

namespace {

using namespace tellvaro::store;

// Every line with its checksum as the journal writes it (one already there is replaced).
std::string sealed(std::string_view bytes) {
  std::string out;
  while (!bytes.empty()) {
    const auto end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    if (line.size() >= 18 && line.substr(line.size() - 18, 2) == "\t#") {
      line.remove_suffix(18);
    }
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : line) h = (h ^ c) * 1099511628211ull;
    char sum[17];
    for (int i = 15; i >= 0; --i, h >>= 4) sum[i] = "0123456789abcdef"[h & 15];
    sum[16] = '\0';
    out.append(line);
    out += "\t#";
    out += sum;
    out += '\n';
  }
  return out;
}

void apply_to_three(std::string_view bytes) {
  std::vector<Record> three(3, empty_record());
  at(three[0], F::Artikelname) = Value::text("Apfel");
  at(three[1], F::Startpreis) = Value::amount(2.5);
  at(three[2], F::Fettschrift) = Value::flag(true);
  Table table;
  table.replace_all(three);
  try {
    apply_journal_bytes(table, bytes);
  } catch (...) {
    std::abort();
  }
  auto check = [](const Record& r) {
    if (r.size() != kFieldCount) std::abort();
    for (std::size_t f = 0; f < r.size(); ++f) {
      if (!(detail::coerce(r[f], article_fields()[f]) == r[f])) std::abort();
    }
  };
  for (const Record& r : table.stored()) check(r);
  if (table.state() != EditState::Browse) check(table.values());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  apply_to_three(bytes);
  apply_to_three(sealed(bytes));
  return 0;
}
