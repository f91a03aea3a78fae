#pragma once

// What the auction house's own site does to auctions, done to the test house by hand: an
// auction ended (with the bid it got, or none), more ended auctions of the seller, a picture on
// the file server as an earlier send stored it. Header only, on the administration of
// auction_house.h.

#include <string>

#include "support/auction_house.h"
#include "support/temp_dir.h"

namespace tellvaro::test {

// Closed as the house's closing run leaves it: `closed` 1 and the last bid ("0.00": none).
inline void end_auction(const std::string& id, const std::string& bid = "0.00") {
  admin_exec("update tv_auktionshaus.auctions set closed=1, current_bid=" + bid +
             " where id=" + id);
}

// `count` ended auctions of the seller without a bid from `first` on, copies of `source` (991:
// no pictures, no paid features; 990: every paid feature) titled "Artikel <id>", start price
// <id>/100, relisting code 0.
inline void add_ended_auctions(int first, int count, int source = 991) {
  for (int id = first; id < first + count; ++id) {
    const std::string n = std::to_string(id);
    admin_exec(
        "create temporary table tv_auktionshaus.relist_copy select * from tv_auktionshaus.auctions "
        "where id=" + std::to_string(source) + ";"
        "update tv_auktionshaus.relist_copy set id=" + n + ", title='Artikel " + n +
        "', minimum_bid=" + n + "/100, closed=1, current_bid=0, qm_wiedereinstellen=0;"
        "insert into tv_auktionshaus.auctions select * from tv_auktionshaus.relist_copy;"
        "drop temporary table tv_auktionshaus.relist_copy");
  }
}

// A file in the file server's root, as a send stored it.
inline void put_on_file_server(const std::string& name, const std::string& bytes) {
  write_file(ftp_root() + "/" + name, bytes);
}

}  // namespace tellvaro::test
