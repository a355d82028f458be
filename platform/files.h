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
#include "platform/record_source.h"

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

// Writes `text` (at most 35 bytes) as the one and only record, replacing the
// file only when the new one is safely on disk. Returns 0 or the error number.
int WriteBirthRecord(std::string_view text, const std::string& name = kRecordFileName);

// The system calls the writer goes through; tests replace them to act out a
// full disk or a failing device. Each returns as its system call does
// (-1 with errno set on failure).
struct WriteHooks {
  std::function<long(int fd, const void* data, std::size_t size)> write;
  std::function<int(int fd)> fsync;
};
WriteHooks SystemWriteHooks();
int WriteBirthRecord(std::string_view text, const std::string& name, const WriteHooks& hooks);

// Writes `bytes` as the whole file `name` the same way: a temporary file in
// the same folder, renamed over the old file only once it is safely on disk.
// An existing file keeps its permissions; a read-only one is not replaced
// (5). Returns 0 or the error number.
int WriteFileReplacing(const std::string& name, std::string_view bytes);
int WriteFileReplacing(const std::string& name, std::string_view bytes, const WriteHooks& hooks);

// The current directory ("/home/user" style), and the file search: the bare
// name first, then the name in each directory of `dirs` (separated by ';').
// Gives the name under which a regular file was found, or "".
std::string GetDir();
std::string FSearch(std::string_view name, std::string_view dirs);

}  // namespace qv
