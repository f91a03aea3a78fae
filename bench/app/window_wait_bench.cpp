// How long the window cannot paint or take a click while it waits for the auction house: the
// login (up to a main window that is connected, has read its lists and is painted), once with a
// folder holding a seller's 10,000 articles and once with an empty one, a category search on the
// page "Kategorie", the counts of the import view and "Meine Rechnungen", each with the database
// behind a delaying proxy (15 ms each way, a 30 ms round trip) and once straight. Prints the
// longest wait of the window's event loop and the time until the result was on screen; judges
// nothing.
//
// The login speaks to the database on port 3306, so the proxy needs a loopback address of its
// own: TELLVARO_PROXY_HOST, else 127.0.<last part of the test host>.1, which the test instance's
// certificate names. The directory record points the auction house there for the run.

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/account_commands.h"
#include "app/account_windows.h"
#include "app/editor/article_editor.h"
#include "app/editor/category_page.h"
#include "app/login_window.h"
#include "app/main_window.h"
#include "app/program_start.h"
#include "app/view_article.h"
#include "app/view_import.h"
#include "article_generator.h"
#include "session/session.h"
#include "store/data_packet.h"
#include "store/files.h"
#include "store/table.h"
#include "support/accounts.h"
#include "support/auction_house.h"
#include "support/delay_proxy.h"
#include "support/event_loop_wait.h"
#include "support/scripted_dialogs.h"
#include "workspace/workspace.h"

namespace {

using namespace tellvaro;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

double ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

std::string proxy_host() {
  if (const char* h = std::getenv("TELLVARO_PROXY_HOST"); h && *h) return h;
  const std::string test_host = test::host();
  return "127.0." + test_host.substr(test_host.rfind('.') + 1) + ".1";
}

// Runs `act`, then lets the event loop run until `done` holds (at most 20 s); prints the longest
// stretch in which the loop could not run, and the time until `done`.
void measure(const char* what, const std::function<void()>& act,
             const std::function<bool()>& done) {
  test::EventLoopWait wait;
  QElapsedTimer clock;
  wait.begin();
  clock.start();
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(1);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done() || clock.elapsed() > 20000) loop.quit();
  });
  poll.start();
  act();
  if (!done()) loop.exec();
  const qint64 took = clock.elapsed();
  wait.end();
  std::printf("  %-28s längste Wartezeit des Fensters %7.1f ms, Ergebnis nach %6lld ms%s\n", what,
              ms(wait.longest()), static_cast<long long>(took), done() ? "" : " (ABGEBROCHEN)");
  std::fflush(stdout);
}

template <class W>
W* named(QWidget& window, const char* accessible_name) {
  for (W* w : window.findChildren<W*>())
    if (w->accessibleName() == QString::fromUtf8(accessible_name)) return w;
  return nullptr;
}

// A seller's article table: 10,000 generated articles with their descriptions (61 MB), written
// once and copied into the folder of each login that takes it.
const fs::path& big_article_file() {
  static const fs::path file = [] {
    const fs::path path =
        fs::temp_directory_path() / ("tellvaro-window-wait-" + std::to_string(getpid()) + ".xml");
    store::Table table;
    table.replace_all(bench::generate_articles(10000));
    store::save_table(table, path.string());
    return path;
  }();
  return file;
}

// Notes the first paint of the main window after the login, the moment the seller sees it.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(std::function<QWidget*()> window) : window_(std::move(window)) {
    qApp->installEventFilter(this);
  }
  ~FirstPaint() override { qApp->removeEventFilter(this); }
  bool painted() const { return painted_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Paint && !painted_) {
      QWidget* main = window_();
      auto* widget = qobject_cast<QWidget*>(watched);
      if (main && widget && widget->window() == main) painted_ = true;
    }
    return false;
  }

 private:
  std::function<QWidget*()> window_;
  bool painted_ = false;
};

// One login through the program's own way to the main window, from a folder of its own.
struct Session {
  fs::path folder;
  test::ScriptedDialogs dialogs;
  std::unique_ptr<workspace::Workspace> ws;
  std::unique_ptr<app::LoginWindow> login;

  Session(const std::string& database_host, const char* name, const fs::path* article_file)
      : folder(fs::temp_directory_path() /
               ("tellvaro-window-wait-" + std::to_string(getpid()) + "-" + name)) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    if (article_file) {
      const std::string table = store::data_path(folder.string() + "/", store::kArticleFile);
      fs::create_directories(fs::path(table).parent_path());
      fs::copy_file(*article_file, table);
    }
    session::Deployment deployment = session::Deployment::built_in();
    deployment.directory_host = database_host;
    deployment.tls = test::tls_policy();
    login = std::make_unique<app::LoginWindow>(deployment, folder.string() + "/", dialogs,
                                               app::main_window_preparation(dialogs, ws));
    login->show();
    named<QLineEdit>(*login, "Benutzer")->setText(QString::fromUtf8(test::kSellerNick));
    named<QLineEdit>(*login, "Passwort")->setText(QStringLiteral("geheim"));
  }
  ~Session() {
    if (ws) ws->disconnect();
    if (main()) main()->hide();
    login->close();
    login.reset();
    fs::remove_all(folder);
  }
  app::MainWindow* main() const { return qobject_cast<app::MainWindow*>(login->mainWindow()); }

  // Up to a main window that is connected, has read its lists and has been painted.
  app::MainWindow& log_in(const char* what) {
    FirstPaint paint([this] { return main(); });
    measure(
        what, [&] { named<QPushButton>(*login, "Einloggen")->click(); },
        [&] {
          return main() && ws && ws->db().connected() && !ws->durations().empty() &&
                 main()->isVisible() && paint.painted();
        });
    if (!main() || !ws->db().connected()) {
      std::fprintf(stderr, "Einloggen fehlgeschlagen\n");
      for (const auto& s : dialogs.shown) std::fprintf(stderr, "  %s\n", s.c_str());
      std::exit(1);
    }
    return *main();
  }
};

void run(const std::string& database_host, const char* title) {
  test::reset_data();
  // The directory sends the program to the auction house behind the proxy.
  test::admin_exec("update tv_directory.qm_software set sql_host='" + database_host + "'");
  std::printf("%s\n", title);
  Session(database_host, "gross", &big_article_file()).log_in("Einloggen, 10.000 Artikel");

  Session session(database_host, "leer", nullptr);
  app::MainWindow& main_window = session.log_in("Einloggen, leerer Ordner");
  app::CategoryPage* page = main_window.articleView()->editor()->categoryPage();
  measure(
      "Kategoriesuche", [&] { page->searchEdit()->setText(QString::fromUtf8("Münzen")); },
      [&] { return page->searchResults()->count() > 0; });

  QCheckBox* current = main_window.importView()->currentBox();
  current->setText(QStringLiteral("?"));
  measure(
      "Zahlen der Importansicht", [&] { main_window.menus().imports->trigger(); },
      [&] { return current->text() != QStringLiteral("?"); });

  measure(
      "Meine Rechnungen", [&] { main_window.menus().my_bills->trigger(); },
      [&] {
        auto* w = main_window.accountCommands()->feeStatementWindow();
        return w && w->isVisible();
      });
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  test::require_auction_house();
  run(test::host(), "Direkt zum Auktionshaus:");
  {
    test::DelayProxy proxy(proxy_host(), 3306, test::host(), 3306, 15ms);
    run(proxy.host(), "Über einen Proxy mit 30 ms Rundreise:");
  }
  test::reset_data();
  fs::remove(big_article_file());
  return 0;
}
