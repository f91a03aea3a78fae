#include "app/file_commands.h"

#include <QAction>

#include "app/editor_session.h"
#include "app/error_report.h"
#include "app/window_port.h"
#include "media/pictures.h"
#include "ports/dialogs.h"
#include "presentation/run_gate.h"
#include "store/csv.h"
#include "store/table.h"
#include "store/table_commands.h"
#include "workspace/faces.h"

namespace tellvaro::app {

FileCommands::FileCommands(Dependencies dependencies, QObject* parent)
    : QObject(parent), d_(dependencies) {
  connect(&d_.open, &QAction::triggered, this, &FileCommands::open);
  connect(&d_.save, &QAction::triggered, this, &FileCommands::save);
  connect(&d_.save_as, &QAction::triggered, this, &FileCommands::saveAs);
  connect(&d_.import_file, &QAction::triggered, this, &FileCommands::importFile);
  connect(&d_.export_file, &QAction::triggered, this, &FileCommands::exportFile);
}

void FileCommands::open() {
  if (!d_.editor.settle()) return;
  run_guarded(d_.dialogs, [&] {
    if (auto said = store::open_article_file(d_.articles, d_.program_folder, d_.dialogs)) {
      d_.window.showStatus(*said);
    }
  });
}

void FileCommands::save() {
  if (!d_.gate.allows(presentation::Command::SaveFiles) || !d_.editor.settle()) return;
  run_guarded(d_.dialogs, [&] { d_.standard_files.save_standard_files(); });
}

void FileCommands::saveAs() {
  if (!d_.editor.settle()) return;
  run_guarded(d_.dialogs,
              [&] { store::save_articles_as(d_.articles, d_.program_folder, d_.dialogs); });
}

void FileCommands::importFile() {
  if (const std::string refusal = d_.gate.refusal(presentation::Command::ImportFile);
      !refusal.empty()) {
    d_.dialogs.inform(refusal);
    return;
  }
  if (!d_.editor.settle()) return;
  auto path = d_.dialogs.open_file(d_.program_folder, std::string(store::kCsvFileTypes));
  if (!path) return;
  run_guarded(d_.dialogs, [&] {
    auto result = media::import_articles_with_pictures(d_.articles, *path, d_.picture_folder);
    d_.dialogs.inform(store::import_summary(result));
  });
}

void FileCommands::exportFile() {
  if (!d_.editor.settle()) return;
  auto path = d_.dialogs.save_file(d_.program_folder, std::string(store::kCsvFileTypes));
  if (!path) return;
  path = store::with_csv_extension(*path);
  run_guarded(d_.dialogs, [&] {
    const std::size_t n = store::export_articles_csv(d_.articles, *path);
    d_.dialogs.inform(store::export_summary(n, *path));
  });
}

}  // namespace tellvaro::app
