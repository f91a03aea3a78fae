#pragma once

// The narrow faces of the workspace: what a window's command or the editor takes from it in
// place of the whole class. The workspace implements each; a test may give a small one of its
// own.

#include <functional>
#include <string>
#include <vector>

#include "catalogue/reference.h"
#include "import/auction_import.h"
#include "ports/signal.h"
#include "upload/column_limits.h"
#include "upload/listed_rows.h"
#include "upload/send.h"

namespace tellvaro::db {
class Connection;
}

namespace tellvaro::workspace {

// Durations, feature fees and payment names as read from the auction house, and when they
// change (read or set).
class ReferenceLists {
 public:
  virtual const std::vector<std::string>& durations() const = 0;
  virtual const catalogue::FeatureFees& feature_fees() const = 0;
  virtual const catalogue::PaymentNames& payment_names() const = 0;
  [[nodiscard]] virtual ports::Subscription on_reference_lists(std::function<void()> f) = 0;

 protected:
  ~ReferenceLists() = default;
};

// What a send or an import started in the window copies in: the services, the window's
// connection (the run opens one of its own like it), the reference lists and the memory of
// listed rows. Put together once, for the window's runs and the command line alike.
class RunInputs : public ReferenceLists {
 public:
  virtual upload::SendServices send_services() const = 0;
  virtual importer::Services import_services(db::Connection& db) const = 0;
  virtual db::Connection& db() = 0;
  virtual upload::ListedRows& listed() = 0;

 protected:
  ~RunInputs() = default;
};

// How much text the auction house's columns hold, as far as known now: none without a
// connection, during a run, or when the server could not be asked.
class ColumnLimitsSource {
 public:
  virtual const upload::ColumnLimits* column_limits() = 0;

 protected:
  ~ColumnLimitsSource() = default;
};

// "&Speichern": the standard files of the article and upload tables.
class StandardFiles {
 public:
  virtual void save_standard_files() = 0;

 protected:
  ~StandardFiles() = default;
};

}  // namespace tellvaro::workspace
