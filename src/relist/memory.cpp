#include "relist/memory.h"

#include <array>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "db/connection.h"
#include "store/file_io.h"
#include "text/error.h"
#include "text/number.h"

namespace tellvaro::relist {
namespace {

constexpr std::string_view kHeader = "Tellvaro wieder eingestellte Auktionen 1";
constexpr std::string_view kOpen = "offen";
constexpr std::string_view kDone = "fertig";

bool is_number(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

template <typename T>
bool read_int(std::string_view s, T& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// State, old number, new number, seconds, session, title; separated by tabs.
std::string line_of(const Relisting& r) {
  std::string title = r.title;
  for (char& c : title) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return std::string(r.done ? kDone : kOpen) + '\t' + r.old_number + '\t' + r.new_number + '\t' +
         text::format_int(r.when) + '\t' + text::format_int(r.session) + '\t' + title;
}

std::optional<Relisting> parse_line(std::string_view line) {
  std::array<std::string_view, 6> parts;
  for (std::size_t i = 0; i < 5; ++i) {
    const auto tab = line.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    parts[i] = line.substr(0, tab);
    line.remove_prefix(tab + 1);
  }
  parts[5] = line;
  Relisting r;
  if (parts[0] != kOpen && parts[0] != kDone) return std::nullopt;
  if (!is_number(parts[1]) || !is_number(parts[2])) return std::nullopt;
  if (!read_int(parts[3], r.when) || !read_int(parts[4], r.session)) return std::nullopt;
  r.done = parts[0] == kDone;
  r.old_number = parts[1];
  r.new_number = parts[2];
  r.title = parts[5];
  return r;
}

}  // namespace

RelistMemory::RelistMemory(std::string path, bool read_only)
    : path_(std::move(path)), read_only_(read_only) {}

void RelistMemory::load() {
  entries_.clear();
  unread_.clear();
  if (path_.empty()) return;
  std::error_code ec;
  if (!std::filesystem::exists(path_, ec)) return;
  const std::string bytes = store::detail::read_whole_file(path_, true);
  std::size_t start = 0;
  bool first = true;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string_view line(bytes.data() + start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const bool header = first && line == kHeader;
    first = false;
    if (header || line.empty()) continue;
    if (auto r = parse_line(line)) {
      entries_.push_back(std::move(*r));
    } else {
      unread_.emplace_back(line);
    }
  }
}

const Relisting* RelistMemory::relisted_as(std::string_view old_number) const {
  // The last word counts: a dropped intent leaves nothing, a done one is never followed by
  // another for the same auction.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if (it->old_number == old_number) return &*it;
  return nullptr;
}

int RelistMemory::chain_length(std::string_view number) const {
  std::map<std::string_view, std::string_view> before;  // new -> old
  for (const Relisting& r : entries_)
    if (r.done) before[r.new_number] = r.old_number;
  int n = 0;
  for (auto it = before.find(number); it != before.end() && n <= static_cast<int>(before.size());
       it = before.find(it->second))
    ++n;
  return n;
}

std::vector<Relisting> RelistMemory::open_intents() const {
  std::vector<Relisting> out;
  for (const Relisting& r : entries_)
    if (!r.done) out.push_back(r);
  return out;
}

void RelistMemory::record_intent(Relisting intent) {
  intent.done = false;
  entries_.push_back(std::move(intent));
  write();
}

void RelistMemory::mark_done(std::string_view new_number) {
  for (Relisting& r : entries_)
    if (r.new_number == new_number) r.done = true;
  write();
}

void RelistMemory::drop(std::string_view new_number) {
  std::erase_if(entries_,
                [&](const Relisting& r) { return !r.done && r.new_number == new_number; });
  write();
}

void RelistMemory::write() const {
  if (path_.empty() || read_only_) return;
  store::detail::replace_file(path_, [this](store::detail::FileWriter& out) {
    out.write(std::string(kHeader) + "\n");
    for (const std::string& line : unread_) out.write(line + "\n");
    for (const Relisting& r : entries_) out.write(line_of(r) + "\n");
  }, store::detail::Private{true});
}

std::size_t settle_intents(RelistMemory& memory, db::Connection& db, bool end_sessions) {
  std::size_t unknown = 0;
  for (const Relisting& intent : memory.open_intents()) {
    // The session that was to commit it may still hold the commit; ended, it is settled.
    if (end_sessions && intent.session != 0 && intent.session != db.session_id() &&
        !db.settle_session(intent.session)) {
      ++unknown;
      continue;
    }
    auto r = db.query("select id from auctions where id=" + db.quoted(intent.new_number));
    if (!r) {
      ++unknown;
      continue;
    }
    if (r->row_count() > 0) {
      memory.mark_done(intent.new_number);
    } else {
      memory.drop(intent.new_number);
    }
  }
  return unknown;
}

}  // namespace tellvaro::relist
