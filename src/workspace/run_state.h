#pragma once

// Whether a long run (send all, import) works on the workspace's tables and connection: the
// views disable what would change the tables the run walks or share the connection. Runs may
// nest.

#include <functional>

#include "ports/signal.h"

namespace tellvaro::workspace {

class RunState {
 public:
  // Marks the state busy while it lives.
  class Run {
   public:
    explicit Run(RunState& state);
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

   private:
    RunState& state_;
  };

  RunState() = default;
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  bool busy() const { return runs_ > 0; }
  [[nodiscard]] ports::Subscription on_change(std::function<void(bool busy)> f) {
    return change_.connect(std::move(f));
  }

 private:
  int runs_ = 0;
  ports::Signal<bool> change_;
};

}  // namespace tellvaro::workspace
