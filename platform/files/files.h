// SPDX-License-Identifier: MIT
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
#include <vector>

#include "common/record.h"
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
// (-1 with errno set on failure). `made` is called right after the temp file
// is made (with its path), before anything else happens to it: tests end or
// race the writer there.
struct WriteHooks {
  std::function<long(int fd, const void* data, std::size_t size)> write;
  std::function<int(int fd)> fsync;
  std::function<void(const std::string& temp)> made;
};
WriteHooks SystemWriteHooks();

// What a write came to: error 0, or the old error number and a reason a
// person can read.
struct WriteResult {
  int error = 0;
  std::string reason;
};

// Who writes a file: the program's name goes into its temp files' names,
// and `max_size` is the most it ever writes there.
struct FileWriter {
  std::string_view program;
  uint64_t max_size = 0;
};
inline constexpr FileWriter kRecordWriter{"qvsetup", kRecordSize};

// Puts `bytes` in the file at `path`, whole or not at all.
//
// Through a symbolic link the file it names is written, where the kernel
// would follow the link for open() with fs.protected_symlinks set: a link
// in a sticky folder that everyone may write to (such as /tmp) is followed
// only when it is the writer's own or the folder owner's; another is
// refused (error 5, saying why).
//
// The bytes go to a temp file in that file's folder, ".NAME.PROGRAM-XXXXXX.tmp"
// (hidden; XXXXXX six random letters or digits), which is synced and renamed
// over it only when it is complete; the new file keeps the old one's owner,
// group and mode where the process may give them (only root may give a
// file away; other writers keep the group where they may). The temp file
// is locked from before anyone can see it until after the rename. On any
// failure, and when the program is ended by a signal meanwhile (SIGHUP,
// SIGINT, SIGQUIT, SIGTERM), the temp file is removed and the old file stays
// as it was. A path that exists and is not a regular file, or a file that
// may not be written, is refused (error 5) untouched.
//
// Before it writes, it removes the temp files that killed earlier writes of
// the same program left for the same file (a kill that no handler sees):
// only files named exactly so, regular, owned by this user, with no other
// link, at most `writer.max_size` bytes and locked by no writer. Nothing else
// is ever removed.
WriteResult ReplaceFile(const std::string& path, std::string_view bytes, const FileWriter& writer,
                        const WriteHooks& hooks = SystemWriteHooks());

// Writes `text` (at most 35 bytes) as the one and only record, replacing the
// file only when the new one is safely on disk (ReplaceFile, as qvsetup).
WriteResult WriteBirthRecord(std::string_view text, const std::string& name = kRecordFileName,
                             const WriteHooks& hooks = SystemWriteHooks());

// The first of `records` that an output file at `output` would overwrite:
// the same path however spelled, or the same file through a symbolic or a
// hard link. Empty when it names none of them.
std::string RecordNamedBy(const std::string& output, const std::vector<std::string>& records);

// The current directory ("/home/user" style), and the file search: the bare
// name first, then the name in each directory of `dirs` (separated by ';').
// Gives the name under which a regular file was found, or "".
std::string GetDir();
std::string FSearch(std::string_view name, std::string_view dirs);

}  // namespace qv
