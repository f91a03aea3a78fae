#include "net/tls.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

namespace tellvaro::net {
namespace {

namespace fs = std::filesystem;

// Root and the user running the program may change it; a group may only when it is root's.
bool only_trusted_may_change(const struct stat& st) {
  const bool owner_ok = st.st_uid == 0 || st.st_uid == ::geteuid();
  const bool group_ok = (st.st_mode & S_IWGRP) == 0 || st.st_gid == 0;
  return owner_ok && group_ok && (st.st_mode & S_IWOTH) == 0;
}

// The path and every folder above it. A link's own folder counts as much as its target's, so
// both the path as written and the one it leads to are walked.
std::vector<fs::path> path_and_folders(const fs::path& path) {
  std::vector<fs::path> out;
  for (fs::path p = path; !p.empty(); p = p.parent_path()) {
    out.push_back(p);
    if (p == p.root_path()) break;
  }
  return out;
}

std::mutex tls_servers_mutex;
std::set<std::string, std::less<>>& tls_servers() {
  static std::set<std::string, std::less<>> servers;
  return servers;
}

}  // namespace

std::string ca_file_problem(const std::string& ca_file) {
  if (ca_file.empty()) return {};
  std::error_code ec;
  const fs::path written = fs::absolute(ca_file, ec).lexically_normal();
  if (ec) return {};
  const fs::path target = fs::canonical(written, ec);
  if (ec) return {};  // not there: the system's store alone
  std::vector<fs::path> checked = path_and_folders(written);
  for (const fs::path& p : path_and_folders(target)) checked.push_back(p);
  for (const fs::path& p : checked) {
    struct stat st {};
    // A link is judged by its own folder and its target, never by its own mode bits.
    if (::stat(p.c_str(), &st) != 0) continue;
    if (!only_trusted_may_change(st)) {
      return "Die Datei der vertrauten Zertifikate \"" + ca_file + "\" wird nicht verwendet: \"" +
             p.string() +
             "\" kann auch von anderen Benutzern als root und Ihnen geändert werden. Ohne "
             "sie wird keine Verbindung aufgebaut; bitte legen Sie die Datei in einen Ordner, den "
             "nur root oder Sie selbst "
             "ändern können";
    }
  }
  return {};
}

void remember_tls(std::string_view server) {
  if (server.empty()) return;
  std::lock_guard lock(tls_servers_mutex);
  tls_servers().emplace(server);
}

bool offered_tls_before(std::string_view server) {
  std::lock_guard lock(tls_servers_mutex);
  return tls_servers().find(server) != tls_servers().end();
}

}  // namespace tellvaro::net
