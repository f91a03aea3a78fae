#pragma once

// The main window as its commands see it beyond their own controls: which view is in front and
// the lines it shows. One port in place of a callback per command; the main window implements
// it.

#include <string>

namespace tellvaro::app {

class WindowPort {
 public:
  enum class View { Articles, Uploads, Protocol, Imports };
  // Shows one view, hides the others and checks only its menu item. Changes no data.
  virtual void showView(View view) = 0;
  // A line in the status bar for a while.
  virtual void showStatus(const std::string& text) = 0;
  // A line in the connection status list on the editor's page "Gebüren".
  virtual void noteConnection(const std::string& line) = 0;

 protected:
  ~WindowPort() = default;
};

}  // namespace tellvaro::app
