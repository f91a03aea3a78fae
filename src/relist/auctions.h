#pragma once

// The seller's auctions as the auction house holds them ("Meine Auktionen"): one row per
// auction with the columns the view and the command line show, the status each is in, and the
// summary line. Read with one statement; never writes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/reference.h"

namespace tellvaro::db {
class Connection;
}

namespace tellvaro::relist {

class RelistMemory;

// One row of `auctions`, its texts as the server gives them (a NULL column is empty).
struct Auction {
  std::string number;  // id
  std::string title;
  std::string starts, ends;                         // "2026-12-10 14:05:09"
  std::string start_price, buy_now, current_bid;    // "12.50"
  std::string relist_code;                          // qm_wiedereinstellen
  std::string closed;
  // What its listing fee depends on (the fee of a relisting).
  std::string bold, marker, top_category, subtitle, reserve, picture2, picture3;
};

enum class Which { All, Running, Ended };

// "select id, title, ... from auctions where user='42' and closed=1 order by id".
std::string auctions_statement(const db::Connection& db, std::string_view seller_id, Which which);
// Runs it; a refused statement throws tellvaro::Error.
std::vector<Auction> read_auctions(db::Connection& db, std::string_view seller_id, Which which);

// An amount text of the server in cents; nothing for an empty text or one that is no number.
std::optional<std::int64_t> cents_of(std::string_view amount);
// "12.50" for 1250.
std::string money(std::int64_t cents);
// "10.12.2026 14:05:09" for the server's "2026-12-10 14:05:09"; any other form as it is.
std::string date_text(std::string_view server_date);
// The house's relisting code as the editor names it ("0 x", "Bis verkauft"); an unknown code
// as it is.
std::string relist_code_text(std::string_view code);

enum class State {
  Running,          // closed 0
  EndedWithBid,     // closed 1, a current bid above 0
  EndedWithoutBid,  // closed 1, no bid
  Relisted,         // relisted by this program
  Checking,         // relisted by this program, whether it went through not known yet
  Other,            // any other closed value
};

struct Status {
  State state = State::Other;
  std::string relisted_as;  // for Relisted and Checking
  std::string text;         // "läuft", "beendet ohne Gebot", "wieder eingestellt als 1003", ...
};

Status status_of(const Auction& auction, const RelistMemory& memory);

struct Summary {
  std::size_t running = 0, with_bid = 0, without_bid = 0, relisted = 0, other = 0;
  std::int64_t running_bids_cents = 0;  // the current bids of the running auctions
};
Summary summarise(const std::vector<Auction>& auctions, const std::vector<Status>& statuses);
// "12 Auktionen: 5 laufen, 3 beendet mit Gebot, 2 beendet ohne Gebot, 2 wieder eingestellt;
// Gebote der laufenden: 48.50 €"
std::string summary_text(const Summary& s);

// The columns of the view and the command line, in order, and one auction's texts.
const std::vector<std::string>& column_titles();
std::vector<std::string> row_texts(const Auction& auction, const Status& status);

// The listing fee a relisting of `auction` would cost: its features at the house's fees.
std::int64_t relisting_fee_cents(const Auction& auction, const catalogue::FeatureFees& fees);

}  // namespace tellvaro::relist
