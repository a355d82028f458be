#pragma once
// The record file and the directory services, with the old run-time error
// numbers: 2 file not found, 3 path not found, 4 too many open files,
// 5 access denied, 100 disk read error (short read), 101 disk write error
// (short write, disk full), 150 + n for critical errors.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "common/runtime_error.h"
#include "platform/files/record_source.h"

namespace qv {

inline constexpr const char* kRecordFileName = "QV_CYC.CFG";

// The error number for a failed system call's errno.
int DosErrorFromErrno(int err);

// True when `name` (relative to the current directory) is a file, not a
// directory.
bool RecordFilePresent(const std::string& name = kRecordFileName);

// Reads the last whole 36-byte record. error is 0 on success, else the error
// number; an empty file gives an empty text and error 0.
RecordRead ReadBirthRecord(const std::string& name = kRecordFileName);

// The record file at a path, as the chart's record source.
class RecordFile : public RecordSource {
 public:
  explicit RecordFile(std::string path = kRecordFileName) : path_(std::move(path)) {}
  std::string Name() const override { return path_; }
  bool Present() override { return RecordFilePresent(path_); }
  RecordRead Read() override { return ReadBirthRecord(path_); }

 private:
  std::string path_;
};

// The system calls the writers go through; tests replace them to act out a
// full disk or a failing device. Each returns as its system call does
// (-1 with errno set on failure).
struct WriteHooks {
  std::function<long(int fd, const void* data, std::size_t size)> write;
  std::function<int(int fd)> fsync;
};
WriteHooks SystemWriteHooks();

// What a write came to: error 0, or the old error number and a reason a
// person can read.
struct WriteResult {
  int error = 0;
  std::string reason;
};

// Puts `bytes` in the file at `path`, whole or not at all. Through a
// symbolic link the file it names is written. The bytes go to a temp file in
// that file's folder (named after it: "NAME.XXXXXX"), which is synced and
// renamed over it only when it is complete; the new file keeps the old one's
// owner, group and mode where the process may give them. On any failure, and
// when the program is ended by a signal meanwhile, the temp file is removed
// and the old file stays as it was. A path that exists and is not a regular
// file, or a file that may not be written, is refused (error 5) untouched.
WriteResult ReplaceFile(const std::string& path, std::string_view bytes, const WriteHooks& hooks = SystemWriteHooks());

// Removes the temp files that ReplaceFile left for `path` when a program was
// killed in the middle (a kill that no handler sees): files of its naming,
// regular, at most `max_size` bytes, and held by no writer that still runs.
// Other files are never touched.
void RemoveStaleTempFiles(const std::string& path, uint64_t max_size);

// Writes `text` (at most 35 bytes) as the one and only record, replacing the
// file only when the new one is safely on disk (ReplaceFile). Returns 0 or
// the error number.
int WriteBirthRecord(std::string_view text, const std::string& name = kRecordFileName);
int WriteBirthRecord(std::string_view text, const std::string& name, const WriteHooks& hooks);

// True when both paths name the same existing file (also through links).
bool SameFile(const std::string& a, const std::string& b);

// The current directory ("/home/user" style), and the file search: the bare
// name first, then the name in each directory of `dirs` (separated by ';').
// Gives the name under which a regular file was found, or "".
std::string GetDir();
std::string FSearch(std::string_view name, std::string_view dirs);

}  // namespace qv
