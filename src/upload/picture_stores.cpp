#include "upload/picture_stores.h"

#include <algorithm>

#include "text/error.h"

namespace tellvaro::upload {

struct PictureStores::Lane {
  Lane(const net::Endpoint& endpoint, const net::Timeouts& timeouts)
      : session(endpoint, timeouts) {}
  net::FtpSession session;
  std::thread thread;
};

struct PictureStores::Batch {
  std::size_t remaining = 0;
};

PictureStores::PictureStores(net::Endpoint endpoint, net::Timeouts timeouts,
                             std::size_t connections)
    : endpoint_(std::move(endpoint)),
      timeouts_(timeouts),
      wanted_(std::clamp<std::size_t>(connections, 1, 3)) {}

PictureStores::~PictureStores() { close(); }

void PictureStores::open() {
  close();
  closing_ = false;
  auto first = std::make_unique<Lane>(endpoint_, timeouts_);
  first->session.open();
  lanes_.push_back(std::move(first));
  lanes_.back()->thread = std::thread([this, lane = lanes_.back().get()] { work(*lane, false); });
  for (std::size_t i = 1; i < wanted_; ++i) {
    lanes_.push_back(std::make_unique<Lane>(endpoint_, timeouts_));
    lanes_.back()->thread = std::thread([this, lane = lanes_.back().get()] { work(*lane, true); });
  }
}

void PictureStores::work(Lane& lane, bool log_in) {
  if (log_in) {
    try {
      lane.session.open();
    } catch (...) {
      return;  // the others carry its share; the first one is always there
    }
  }
  std::unique_lock lock(mutex_);
  for (;;) {
    work_ready_.wait(lock, [&] { return closing_ || !queue_.empty(); });
    if (queue_.empty()) break;
    const Task task = queue_.front();
    queue_.pop_front();
    lock.unlock();
    std::exception_ptr failure;
    try {
      lane.session.store(task.file->local_path, task.file->remote_path);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    *task.result = failure;
    if (--task.batch->remaining == 0) work_done_.notify_all();
  }
  lock.unlock();
  lane.session.close();
}

std::vector<std::exception_ptr> PictureStores::store(const std::vector<File>& files) {
  std::vector<std::exception_ptr> results(files.size());
  if (files.empty()) return results;
  if (lanes_.empty()) throw Error("FTP-Server " + endpoint_.host + ": Die Verbindung ist nicht geöffnet.");
  Batch batch{files.size()};
  std::unique_lock lock(mutex_);
  for (std::size_t i = 0; i < files.size(); ++i) queue_.push_back({&files[i], &results[i], &batch});
  work_ready_.notify_all();
  work_done_.wait(lock, [&] { return batch.remaining == 0; });
  return results;
}

void PictureStores::close() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  work_ready_.notify_all();
  for (auto& lane : lanes_) {
    if (lane->thread.joinable()) lane->thread.join();
    closed_connections_ += lane->session.connections_opened();
  }
  lanes_.clear();
}

long PictureStores::connections_opened() const {
  std::lock_guard lock(mutex_);
  return closed_connections_;
}

}  // namespace tellvaro::upload
