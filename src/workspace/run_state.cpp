#include "workspace/run_state.h"

namespace tellvaro::workspace {

RunState::Run::Run(RunState& state) : state_(state) {
  if (state_.runs_++ == 0) state_.change_.notify(true);
}

RunState::Run::~Run() {
  if (--state_.runs_ == 0) {
    try {
      state_.change_.notify(false);
    } catch (...) {
      // A view that fails to enable itself again must not end the program from here.
    }
  }
}

}  // namespace tellvaro::workspace
