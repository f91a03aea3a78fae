// "Meine Auktionen" and "Wieder einstellen …" in the real main window against the test auction
// house: the list read off the window's thread, sorted and filtered, the dialog's plan with its
// fees, the confirmation, the run and the list afterwards. With TELLVARO_SCREENSHOTS naming a
// folder it also leaves a picture of the window with the dialog open there.

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>

#include "app/auction_house_case.h"
#include "app/auction_house_window.h"
#include "app/auctions_commands.h"
#include "app/auctions_window.h"
#include "app/relist_dialog.h"
#include "support/auction_house.h"
#include "support/auction_states.h"

using namespace tellvaro;
using namespace tellvaro::test;

class AuctionsDbTest : public AuctionHouseCase {
  Q_OBJECT

 private slots:
  void listsSortsAndFiltersTheSellersAuctions();
  void relistsTheChosenAuctionsAfterShowingWhatItCosts();
};

namespace {

struct Window {
  Fixture f;
  MainWindow* w = nullptr;
  Window() {
    session::Deployment d = test_deployment();
    d.web_url = std::string("https://") + host() + "/";
    w = &f.open(service_config(), active_seller(), d);
  }
  app::AuctionsWindow* open() {
    w->menus().my_auctions->trigger();
    app::AuctionsCommands* c = w->auctionsCommands();
    if (!QTest::qWaitFor([c] { return c->auctionsWindow() && !c->busy(); }, 10000)) return nullptr;
    return c->auctionsWindow();
  }
};

QString cell(const QTableView* t, int row, int column) {
  return t->model()->index(row, column).data().toString();
}

}  // namespace

void AuctionsDbTest::listsSortsAndFiltersTheSellersAuctions() {
  end_auction("991");
  add_ended_auctions(995, 3);
  Window win;
  app::AuctionsWindow* view = win.open();
  QVERIFY(view);
  QTableView* t = view->table();
  QCOMPARE(t->model()->rowCount(), 6);  // 990 to 992 and 995 to 997; not the other seller's
  QCOMPARE(cell(t, 0, 0), u("990"));
  QCOMPARE(cell(t, 0, 8), u("läuft"));
  QCOMPARE(cell(t, 2, 6), u("3.10"));
  QCOMPARE(cell(t, 2, 8), u("beendet mit Gebot"));
  QCOMPARE(view->summaryLabel()->text(),
           u("6 Auktionen: 1 läuft, 1 beendet mit Gebot, 4 beendet ohne Gebot, 0 wieder "
             "eingestellt; Gebote der laufenden: 0.00 €"));
  QVERIFY(!view->progressBar()->isVisible());

  // By start price, highest first: 990's 120.00 before 997's 9.97 (as amounts, not texts).
  t->sortByColumn(4, Qt::DescendingOrder);
  QCOMPARE(cell(t, 0, 0), u("990"));
  QCOMPARE(cell(t, 1, 0), u("997"));
  view->statusFilter()->setCurrentText(u("beendet ohne Gebot"));
  QCOMPARE(t->model()->rowCount(), 4);
  view->statusFilter()->setCurrentText(u("Alle"));
  QCOMPARE(t->model()->rowCount(), 6);
  QVERIFY(win.f.dialogs.shown.empty());
}

void AuctionsDbTest::relistsTheChosenAuctionsAfterShowingWhatItCosts() {
  end_auction("990");  // every paid feature; the house relists it itself (code 99)
  end_auction("991");
  Window win;
  app::AuctionsWindow* view = win.open();
  QVERIFY(view);
  QTableView* t = view->table();
  t->selectRow(0);
  t->selectionModel()->select(t->model()->index(1, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
  view->relistButton()->click();
  app::RelistDialog* dialog = win.w->auctionsCommands()->relistDialog();
  QVERIFY(dialog && dialog->isVisible());
  // 990 waits for the house unless asked; 991 alone costs nothing.
  QCOMPARE(dialog->plan().items.size(), std::size_t(1));
  QCOMPARE(dialog->totalLabel()->text(), u("1 Auktion wieder einstellen, Gebühren zusammen 0.00 €"));
  dialog->houseBox()->setChecked(true);
  dialog->lowerButton()->setChecked(true);
  dialog->percentEdit()->setText(u("10"));
  dialog->floorEdit()->setText(u("0,95"));
  QCOMPARE(dialog->list()->rowCount(), 2);
  QCOMPARE(dialog->list()->item(0, 2)->text(), u("120.00"));
  QCOMPARE(dialog->list()->item(0, 3)->text(), u("108.00"));
  QCOMPARE(dialog->list()->item(0, 4)->text(), u("4.95"));
  QCOMPARE(dialog->list()->item(1, 3)->text(), u("0.95"));
  QCOMPARE(dialog->totalLabel()->text(),
           u("2 Auktionen wieder einstellen, Gebühren zusammen 4.95 €"));
  dialog->floorEdit()->setText(u("fünf"));
  QVERIFY(!dialog->relistButton()->isEnabled());
  dialog->floorEdit()->setText(u("0,95"));

  const QString shots = qEnvironmentVariable("TELLVARO_SCREENSHOTS");
  if (!shots.isEmpty()) {
    QVERIFY(QDir().mkpath(shots));
    view->resize(980, 420);
    dialog->resize(700, 380);
    QCoreApplication::processEvents();
    QPixmap picture = view->grab();
    QPixmap over = dialog->grab();
    QPixmap both(picture.width(), picture.height() + 160);
    both.fill(Qt::gray);
    QPainter p(&both);
    p.drawPixmap(0, 0, picture);
    p.drawPixmap(picture.width() - over.width() - 20, 140, over);
    p.end();
    QVERIFY(both.save(QDir(shots).filePath("meine-auktionen.png")));
  }

  win.f.dialogs.answers.push_back(ports::Answer::No);
  dialog->relistButton()->click();
  QCOMPARE(win.f.dialogs.shown.back(),
           std::string("2 Auktionen wieder einstellen? Die Gebühren betragen zusammen 4.95 €."));
  QVERIFY(dialog->isVisible());  // declined: nothing happens
  win.f.dialogs.answers.push_back(ports::Answer::Yes);
  dialog->relistButton()->click();
  QVERIFY(QTest::qWaitFor(
      [&] {
        return !win.w->auctionsCommands()->busy() && win.f.dialogs.shown.size() == 3;
      },
      30000));
  QCOMPARE(win.f.dialogs.shown.back(),
           std::string("Wieder eingestellt: 2 von 2 Auktionen\n"
                       "Auktion 990 als 1000: Winterreifen 205/55 R16\n"
                       "Auktion 991 als 1001: Notebook 15 Zoll"));
  QCOMPARE(admin_query("select minimum_bid from tv_auktionshaus.auctions where id>=1000 order by id"),
           (std::vector<Row>{{std::string("108.00")}, {std::string("0.95")}}));
  // The list read again shows them relisted and the new ones running; the protocol holds the run.
  QVERIFY(QTest::qWaitFor([&] { return !win.w->auctionsCommands()->busy(); }, 10000));
  QCOMPARE(t->model()->rowCount(), 5);
  t->sortByColumn(0, Qt::AscendingOrder);
  QCOMPARE(cell(t, 0, 8), u("wieder eingestellt als 1000"));
  QCOMPARE(cell(t, 3, 0), u("1000"));
  QCOMPARE(cell(t, 3, 8), u("läuft"));
  QVERIFY(!win.f.ws->protocol().empty());
  QCOMPARE(win.f.ws->protocol().lines().back(), std::string(" "));
}

QTEST_MAIN(AuctionsDbTest)
#include "auctions_db_test.moc"
