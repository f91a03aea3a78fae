// TLS to the auction house, judged by what the real servers logged: encrypted before any
// password, certificates that do not fit refused before the login, a server that offers no TLS
// refused (by default, and in any build once it offered TLS), a CA file others could change
// never trusted, and no password sent in clear whatever a database server asks for.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "db/connection.h"
#include "net/net.h"
#include "support/accounts.h"
#include "support/auction_house.h"
#include "support/delay_proxy.h"
#include "support/temp_dir.h"
#include "text/error.h"

namespace tellvaro::net {
namespace {

namespace fs = std::filesystem;
using namespace tellvaro::test;
using namespace std::chrono_literals;

template <class F>
std::string error_of(F&& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return "<kein Fehler>";
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The test instance's address with another third part: loopback, but named by no certificate
// ("127.0.45.3" for 127.0.0.45); `n` picks the fourth part.
std::string other_address(int n) {
  const std::string h = host();
  return "127.0." + h.substr(h.rfind('.') + 1) + "." + std::to_string(n);
}

bool has(const std::vector<std::string>& commands, const std::string& prefix) {
  for (const std::string& c : commands)
    if (c.rfind(prefix, 0) == 0) return true;
  return false;
}

std::size_t app_connects_since(std::size_t mark) {
  std::size_t n = 0;
  for (const LogEntry& e : general_log_entries_since(mark))
    if (e.command == "Connect" && contains(e.text, kAppUser)) ++n;
  return n;
}

class TlsTest : public AuctionHouseTest {
 protected:
  TempDir dir_;
};

TEST_F(TlsTest, EveryServiceIsEncryptedBeforeItsPassword) {
  db::Connection db;
  ASSERT_TRUE(connect_app(db)) << db.last_error();
  auto cipher = db.query("show session status like 'Ssl_cipher'");
  ASSERT_TRUE(cipher);
  EXPECT_NE(cipher->text("Value"), "");

  write_file(dir_ / "a.jpg", "JPEG");
  auto ftp_mark = ftp_log_mark();
  FtpSession ftp(ftp_account());
  ftp.open();
  EXPECT_TRUE(ftp.encrypted());
  ftp.store(dir_ / "a.jpg", "//7.jpg");
  ftp.close();
  const auto commands = ftp_commands_since(ftp_mark);
  ASSERT_GE(commands.size(), 2u);
  EXPECT_EQ(commands[0], "AUTH TLS");
  EXPECT_EQ(commands[1], "USER tvftp");

  auto smtp_mark = smtp_log_mark();
  SmtpClient smtp(mail_account());
  smtp.send({kMailSender, kSellerEmail, "Test", {"Zeile"}});
  smtp.close();
  const auto verbs = smtp_commands_since(smtp_mark);
  ASSERT_GE(verbs.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(verbs.begin(), verbs.begin() + 4),
            (std::vector<std::string>{"EHLO", "STARTTLS", "EHLO", "AUTH LOGIN"}));
  EXPECT_EQ(mails().size(), 1u);

  WebClock clock(std::string("https://") + host() + "/", {}, tls_policy());
  EXPECT_FALSE(clock.date().empty());
}

// A certificate for another name (the real server reached through an address its certificate
// does not name) and one from a CA nobody here trusts: refused before the login, with the
// service and the reason in German, and nothing of the login on the server's log.
TEST_F(TlsTest, ACertificateThatDoesNotFitIsRefusedBeforeTheLogin) {
  const std::string elsewhere = other_address(3);
  DelayProxy db_proxy(elsewhere, kSqlPort, host(), kSqlPort, 0ms);
  DelayProxy ftp_proxy(elsewhere, kFtpPort, host(), kFtpPort, 0ms);
  DelayProxy smtp_proxy(elsewhere, kSmtpPort, host(), kSmtpPort, 0ms);
  DelayProxy web_proxy(elsewhere, 443, host(), 443, 0ms);
  const TlsPolicy untrusted{false, other_ca_file()};

  struct Case {
    const char* name;
    std::string address;
    TlsPolicy tls;
    const char* reason;
  };
  const Case cases[] = {
      {"anderer Name", elsewhere, tls_policy(), "für einen anderen Servernamen ausgestellt"},
      {"fremde CA", host(), untrusted, "nicht von einer vertrauenswürdigen Stelle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto log = general_log_mark();
    const auto ftp_mark = ftp_log_mark();
    const auto smtp_mark = smtp_log_mark();

    db::ConnectParams p = app_account();
    p.host = c.address;
    p.tls = c.tls;
    db::Connection db;
    db.set_params(p);
    EXPECT_FALSE(db.connect());
    EXPECT_TRUE(contains(db.tls_problem(), "Auktionshaus " + c.address + ": Das Zertifikat"))
        << db.tls_problem();
    EXPECT_TRUE(contains(db.tls_problem(), c.reason)) << db.tls_problem();
    EXPECT_EQ(db.last_error(), db.tls_problem());
    EXPECT_EQ(app_connects_since(log), 0u);

    Endpoint ftp_end = ftp_account();
    ftp_end.host = c.address;
    ftp_end.tls = c.tls;
    FtpSession ftp(ftp_end);
    const std::string ftp_error = error_of([&] { ftp.open(); });
    EXPECT_TRUE(contains(ftp_error, "FTP-Server " + c.address + ": Anmeldung fehlgeschlagen: "))
        << ftp_error;
    EXPECT_TRUE(contains(ftp_error, c.reason)) << ftp_error;
    const auto commands = ftp_commands_since(ftp_mark);
    EXPECT_TRUE(has(commands, "AUTH TLS"));
    EXPECT_FALSE(has(commands, "USER"));
    EXPECT_FALSE(has(commands, "PASS"));

    Endpoint mail_end = mail_account();
    mail_end.host = c.address;
    mail_end.tls = c.tls;
    SmtpClient smtp(mail_end);
    const std::string mail_error =
        error_of([&] { smtp.send({kMailSender, kSellerEmail, "Test", {"Zeile"}}); });
    EXPECT_TRUE(contains(mail_error, "Mailserver " + c.address)) << mail_error;
    EXPECT_TRUE(contains(mail_error, c.reason)) << mail_error;
    const auto verbs = smtp_commands_since(smtp_mark);
    EXPECT_TRUE(has(verbs, "STARTTLS"));
    EXPECT_FALSE(has(verbs, "AUTH"));
    EXPECT_TRUE(mails().empty());

    WebClock clock("https://" + c.address + "/", {}, c.tls);
    EXPECT_TRUE(contains(error_of([&] { clock.date(); }), c.reason));
  }
  // The password never reached a log, whatever was refused.
  EXPECT_FALSE(contains(ftp_log_since(0), ftp_password()));
}

bool listening(const std::string& address, int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, address.c_str(), &to.sin_addr);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  ::close(fd);
  return ok;
}

std::string sha256_hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(text.data(), text.size(), digest, &n, EVP_sha256(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < n; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

// A server without TLS on an address of its own, started for the test and stopped with it: the
// file and mail servers the local auction house ran before it had TLS (scripts/lib), and a
// MariaDB without TLS that takes any login.
class PlainServer {
 public:
  PlainServer(std::vector<std::string> args, const std::string& address, int port) {
    pid_ = ::fork();
    if (pid_ == 0) {
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    for (int i = 0; i < 400 && !listening(address, port); ++i) std::this_thread::sleep_for(25ms);
  }
  ~PlainServer() {
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 200; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(25ms);
    }
    ::kill(pid_, SIGKILL);  // a server that hangs in its shutdown must not outlive the test
    ::waitpid(pid_, nullptr, 0);
  }
  PlainServer(const PlainServer&) = delete;
  PlainServer& operator=(const PlainServer&) = delete;

 private:
  pid_t pid_ = -1;
};

// By default a server that offers no TLS is refused before any password, naming why and what to
// do; only a build that allows clear text speaks to it so, FTP in active mode as before.
TEST_F(TlsTest, AServerWithoutTlsIsRefusedByDefaultAndSpokenToInClearOnlyWhereABuildAllowsIt) {
  const std::string plain = other_address(4);
  fs::create_directories(dir_ / "ftp");
  fs::create_directories(dir_ / "mail");
  const std::string lib = TELLVARO_SCRIPTS_LIB;
  PlainServer ftp_server({"/usr/bin/python3", lib + "/ftpd.py", "--address", plain, "--port", "21",
                          "--root", dir_ / "ftp", "--user", kFtpUser, "--password-sha256",
                          sha256_hex(ftp_password()), "--log", dir_ / "ftp.log", "--pid-file",
                          dir_ / "ftp.pid"},
                         plain, 21);
  PlainServer smtp_server({"/usr/bin/python3", lib + "/smtpd.py", "--address", plain, "--port",
                           "25", "--mail-dir", dir_ / "mail", "--user", kMailUser,
                           "--password-sha256", sha256_hex(mail_password()), "--log",
                           dir_ / "smtp.log", "--pid-file", dir_ / "smtp.pid"},
                          plain, 25);
  fs::create_directories(dir_ / "db");
  PlainServer db_server({"/usr/sbin/mariadbd", "--no-defaults", "--user=root",
                         "--datadir=" + (dir_ / "db"), "--socket=" + (dir_ / "db.sock"),
                         "--pid-file=" + (dir_ / "db.pid"), "--bind-address=" + plain,
                         "--port=3306", "--skip-grant-tables", "--skip-ssl",
                         "--skip-name-resolve", "--innodb-buffer-pool-size=8M",
                         "--innodb-log-file-size=4M", "--general-log=1",
                         "--general-log-file=" + (dir_ / "general.log"), "--log-output=FILE",
                         "--log-error=" + (dir_ / "db.err")},
                        plain, 3306);
  // A new data folder takes a while on a busy machine; the port opens before the greeting.
  for (int i = 0; i < 1200 && !contains(read_file(dir_ / "db.err"), "ready for connections"); ++i)
    std::this_thread::sleep_for(25ms);
  ASSERT_TRUE(listening(plain, 21) && listening(plain, 25) && listening(plain, 3306));
  write_file(dir_ / "a.jpg", "JPEG");

  for (const bool required : {true, false}) {
    SCOPED_TRACE(required ? "TLS verlangt (Vorgabe)" : "Klartext erlaubt");
    TlsPolicy tls;
    tls.ca_file = tls_ca_file();
    tls.required = required;
    const std::size_t ftp_mark = read_file(dir_ / "ftp.log").size();
    const std::size_t smtp_mark = read_file(dir_ / "smtp.log").size();
    const std::size_t db_mark = read_file(dir_ / "general.log").size();

    db::ConnectParams params = app_account();
    params.host = plain;
    params.tls = tls;
    db::Connection db;
    db.set_params(params);
    const bool connected = db.connect();
    const std::string db_log = read_file(dir_ / "general.log").substr(db_mark);

    FtpSession ftp({plain, 21, kFtpUser, ftp_password(), tls});
    FtpSession::FetchResult missing, back;
    const std::string ftp_error = error_of([&] {
      ftp.open();
      ftp.store(dir_ / "a.jpg", "//8.jpg");
      // In active mode too, RETR's answer alone tells a missing file from one that is there.
      missing = ftp.fetch("fehlt.jpg", dir_ / "fehlt.jpg", {100, 30000, 50});
      back = ftp.fetch("8.jpg", dir_ / "zurueck.jpg", {100, 30000, 50});
      ftp.close();
    });
    SmtpClient smtp({plain, 25, kMailUser, mail_password(), tls});
    const std::string mail_error =
        error_of([&] { smtp.send({kMailSender, kSellerEmail, "Test", {"Zeile"}}); });
    smtp.close();
    const std::string ftp_log = read_file(dir_ / "ftp.log").substr(ftp_mark);
    const std::string smtp_log = read_file(dir_ / "smtp.log").substr(smtp_mark);

    if (!required) {
      ASSERT_TRUE(connected) << db.last_error();
      auto cipher = db.query("show session status like 'Ssl_cipher'");
      ASSERT_TRUE(cipher) << db.last_error();
      EXPECT_EQ(cipher->text("Value"), "");
      EXPECT_TRUE(contains(db_log, "Connect\ttv_seller_app@")) << db_log;
      EXPECT_EQ(ftp_error, "<kein Fehler>");
      EXPECT_EQ(read_file(dir_ / "ftp/8.jpg"), "JPEG");
      EXPECT_TRUE(contains(ftp_log, "<- PORT ")) << ftp_log;  // active, as in clear text before
      EXPECT_EQ(missing.outcome, FtpSession::Fetched::Missing);
      EXPECT_FALSE(fs::exists(dir_ / "fehlt.jpg"));
      EXPECT_EQ(back.outcome, FtpSession::Fetched::Stored);
      EXPECT_EQ(read_file(dir_ / "zurueck.jpg"), "JPEG");
      EXPECT_EQ(ftp.connections_opened(), 1);
      EXPECT_EQ(mail_error, "<kein Fehler>");
      EXPECT_TRUE(contains(smtp_log, "Befehl: AUTH LOGIN")) << smtp_log;
    } else {
      EXPECT_FALSE(connected);
      EXPECT_EQ(db.tls_problem(), "Auktionshaus " + plain +
                                      ": Der Server bietet keine Verschlüsselung (TLS) an; ohne "
                                      "sie wird kein Passwort gesendet. " +
                                      kNoTlsAdvice + ".");
      EXPECT_FALSE(contains(db_log, "Connect")) << db_log;
      EXPECT_TRUE(contains(ftp_error, "FTP-Server " + plain +
                                          ": Anmeldung fehlgeschlagen: der Server bietet keine "
                                          "Verschlüsselung (TLS) an; ohne sie wird kein "
                                          "Passwort gesendet. " +
                                          kNoTlsAdvice + "."))
          << ftp_error;
      EXPECT_FALSE(contains(ftp_log, "<- USER")) << ftp_log;
      EXPECT_FALSE(contains(ftp_log, "<- PASS")) << ftp_log;
      EXPECT_TRUE(contains(mail_error, "Mailserver " + plain)) << mail_error;
      EXPECT_TRUE(contains(mail_error, "der Server bietet keine Verschlüsselung (TLS) an"))
          << mail_error;
      EXPECT_FALSE(contains(smtp_log, "Befehl: AUTH")) << smtp_log;
    }
  }
}

// The test's own servers: the fake database server that wants the password itself, and the mail
// server of the local house, each with or without a certificate.
std::vector<std::string> fake_database(const std::string& address, const fs::path& log,
                                       const std::string& cert = {}, bool by_switch = false) {
  const std::string program = std::string(TELLVARO_TEST_SUPPORT) + "/clear_password_db.py";
  std::vector<std::string> args{"/usr/bin/python3", program, "--address", address,
                                "--port",           "3306",  "--log",     log};
  if (!cert.empty()) {
    args.insert(args.end(), {"--cert", cert + ".crt", "--key", cert + ".key"});
  }
  if (by_switch) args.push_back("--switch");
  return args;
}

std::vector<std::string> mail_server(const std::string& address, const std::string& dir,
                                     const std::string& cert = {}) {
  fs::create_directories(dir + "/mail");
  std::vector<std::string> args{"/usr/bin/python3",
                                std::string(TELLVARO_SCRIPTS_LIB) + "/smtpd.py",
                                "--address", address, "--port", "25", "--mail-dir", dir + "/mail",
                                "--user", kMailUser, "--password-sha256",
                                sha256_hex(mail_password()), "--log", dir + "/smtp.log",
                                "--pid-file", dir + "/smtp.pid"};
  if (!cert.empty())
    args.insert(args.end(), {"--cert", cert + ".crt", "--key", cert + ".key", "--require-tls"});
  return args;
}

// A server that asks for the password itself ("mysql_clear_password") never receives it, whether
// it asks in its greeting or by a switch after the client's first answer, with TLS required (the
// default) or in a build that allows clear text. Asked in the greeting, the client stops there;
// asked later, only the accepted way of login has gone out (a hash over the server's challenge),
// and with TLS required nothing at all, as the greeting offers no TLS.
TEST_F(TlsTest, ADatabaseServerThatAsksForThePasswordItselfNeverReceivesIt) {
  const std::string in_greeting = other_address(5), by_switch = other_address(6);
  PlainServer greeting_server(fake_database(in_greeting, dir_ / "greeting.log"), in_greeting, 3306);
  PlainServer switch_server(fake_database(by_switch, dir_ / "switch.log", {}, true), by_switch,
                            3306);
  ASSERT_TRUE(listening(in_greeting, 3306) && listening(by_switch, 3306));
  struct Case {
    const char* name;
    std::string address;
    fs::path log;
    bool required;
    bool answers_first;  // the client's first answer goes out
    const char* why;
  };
  const char* asks = "Der Server verlangt eine Anmeldung, bei der das Passwort lesbar übertragen "
                     "würde; sie wurde abgelehnt, das Passwort wurde nicht gesendet. ";
  const char* no_tls = "Der Server bietet keine Verschlüsselung (TLS) an; ohne sie wird kein "
                       "Passwort gesendet. ";
  const Case cases[] = {
      {"im Gruß, TLS verlangt", in_greeting, dir_ / "greeting.log", true, false, asks},
      {"im Gruß, Klartext erlaubt", in_greeting, dir_ / "greeting.log", false, false, asks},
      {"nach der ersten Antwort, TLS verlangt", by_switch, dir_ / "switch.log", true, false,
       no_tls},
      {"nach der ersten Antwort, Klartext erlaubt", by_switch, dir_ / "switch.log", false, true,
       asks},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t mark = read_file(c.log).size();
    db::ConnectParams params = app_account();
    params.host = c.address;
    params.tls.required = c.required;
    db::Connection db;
    db.set_params(params);
    EXPECT_FALSE(db.connect());
    const std::string received = read_file(c.log).substr(mark);
    EXPECT_FALSE(contains(received, sql_password()));
    EXPECT_FALSE(contains(received, sql_password().substr(4)));  // nor what follows the prefix
    if (c.answers_first) {
      EXPECT_TRUE(contains(received, std::string(kAppUser) + '\0')) << "no login was tried";
      EXPECT_TRUE(contains(received, "mysql_native_password"));
    } else {
      EXPECT_EQ(received, "");
    }
    EXPECT_EQ(db.tls_problem(),
              "Auktionshaus " + c.address + ": " + c.why + std::string(kNoTlsAdvice) + ".");
    EXPECT_EQ(db.last_error(), db.tls_problem());
  }
}

// A certificate of the trusted CA for the right name that ran out: refused by the database and
// the mail client before anything of the login goes out.
TEST_F(TlsTest, AnExpiredCertificateIsRefusedBeforeTheLogin) {
  const std::string at = other_address(2);  // named by the certificate
  const std::string expired = run_dir() + "/tls/expired";
  ASSERT_TRUE(fs::exists(expired + ".crt")) << "scripts/auction-house up --data test makes it";
  const fs::path log = dir_ / "received";
  PlainServer db_server(fake_database(at, log, expired, true), at, 3306);
  PlainServer smtp_server(mail_server(at, dir_.folder(), expired), at, 25);
  ASSERT_TRUE(listening(at, 3306) && listening(at, 25));

  db::ConnectParams params = app_account();
  params.host = at;
  db::Connection db;
  db.set_params(params);
  EXPECT_FALSE(db.connect());
  EXPECT_EQ(db.tls_problem(), "Auktionshaus " + at +
                                  ": Das Zertifikat des Servers wurde nicht angenommen (es ist "
                                  "abgelaufen); die Verbindung wurde vor der Anmeldung "
                                  "abgebrochen.");
  EXPECT_FALSE(contains(read_file(log), kAppUser));

  Endpoint mail = mail_account();
  mail.host = at;
  SmtpClient smtp(mail);
  const std::string error = error_of([&] {
    smtp.send({kMailSender, kSellerEmail, "Test", {"Zeile"}});
  });
  EXPECT_TRUE(contains(error, "Mailserver " + at)) << error;
  EXPECT_TRUE(contains(error, "das Zertifikat des Servers ist abgelaufen")) << error;
  const std::string smtp_log = read_file(dir_ / "smtp.log");
  EXPECT_TRUE(contains(smtp_log, "STARTTLS")) << smtp_log;
  EXPECT_FALSE(contains(smtp_log, "AUTH")) << smtp_log;
}

// Once a server has offered TLS in a run, a build that allows clear text demands it of that
// server from then on: a greeting without TLS on the same address (someone in between, or a
// server set up anew) is refused before any password, by a reconnect and by a new client alike.
TEST_F(TlsTest, AServerThatOfferedTlsIsNeverSpokenToInClearAgainInTheSameRun) {
  const std::string at = other_address(1);  // named by the instance's certificate
  TlsPolicy clear_allowed;
  clear_allowed.required = false;
  clear_allowed.ca_file = tls_ca_file();
  db::ConnectParams params = app_account();
  params.host = at;
  params.tls = clear_allowed;
  db::Connection db;
  db.set_params(params);
  const Endpoint ftp_end{at, 0, kFtpUser, ftp_password(), clear_allowed};
  const Endpoint mail_end{at, 0, kMailUser, mail_password(), clear_allowed};
  {
    DelayProxy db_proxy(at, kSqlPort, host(), kSqlPort, 0ms);
    DelayProxy ftp_proxy(at, kFtpPort, host(), kFtpPort, 0ms);
    DelayProxy smtp_proxy(at, kSmtpPort, host(), kSmtpPort, 0ms);
    ASSERT_TRUE(db.connect()) << db.last_error();
    auto cipher = db.query("show session status like 'Ssl_cipher'");
    ASSERT_TRUE(cipher);
    EXPECT_NE(cipher->text("Value"), "");
    FtpSession ftp(ftp_end);
    ftp.open();
    EXPECT_TRUE(ftp.encrypted());
    ftp.close();
    SmtpClient smtp(mail_end);
    smtp.send({kMailSender, kSellerEmail, "Test", {"Zeile"}});
    smtp.close();
  }
  fs::create_directories(dir_ / "ftp");
  const fs::path db_log = dir_ / "received";
  PlainServer db_server(fake_database(at, db_log, {}, true), at, 3306);
  PlainServer ftp_server(
      {"/usr/bin/python3", std::string(TELLVARO_SCRIPTS_LIB) + "/ftpd.py", "--address", at,
       "--port", "21", "--root", dir_ / "ftp", "--user", kFtpUser, "--password-sha256",
       sha256_hex(ftp_password()), "--log", dir_ / "ftp.log", "--pid-file", dir_ / "ftp.pid"},
      at, 21);
  PlainServer smtp_server(mail_server(at, dir_.folder()), at, 25);
  ASSERT_TRUE(listening(at, 3306) && listening(at, 21) && listening(at, 25));

  const std::string refused = "Auktionshaus " + at +
                              ": Der Server hat in diesem Lauf Verschlüsselung (TLS) angeboten "
                              "und bietet sie jetzt nicht mehr an; ohne sie wird kein Passwort "
                              "gesendet. " +
                              std::string(kNoTlsAdvice) + ".";
  db.close();
  EXPECT_FALSE(db.connect());
  EXPECT_EQ(db.tls_problem(), refused);
  db::Connection another;
  another.set_params(params);
  EXPECT_FALSE(another.connect());
  EXPECT_EQ(another.tls_problem(), refused);
  EXPECT_EQ(read_file(db_log), "");

  FtpSession ftp(ftp_end);
  const std::string ftp_error = error_of([&] { ftp.open(); });
  EXPECT_TRUE(contains(ftp_error, "der Server bietet keine Verschlüsselung (TLS) an")) << ftp_error;
  const std::string ftp_log = read_file(dir_ / "ftp.log");
  EXPECT_FALSE(contains(ftp_log, "<- USER")) << ftp_log;
  EXPECT_FALSE(contains(ftp_log, "<- PASS")) << ftp_log;

  SmtpClient smtp(mail_end);
  const std::string mail_error = error_of([&] {
    smtp.send({kMailSender, kSellerEmail, "Test", {"Zeile"}});
  });
  EXPECT_TRUE(contains(mail_error, "der Server bietet keine Verschlüsselung (TLS) an"))
      << mail_error;
  EXPECT_FALSE(contains(read_file(dir_ / "smtp.log"), "AUTH"));
}

// A folder of the test's own outside the system's temporary folder (which anyone may write), in
// the build's, where only root may write above it.
class CaFileFolder {
 public:
  CaFileFolder() : path_(fs::path(TELLVARO_TRUSTED_SCRATCH) / "ca-check") {
    fs::remove_all(path_);
    fs::create_directories(path_);
    ::chmod(path_.c_str(), 0755);
  }
  ~CaFileFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // A copy of the instance's CA at `name` below, in a folder of `folder_mode`, itself `file_mode`.
  std::string place(const std::string& name, mode_t folder_mode = 0755, mode_t file_mode = 0644) {
    const fs::path file = path_ / name;
    fs::create_directories(file.parent_path());
    ::chmod(file.parent_path().c_str(), folder_mode);
    fs::copy_file(tls_ca_file(), file, fs::copy_options::overwrite_existing);
    ::chmod(file.c_str(), file_mode);
    return file;
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Only a CA file that nobody but root and the user running the program can change is trusted: not
// when the file or any folder above it may be changed by others.
TEST(CaFile, OnlyAFileThatNobodyElseCanChangeIsTrusted) {
  CaFileFolder folder;
  const std::string good = folder.place("sicher/ca.crt");
  const std::string open_folder = folder.place("offen/ca.crt", 0777);
  const std::string sticky = folder.place("klebrig/ca.crt", 01777);
  const std::string open_file = folder.place("sicher/beschreibbar.crt", 0755, 0666);
  const std::string root_group = folder.place("gruppe-root/ca.crt", 0775);
  const std::string other_group = folder.place("gruppe-users/ca.crt", 0775);
  ASSERT_EQ(::chown(fs::path(other_group).parent_path().c_str(), 0, 100), 0);
  const std::string strangers = folder.place("fremd/ca.crt");
  ASSERT_EQ(::chown(strangers.c_str(), 65534, 65534), 0);
  const std::string link = (folder.path() / "sicher/verweis.crt").string();
  fs::create_symlink(open_folder, link);
  TempDir tmp;
  const std::string below_tmp = tmp / "ca.crt";
  fs::copy_file(tls_ca_file(), below_tmp);

  struct Case {
    const char* name;
    std::string file;
    std::string blamed;  // empty: trusted
  };
  const Case cases[] = {
      {"nur root", good, ""},
      {"nicht vorhanden", (folder.path() / "sicher/fehlt.crt").string(), ""},
      {"Ordner für alle beschreibbar", open_folder, fs::path(open_folder).parent_path()},
      {"Ordner für alle beschreibbar, mit Sticky-Bit", sticky, fs::path(sticky).parent_path()},
      {"Datei für alle beschreibbar", open_file, open_file},
      {"Ordner der Gruppe root beschreibbar", root_group, ""},
      {"Ordner einer anderen Gruppe beschreibbar", other_group,
       fs::path(other_group).parent_path()},
      {"Datei eines anderen Benutzers", strangers, strangers},
      {"Verweis in einen offenen Ordner", link, fs::path(open_folder).parent_path()},
      {"unter dem temporären Ordner", below_tmp, fs::temp_directory_path()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string problem = ca_file_problem(c.file);
    if (c.blamed.empty()) {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_EQ(problem, "Die Datei der vertrauten Zertifikate \"" + c.file +
                             "\" wird nicht verwendet: \"" + c.blamed +
                             "\" kann auch von anderen Benutzern als root und Ihnen geändert "
                             "werden. Ohne sie wird keine Verbindung aufgebaut; bitte legen Sie "
                             "die Datei in einen Ordner, den nur root oder Sie selbst ändern "
                             "können");
    }
  }
}

// Trusting a CA file in a folder anyone may write, no client connects at all: the servers saw
// nothing, and each says why, naming the server.
TEST_F(TlsTest, ACaFileInAFolderAnyoneMayWriteIsRefusedBeforeAnyConnection) {
  CaFileFolder folder;
  TlsPolicy planted = tls_policy();
  planted.ca_file = folder.place("offen/ca.crt", 0777);
  const std::string why = ca_file_problem(planted.ca_file);
  ASSERT_NE(why, "");
  const auto log = general_log_mark();
  const auto ftp_mark = ftp_log_mark();
  const auto smtp_mark = smtp_log_mark();

  db::ConnectParams params = app_account();
  params.tls = planted;
  db::Connection db;
  db.set_params(params);
  EXPECT_FALSE(db.connect());
  EXPECT_EQ(db.tls_problem(), "Auktionshaus " + std::string(host()) + ": " + why + ".");

  Endpoint ftp_end = ftp_account();
  ftp_end.tls = planted;
  FtpSession ftp(ftp_end);
  EXPECT_EQ(error_of([&] { ftp.open(); }),
            "FTP-Server " + std::string(host()) + ": Anmeldung fehlgeschlagen: " + why + ".");
  Endpoint mail_end = mail_account();
  mail_end.tls = planted;
  SmtpClient smtp(mail_end);
  EXPECT_TRUE(contains(error_of([&] {
                         smtp.send({kMailSender, kSellerEmail, "Test", {"Zeile"}});
                       }),
                       "Mailserver " + std::string(host()) + ": "));
  WebClock clock(std::string("https://") + host() + "/", {}, planted);
  EXPECT_TRUE(contains(error_of([&] { clock.date(); }), why));

  EXPECT_EQ(app_connects_since(log), 0u);
  EXPECT_TRUE(ftp_commands_since(ftp_mark).empty());
  EXPECT_TRUE(smtp_commands_since(smtp_mark).empty());
}

// The clock sets every auction's start and end: with TLS required it is never read in clear
// text, and it needs no address of its own for that (the web server's https:// one).
TEST_F(TlsTest, TheClockIsReadOverHttpsOnlyWhereTlsIsRequired) {
  const std::string clear = std::string("http://") + host() + "/";
  EXPECT_EQ(error_of([&] { http_date(clear, {}, tls_policy()); }),
            "Webserver " + clear +
                ": Abfrage der Uhrzeit fehlgeschlagen: die Adresse beginnt nicht mit https://, "
                "ohne Verschlüsselung (TLS) wird die Uhrzeit nicht übernommen. Bitte lassen Sie "
                "die Installation mit einer https://-Adresse bauen.");
  EXPECT_FALSE(http_date(std::string("https://") + host() + "/", {}, tls_policy()).empty());
  TlsPolicy clear_allowed = tls_policy();
  clear_allowed.required = false;
  EXPECT_FALSE(http_date(clear, {}, clear_allowed).empty());
}

}  // namespace
}  // namespace tellvaro::net
