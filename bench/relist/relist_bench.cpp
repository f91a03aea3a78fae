// "Meine Auktionen" and relisting on a large account, straight to the test auction house and
// through delaying proxies (15 ms each way, a 30 ms round trip) in front of the database, the
// FTP control and data connections and the web server:
//   1. 10,000 auctions of the seller read off the window's thread and shown in the view: the
//      time to the filled list and the longest the window's event loop waited meanwhile;
//   2. 100 ended auctions with three pictures each (300 pictures of 200 kB on the file server)
//      relisted on a thread of their own: the time, per auction and in all, and the round trips
//      per auction by service.
// Prints figures; judges nothing. The FTP proxy needs a loopback address of its own
// (TELLVARO_PROXY_HOST, else 127.0.<last part of the test host>.1, which the test instance's
// certificate names).

#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/auctions_window.h"
#include "catalogue/reference.h"
#include "db/connection.h"
#include "relist/auctions.h"
#include "relist/memory.h"
#include "relist/plan.h"
#include "runs/database_read.h"
#include "runs/relist_run.h"
#include "support/accounts.h"
#include "support/auction_house.h"
#include "support/delay_proxy.h"
#include "support/event_loop_wait.h"
#include "support/temp_dir.h"

namespace {

using namespace tellvaro;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kViewAuctions = 10000;
constexpr int kRelisted = 100;
constexpr auto kOneWay = 15ms;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string proxy_host() {
  if (const char* h = std::getenv("TELLVARO_PROXY_HOST"); h && *h) return h;
  const std::string test_host = test::host();
  return "127.0." + test_host.substr(test_host.rfind('.') + 1) + ".1";
}

struct Route {
  std::unique_ptr<test::DelayProxy> db, ftp, web;
  std::vector<std::unique_ptr<test::DelayProxy>> data;
  long trips(const std::unique_ptr<test::DelayProxy>& p) const { return p ? p->round_trips() : 0; }
  long data_trips() const {
    long n = 0;
    for (const auto& p : data) n += p->round_trips();
    return n;
  }
};

db::ConnectParams params_for(const Route& r) {
  db::ConnectParams p = test::app_account();
  if (r.db) {
    p.host = r.db->host();
    p.port = static_cast<unsigned>(r.db->port());
  }
  return p;
}

std::unique_ptr<db::Connection> window_connection(const Route& r) {
  auto db = std::make_unique<db::Connection>();
  db->set_params(params_for(r));
  if (!db->connect() || !db->select_database(test::kAuctionDatabase)) {
    std::cerr << "Datenbank nicht erreichbar: " << db->last_error() << "\n";
    std::exit(1);
  }
  return db;
}

// `count` auctions of the seller from `first` on, copies of 990 (every paid feature, three
// pictures named after each auction), ended without a bid and left to this program (code 0).
void add_auctions(int first, int count) {
  test::admin_exec(
      "set session max_recursive_iterations = 100000;"
      "create temporary table tv_auktionshaus.n (i int primary key);"
      "insert into tv_auktionshaus.n with recursive s(i) as (select 0 union all select i+1 from "
      "s where i < " + std::to_string(count - 1) + ") select i from s;"
      "insert into tv_auktionshaus.auctions select n.i + " + std::to_string(first) +
      ", a.user, concat('Artikel ', n.i + " + std::to_string(first) +
      "), a.qm_untertitel, a.sprache, a.einheiten, a.masseinheit, a.starts, a.html_desc_1, "
      "a.description, concat('r', n.i, '.jpg'), a.category, a.category_2, 10 + n.i % 90, "
      "a.qm_fsk18_artikel, a.qm_preis_vorschlag, a.qm_preis_vorschlag_minimum, a.qm_minimum_preis, "
      "a.qm_minimum_preis_zeigen, a.qm_versandart_1, a.qm_versandkosten_1, a.qm_versandart_2, "
      "a.qm_versandkosten_2, a.qm_versandart_3, a.qm_versandkosten_3, a.auction_type, a.duration, "
      "a.location, a.location_zip, a.country, a.shipping, a.payment, a.international, a.ends, 0, "
      "0, 1, a.photo_uploaded, a.quantity, a.suspended, a.fett, a.marker, a.topkat, a.zustand, "
      "a.buynow, a.buy_now_show, concat('r', n.i, '_2.jpg'), concat('r', n.i, '_3.jpg') from "
      "tv_auktionshaus.auctions a join tv_auktionshaus.n where a.id=990;"
      "drop temporary table tv_auktionshaus.n");
}

void view(const Route& route, const std::string& title) {
  test::reset_data();
  add_auctions(2000, kViewAuctions);
  auto db = window_connection(route);
  app::AuctionsWindow window;
  window.show();
  QCoreApplication::processEvents();
  runs::DatabaseRead read;
  std::vector<relist::Auction> auctions;
  std::vector<relist::Status> statuses;
  std::vector<QStringList> texts;
  test::EventLoopWait wait;
  QEventLoop loop;
  QObject::connect(&read, &runs::BackgroundRun::finished, &loop, &QEventLoop::quit);
  const auto start = Clock::now();
  wait.begin();
  window.setBusy(true);
  read.start(*db, [&](db::Connection& c) {
    relist::RelistMemory memory;
    auctions = relist::read_auctions(c, test::kSellerId, relist::Which::All);
    for (const auto& a : auctions) statuses.push_back(relist::status_of(a, memory));
    texts = app::AuctionsModel::texts_of(auctions, statuses);
  });
  loop.exec();
  const auto read_done = Clock::now();
  window.setBusy(false);
  const std::size_t n = auctions.size();
  window.showAuctions(std::move(auctions), std::move(statuses), std::move(texts));
  QCoreApplication::processEvents();  // the first paint of the filled list
  const auto shown = Clock::now();
  wait.end();
  if (!read.failure().empty()) {
    std::cerr << read.failure() << "\n";
    std::exit(1);
  }
  std::printf("%s\n  %zu Auktionen gelesen in %.1f ms, gezeigt nach %.1f ms; längste Wartezeit des "
              "Fensters %.1f ms\n",
              title.c_str(), n, ms(read_done - start), ms(shown - start), ms(wait.longest()));
  std::fflush(stdout);
}

void relisting(const Route& route, const std::string& title) {
  test::reset_data();
  test::clear_ftp();
  test::clear_mail();
  add_auctions(2000, kRelisted);
  std::mt19937 random(7);
  std::string bytes(200 * 1024, '\0');
  for (int i = 0; i < kRelisted; ++i)
    for (const char* suffix : {".jpg", "_2.jpg", "_3.jpg"}) {
      for (char& c : bytes) c = static_cast<char>(random());
      test::write_file(test::ftp_root() + "/r" + std::to_string(i) + suffix, bytes);
    }
  auto db = window_connection(route);
  const catalogue::FeatureFees fees = catalogue::load_features(*db);
  session::ServiceConfig config = test::service_config();
  std::string web = std::string("https://") + test::host() + "/";
  if (route.ftp) config.ftp_host = route.ftp->host();
  if (route.web) web = "https://" + route.web->host() + ":" + std::to_string(route.web->port()) + "/";
  test::TempDir dir;
  relist::RelistMemory memory;
  relist::Request all;
  all.without_bid = true;
  relist::Plan plan =
      relist::make_plan(relist::read_auctions(*db, test::kSellerId, relist::Which::Ended), memory,
                        all, fees);
  relist::RelistServices services{{config, test::active_seller(), web, dir.folder(), {}},
                                  fees,
                                  catalogue::load_payments(*db),
                                  dir.folder()};
  runs::RelistRun run;
  QEventLoop loop;
  QObject::connect(&run, &runs::BackgroundRun::finished, &loop, &QEventLoop::quit);
  test::EventLoopWait wait;
  const long db0 = route.trips(route.db), ftp0 = route.trips(route.ftp),
             data0 = route.data_trips(), web0 = route.trips(route.web);
  const auto start = Clock::now();
  wait.begin();
  run.start(runs::relist_request(plan, services, dir / "wiedereingestellt.txt", *db));
  loop.exec();
  wait.end();
  const auto end = Clock::now();
  const auto& o = run.outcome();
  if (!run.failure().empty() || o.relisted.size() != static_cast<std::size_t>(kRelisted)) {
    std::cerr << "Wiedereinstellen fehlgeschlagen: " << run.failure()
              << (o.failed.empty() ? "" : o.failed[0].why) << "\n";
    std::exit(1);
  }
  const double n = kRelisted;
  std::printf("%s\n  %d Auktionen, 300 Bilder: %.0f ms, je Auktion %.1f ms; längste Wartezeit "
              "des Fensters %.1f ms\n",
              title.c_str(), kRelisted, ms(end - start), ms(end - start) / n, ms(wait.longest()));
  if (route.db)
    std::printf("  Rundreisen je Auktion: DB %.1f, FTP %.1f, FTP-Daten %.1f, HTTPS %.1f\n",
                (route.trips(route.db) - db0) / n, (route.trips(route.ftp) - ftp0) / n,
                (route.data_trips() - data0) / n, (route.trips(route.web) - web0) / n);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  test::require_auction_house();
  view({}, "Meine Auktionen: " + std::to_string(kViewAuctions) + " Auktionen, direkt (Loopback)");
  relisting({}, "Wieder einstellen, direkt (Loopback)");

  const std::string far = proxy_host();
  Route delayed;
  try {
    delayed.db = std::make_unique<test::DelayProxy>(far, 0, test::host(), test::kSqlPort, kOneWay);
    delayed.ftp = std::make_unique<test::DelayProxy>(far, 21, test::host(), 21, kOneWay);
    delayed.web = std::make_unique<test::DelayProxy>(far, 0, test::host(), 443, kOneWay);
    for (int port = test::kPassivePorts[0]; port <= test::kPassivePorts[1]; ++port)
      delayed.data.push_back(
          std::make_unique<test::DelayProxy>(far, port, test::host(), port, kOneWay));
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  const std::string via = " über Proxys mit 30 ms Rundreise (" + far + ")";
  view(delayed, "Meine Auktionen: " + std::to_string(kViewAuctions) + " Auktionen," + via);
  relisting(delayed, "Wieder einstellen," + via);
  test::reset_data();
  test::clear_ftp();
  test::clear_mail();
  return 0;
}
