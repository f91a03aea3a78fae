#pragma once

// A real small disk for the tests of what a full one does: a tmpfs of a few pages mounted on a
// fresh folder (as root; elsewhere mounted() is false and why() says so), filled to its last page
// on request and freed again.

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace tellvaro::test {

class SmallDisk {
 public:
  explicit SmallDisk(std::size_t bytes) {
    std::string t = (std::filesystem::temp_directory_path() / "tellvaro-disk-XXXXXX").string();
    if (!::mkdtemp(t.data())) {
      why_ = std::string("mkdtemp: ") + ::strerror(errno);
      return;
    }
    path_ = t;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      why_ = "Kein tmpfs einzuhängen (" + std::string(::strerror(errno)) +
             "): der Test einer vollen Platte braucht root.";
      return;
    }
    mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    if (!path_.empty()) ::rmdir(path_.c_str());
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  // The mount point, ending with "/".
  std::string folder() const { return path_ + "/"; }

  // Takes every free byte with a file of its own; returns false when that did not work.
  bool fill() {
    const int fd = ::open((path_ + "/.filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0) return false;
    static const char block[4096] = {};
    for (std::size_t size = sizeof block; size > 0;) {
      const ssize_t n = ::write(fd, block, size);
      if (n < 0 && errno == ENOSPC) {
        size /= 2;  // the last page to its last byte
      } else if (n < 0) {
        ::close(fd);
        return false;
      }
    }
    ::close(fd);
    return true;
  }
  void free() { ::unlink((path_ + "/.filler").c_str()); }

 private:
  std::string path_;
  std::string why_;
  bool mounted_ = false;
};

}  // namespace tellvaro::test
