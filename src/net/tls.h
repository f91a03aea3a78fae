#pragma once

// How every connection to the auction house and the maker's directory uses TLS: one value from
// the deployment, handed to the database, file, mail and web clients alike.

#include <string>
#include <string_view>

namespace tellvaro::net {

struct TlsPolicy {
  // On (the default): a server that offers no TLS is refused before any password is sent. Off
  // (only a build made so on purpose): TLS whenever the server offers it, clear text with one
  // that never did in this run.
  bool required = true;
  // Certificates trusted beside the system's store (a CA of the auction house's own). Empty, or a
  // file that is not there: the system's store alone. A file that others may change is refused
  // (ca_file_problem).
  std::string ca_file;
};

// Where Debian keeps the trusted certificates, one file per CA with hashed names.
inline constexpr const char* kSystemTrustFolder = "/etc/ssl/certs";

// What a seller can do when a server offers no TLS, after the message saying so.
inline constexpr const char* kNoTlsAdvice =
    "Bitte wenden Sie sich an den Betreiber des Servers: er muss Verschlüsselung (TLS) anbieten";

// Why the policy's CA file must not be trusted, in German, or empty when it may: whoever may
// change it, or any folder above it, could make every connection trust a server of their own.
// Only root and the user running the program may be able to. A file that is not there is no
// problem (the system's store alone).
std::string ca_file_problem(const std::string& ca_file);

// The servers that offered TLS in this run, by "host:port" as the program names them: a later
// connection to one of them demands TLS again, whatever the policy and the server's greeting say.
void remember_tls(std::string_view server);
bool offered_tls_before(std::string_view server);

}  // namespace tellvaro::net
