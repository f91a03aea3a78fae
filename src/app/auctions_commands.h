#pragma once

// Owns "Meine Auktionen" (menu "&Benutzer"): the seller's auctions read anew off the window's
// thread at each opening and on "Aktualisieren", and "Wieder einstellen …", whose run goes on a
// thread of its own with its protocol in the upload protocol.

#include <QObject>
#include <QStringList>
#include <QPointer>
#include <string>
#include <vector>

#include "relist/auctions.h"
#include "relist/memory.h"

class QAction;
class QWidget;

namespace tellvaro::ports {
class Dialogs;
}
namespace tellvaro::runs {
class DatabaseRead;
class RelistRun;
struct RunEvent;
}  // namespace tellvaro::runs
namespace tellvaro::upload {
class Protocol;
}
namespace tellvaro::workspace {
class RunInputs;
}

namespace tellvaro::app {

class AuctionsWindow;
class RelistDialog;

class AuctionsCommands : public QObject {
  Q_OBJECT

 public:
  struct Dependencies {
    workspace::RunInputs& inputs;  // the window's connection, the seller, the lists
    std::string seller_id;
    std::string memory_path;  // the data folder's memory of relistings
    upload::Protocol& protocol;
    ports::Dialogs& dialogs;
    QWidget& window;  // parent of the windows
    QAction& my_auctions;
  };
  explicit AuctionsCommands(Dependencies dependencies, QObject* parent = nullptr);
  // Waits for a read or a run while what they write into is still whole.
  ~AuctionsCommands() override;

  void showAuctions();
  void refresh();
  // The dialog for the selected auctions; its run starts when it is accepted.
  void relistSelected();

  AuctionsWindow* auctionsWindow() const;
  RelistDialog* relistDialog() const;
  bool busy() const;

 private:
  void read();
  void relist();
  void runEvent(const runs::RunEvent& e);
  void relisted();

  Dependencies d_;
  QPointer<AuctionsWindow> window_;
  QPointer<RelistDialog> dialog_;
  runs::DatabaseRead* read_ = nullptr;
  runs::RelistRun* run_ = nullptr;
  // Written by the read's thread, taken once it has ended.
  std::vector<relist::Auction> auctions_;
  std::vector<relist::Status> statuses_;
  std::vector<QStringList> texts_;
  relist::RelistMemory memory_;
};

}  // namespace tellvaro::app
