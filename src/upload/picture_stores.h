#pragma once

// The pictures of a send stored over up to three FTP connections at once, each a login of its
// own on a thread of its own: against a distant file server every picture waits several round
// trips (the passive data connection, its TLS, the end of the transfer), and side by side the
// pictures of an article wait them once.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/net.h"

namespace tellvaro::upload {

class PictureStores {
 public:
  struct File {
    std::string local_path;
    std::string remote_path;  // as FtpSession::store sends it
  };

  // `connections` is clamped to 1..3.
  PictureStores(net::Endpoint endpoint, net::Timeouts timeouts, std::size_t connections);
  ~PictureStores();
  PictureStores(const PictureStores&) = delete;
  PictureStores& operator=(const PictureStores&) = delete;

  // Logs in the first connection here, and throws as FtpSession::open() does. Only then do the
  // others log in, on their own threads while the caller goes on, so a refused password is tried
  // once; one that cannot log in is left out and its share goes over the others.
  void open();
  // Stores the files over the connections logged in and returns once every transfer has ended,
  // so nothing of them is still moving: per file, null (stored) or what its store threw.
  std::vector<std::exception_ptr> store(const std::vector<File>& files);
  // QUIT on every connection, side by side, and waits for them. Never throws.
  void close();
  // Control connections opened so far; exact once closed.
  long connections_opened() const;

 private:
  struct Lane;
  struct Batch;
  struct Task {
    const File* file;
    std::exception_ptr* result;
    Batch* batch;
  };
  void work(Lane& lane, bool log_in);

  net::Endpoint endpoint_;
  net::Timeouts timeouts_;
  std::size_t wanted_;
  std::vector<std::unique_ptr<Lane>> lanes_;
  mutable std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable work_done_;
  std::deque<Task> queue_;
  bool closing_ = false;
  long closed_connections_ = 0;
};

}  // namespace tellvaro::upload
