#include "store/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "store/file_io.h"

namespace tellvaro::store {

FolderLock::FolderLock(std::string_view folder) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(folder), ec);
  const std::string path = (std::filesystem::path(folder) / kLockFileName).string();
  // flock rather than a PID in the file: the kernel drops it with the process, so there is no
  // stale lock to detect, and the file's bytes never change.
  // Only this user's runs need it; a link planted in its place is never followed.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    const int err = errno;
    struct stat st {};
    const bool link = err == ELOOP && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    error_ = "Die Sperrdatei " + path + " kann nicht geöffnet werden: " +
             (link ? detail::link_refused(path) : detail::reason(err)) + ".";
    return;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      elsewhere_ = true;
      error_ = std::string(kAlreadyRunning);
    } else {
      error_ = "Der Datenordner " + std::string(folder) +
               " kann nicht gesperrt werden: " + detail::reason(err) + ".";
    }
    return;
  }
  fd_ = fd;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace tellvaro::store
