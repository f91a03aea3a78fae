#pragma once

// Owns the files the seller opens and writes from the menus: in "&Datei" the table files
// ("Öffnen" with a backup of the table it replaces, "Speichern" of the standard files,
// "Speichern unter" of the article table), in "&Artikel" the articles from and to a CSV file.
// The file formats are the store's. What a run writes too waits until it has ended.

#include <QObject>
#include <string>

class QAction;

namespace tellvaro::ports {
class Dialogs;
}
namespace tellvaro::presentation {
class RunGate;
}
namespace tellvaro::store {
class Table;
}
namespace tellvaro::workspace {
class StandardFiles;
}

namespace tellvaro::app {

class EditorSession;
class WindowPort;

class FileCommands : public QObject {
  Q_OBJECT

 public:
  struct Dependencies {
    store::Table& articles;
    const std::string& program_folder;  // the file choosers start there, backups go there
    const std::string& picture_folder;  // where a CSV file's pictures are copied
    workspace::StandardFiles& standard_files;
    const presentation::RunGate& gate;
    EditorSession& editor;  // settled before a file is read from or written
    ports::Dialogs& dialogs;
    WindowPort& window;  // its status line says where "Öffnen" kept the old table
    QAction& open;       // "Öffnen", "Speichern", "Speichern unter"
    QAction& save;
    QAction& save_as;
    QAction& import_file;  // "Artikel aus einer Datei importieren"
    QAction& export_file;  // "Artikel in eine Datei exportieren"
  };
  explicit FileCommands(Dependencies dependencies, QObject* parent = nullptr);

  void open();
  void save();
  void saveAs();
  void importFile();
  void exportFile();

 private:
  Dependencies d_;
};

}  // namespace tellvaro::app
