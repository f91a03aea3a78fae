#pragma once

// The program's way from a successful login to its main window. Off the window's thread, with
// the login: the workspace is made, its table files are loaded and put in their start order,
// the journals of an earlier run looked for and the auction house opened (the connection, the
// reference lists). Then on the window's thread: the question about that run's unsaved
// changes, and the main window built and started on the workspace, where what could not be
// read is shown.

#include <memory>

#include "app/login_window.h"

namespace tellvaro::ports {
class Dialogs;
}
namespace tellvaro::workspace {
class Workspace;
}

namespace tellvaro::app {

// `workspace` receives the workspace when the main window is built; it must outlive the window.
LoginWindow::MainWindowPreparation main_window_preparation(
    ports::Dialogs& dialogs, std::unique_ptr<workspace::Workspace>& workspace);

}  // namespace tellvaro::app
