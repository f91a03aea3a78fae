#pragma once

// "auktionen" and "wiedereinstellen" of tellvaro-cli: the seller's auctions as the house holds
// them, and the relisting of ended ones without a bid, on the same core as the window.

#include <ostream>

#include "cli/options.h"

namespace tellvaro::workspace {
class Workspace;
}

namespace tellvaro::cli {

int auctions_command(const Options& o, workspace::Workspace& ws, std::ostream& out,
                     std::ostream& err);
int relist_command(const Options& o, workspace::Workspace& ws, std::ostream& out,
                   std::ostream& err);

}  // namespace tellvaro::cli
