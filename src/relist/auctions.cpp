#include "relist/auctions.h"

#include <cmath>

#include "catalogue/fees.h"
#include "db/connection.h"
#include "import/auction_import.h"
#include "relist/memory.h"
#include "store/field.h"
#include "text/error.h"
#include "text/number.h"

namespace tellvaro::relist {

std::string auctions_statement(const db::Connection& db, std::string_view seller_id, Which which) {
  std::string sql =
      "select id, title, starts, ends, minimum_bid, buynow, current_bid, qm_wiedereinstellen, "
      "closed, fett, marker, topkat, qm_untertitel, qm_minimum_preis, pict_url2, pict_url3 from "
      "auctions where user=" +
      db.quoted(seller_id);
  if (which == Which::Running) sql += " and closed=0";
  if (which == Which::Ended) sql += " and closed=1";
  return sql + " order by id";
}

std::vector<Auction> read_auctions(db::Connection& db, std::string_view seller_id, Which which) {
  db::Result r = db.fetch(auctions_statement(db, seller_id, which), "Lesen der Auktionen");
  std::vector<Auction> out;
  out.reserve(r.row_count());
  for (r.first(); !r.eof(); r.next()) {
    Auction a;
    a.number = r.text("id");
    a.title = r.text("title");
    a.starts = r.text("starts");
    a.ends = r.text("ends");
    a.start_price = r.text("minimum_bid");
    a.buy_now = r.text("buynow");
    a.current_bid = r.text("current_bid");
    a.relist_code = r.text("qm_wiedereinstellen");
    a.closed = r.text("closed");
    a.bold = r.text("fett");
    a.marker = r.text("marker");
    a.top_category = r.text("topkat");
    a.subtitle = r.text("qm_untertitel");
    a.reserve = r.text("qm_minimum_preis");
    a.picture2 = r.text("pict_url2");
    a.picture3 = r.text("pict_url3");
    out.push_back(std::move(a));
  }
  return out;
}

std::optional<std::int64_t> cents_of(std::string_view amount) {
  const std::optional<double> v = text::try_parse_number(amount);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return static_cast<std::int64_t>(std::llround(*v * 100));
}

std::string money(std::int64_t cents) {
  const bool negative = cents < 0;
  const std::uint64_t c = negative ? 0 - static_cast<std::uint64_t>(cents) : cents;
  std::string hundredths = text::format_int(c % 100);
  if (hundredths.size() < 2) hundredths.insert(0, "0");
  return (negative ? "-" : "") + text::format_int(c / 100) + "." + hundredths;
}

std::string date_text(std::string_view d) {
  // "2026-12-10 14:05:09"
  if (d.size() < 10 || d[4] != '-' || d[7] != '-') return std::string(d);
  std::string out = std::string(d.substr(8, 2)) + "." + std::string(d.substr(5, 2)) + "." +
                    std::string(d.substr(0, 4));
  if (d.size() > 10) out += std::string(d.substr(10));
  return out;
}

std::string relist_code_text(std::string_view code) {
  if (auto text = importer::decode("qm_wiedereinstellen", code)) return std::string(*text);
  return std::string(code);
}

Status status_of(const Auction& a, const RelistMemory& memory) {
  if (const Relisting* r = memory.relisted_as(a.number)) {
    if (r->done) return {State::Relisted, r->new_number, "wieder eingestellt als " + r->new_number};
    return {State::Checking, r->new_number,
            "wieder eingestellt als " + r->new_number + "? (wird geprüft)"};
  }
  if (a.closed == "0") return {State::Running, {}, "läuft"};
  if (a.closed == "1") {
    const auto bid = cents_of(a.current_bid);
    if (bid && *bid > 0) return {State::EndedWithBid, {}, "beendet mit Gebot"};
    return {State::EndedWithoutBid, {}, "beendet ohne Gebot"};
  }
  return {State::Other, {}, a.closed};
}

Summary summarise(const std::vector<Auction>& auctions, const std::vector<Status>& statuses) {
  Summary s;
  for (std::size_t i = 0; i < auctions.size() && i < statuses.size(); ++i) {
    switch (statuses[i].state) {
      case State::Running:
        ++s.running;
        s.running_bids_cents += cents_of(auctions[i].current_bid).value_or(0);
        break;
      case State::EndedWithBid:
        ++s.with_bid;
        break;
      case State::EndedWithoutBid:
        ++s.without_bid;
        break;
      case State::Relisted:
      case State::Checking:
        ++s.relisted;
        break;
      case State::Other:
        ++s.other;
        break;
    }
  }
  return s;
}

std::string summary_text(const Summary& s) {
  const std::size_t total = s.running + s.with_bid + s.without_bid + s.relisted + s.other;
  std::string out = text::format_int(total) + (total == 1 ? " Auktion: " : " Auktionen: ") +
                    text::format_int(s.running) + (s.running == 1 ? " läuft, " : " laufen, ") +
                    text::format_int(s.with_bid) + " beendet mit Gebot, " +
                    text::format_int(s.without_bid) + " beendet ohne Gebot, " +
                    text::format_int(s.relisted) + " wieder eingestellt";
  if (s.other > 0) out += ", " + text::format_int(s.other) + " mit anderem Status";
  return out + "; Gebote der laufenden: " + money(s.running_bids_cents) + " €";
}

const std::vector<std::string>& column_titles() {
  static const std::vector<std::string> titles = {
      "Nummer", "Artikelname",   "Start",       "Ende",         "Startpreis",
      "Sofortkauf", "Aktuelles Gebot", "Wiedereinstellen", "Status"};
  return titles;
}

namespace {
std::string amount_text(const std::string& amount) {
  const auto c = cents_of(amount);
  return c ? money(*c) : amount;
}
}  // namespace

std::vector<std::string> row_texts(const Auction& a, const Status& status) {
  return {a.number,
          a.title,
          date_text(a.starts),
          date_text(a.ends),
          amount_text(a.start_price),
          amount_text(a.buy_now),
          amount_text(a.current_bid),
          relist_code_text(a.relist_code),
          status.text};
}

std::int64_t relisting_fee_cents(const Auction& a, const catalogue::FeatureFees& fees) {
  store::Record r = store::empty_record();
  const auto put = [&r](store::F field, const std::string& text) {
    store::at(r, field) = store::from_text(text, store::field_of(field));
  };
  const auto flag = [&r](store::F field, const std::string& code) {
    if (code == "1") store::at(r, field) = store::Value::flag(true);
  };
  flag(store::F::Fettschrift, a.bold);
  flag(store::F::Textmarker, a.marker);
  flag(store::F::Top_Kategorie, a.top_category);
  put(store::F::Untertitel, a.subtitle);
  if (cents_of(a.reserve)) put(store::F::Mindestpreis, a.reserve);
  put(store::F::Bild2, a.picture2);
  put(store::F::Bild3, a.picture3);
  return static_cast<std::int64_t>(std::llround(catalogue::compute_fees(fees, r).total * 100));
}

}  // namespace tellvaro::relist
