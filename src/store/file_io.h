#pragma once

// File access for the store: German reasons for system errors, reading piece by piece, and
// replacing a file so that a failure leaves the old one whole.

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace tellvaro::store::detail {

// A short German reason for an errno value ("Zugriff verweigert").
std::string reason(int err);

// A failed step of writing a file; what() is `reason(err)`. The functions below turn it into a
// tellvaro::Error naming the file; a caller of FileWriter alone catches it itself.
class WriteFailure : public std::exception {
 public:
  explicit WriteFailure(int err) : err_(err), text_(reason(err)) {}
  int err() const { return err_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  int err_;
  std::string text_;
};

// The steps of writing a file that a full or failing disk can refuse. Tests make the n-th of
// them fail through this hook (it returns an errno, 0 to let the step run); unset, it costs one
// check per step.
enum class DiskStep { Write, Flush, Rename };
void set_disk_fault(std::function<int(DiskStep)> hook);
// The hook's verdict on a step (0 without a hook).
int disk_fault(DiskStep step);

// fsync/fdatasync and rename through the hook above: -1 with errno set on failure.
int flush_file(int fd, bool data_only = false);
int rename_file(const char* from, const char* to);

// The German reason for a path that is a symbolic link where a file of ours belongs.
std::string link_refused(const std::string& path);

// Writes bytes to an open file, retrying short writes; throws WriteFailure on failure.
class FileWriter {
 public:
  explicit FileWriter(int fd) : fd_(fd) {}
  void write(std::string_view bytes);

 private:
  int fd_;
};

// The whole file; throws tellvaro::Error naming `path` when it cannot be opened or read. With
// `refuse_link` a symbolic link in the file's place is refused (tellvaro::Error) and not followed.
std::string read_whole_file(const std::string& path, bool refuse_link = false);

// How replace_file treats the file it writes.
struct Private {
  // Mode 0600 whatever the old file or the process's mask say, and a symbolic link in the
  // file's place refused (tellvaro::Error) instead of replaced: for the files only this program
  // reads (journals, the memory of listed articles).
  bool value = false;
};

// Writes the file through a temporary file beside it (flushed to disk, then renamed over the
// old one). The temporary file gets its name only when it is complete; temporary files that
// earlier saves of `path` left behind are removed first. On any failure the temporary file is
// removed, the old file is untouched, and a tellvaro::Error naming `path` is thrown.
void replace_file(const std::string& path, const std::function<void(FileWriter&)>& produce,
                  Private only_ours = {});

// Creates a file that does not exist yet with these bytes; an existing file is left alone and
// false returned. A failure removes what was created and throws tellvaro::Error naming `path`.
bool create_new_file(const std::string& path, std::string_view bytes);

}  // namespace tellvaro::store::detail
