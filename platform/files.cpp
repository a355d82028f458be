#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "common/record.h"

namespace qv {
namespace {

// Linux errno values and the error numbers the program reports for them.
// The numbers are the old DOS ones, so scripts and users see the same codes
// as before:
//   2   file not found              ENOENT
//   3   path not found              ENOTDIR, ENAMETOOLONG, ELOOP
//   4   too many open files         EMFILE, ENFILE
//   5   access denied               EACCES, EPERM, EISDIR, ETXTBSY, EBUSY, EEXIST
//   6   invalid file handle         EBADF
//   8   not enough memory           ENOMEM
//   17  not the same device         EXDEV
//   101 disk write error            ENOSPC, EDQUOT, EFBIG
//   150 disk is write-protected     EROFS             (critical error 0)
//   152 drive not ready             ENXIO, ENODEV, ENOMEDIUM (critical error 2)
//   162 hardware failure            EIO and anything else (critical error 12)
// 100 (disk read error) is not an errno: it is a record cut short.
struct ErrnoRow {
  int err;
  int dos;
};
constexpr ErrnoRow kErrnoTable[] = {
    {ENOENT, 2},     {ENOTDIR, 3},      {ENAMETOOLONG, 3}, {ELOOP, 3},   {EMFILE, 4},
    {ENFILE, 4},     {EACCES, 5},       {EPERM, 5},        {EISDIR, 5},  {ETXTBSY, 5},
    {EBUSY, 5},      {EEXIST, 5},       {EBADF, 6},        {ENOMEM, 8},  {EXDEV, 17},
    {ENOSPC, 101},   {EDQUOT, 101},     {EFBIG, 101},      {EROFS, 150}, {ENXIO, 152},
    {ENODEV, 152},   {ENOMEDIUM, 152},  {EIO, 162},
};
constexpr int kDefaultError = 162;

// Fixed code locations of the record file calls, for the error report.
constexpr uint16_t kSegment = 0x0001;
constexpr uint16_t kOffsetOpen = 0x0041;
constexpr uint16_t kOffsetRead = 0x0077;
constexpr uint16_t kOffsetClose = 0x00A3;

// A regular file without any write permission bit counts as read-only for
// every user, root included.
bool ReadOnlyFile(const struct stat& st) { return S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0; }

RecordRead ReadFailure(int error, uint16_t offset) {
  RecordRead r;
  r.error = error;
  r.segment = kSegment;
  r.offset = offset;
  return r;
}

// Reads exactly `size` bytes at `pos` unless the file ends first; gives the
// count read, or -1 with errno set.
long ReadFully(int fd, void* data, std::size_t size, off_t pos) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fd, static_cast<char*>(data) + done, size - done,
                            pos + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The error number for a failed look-up of `path`: a missing folder on the
// way is "path not found", as it was.
int LookupError(int err, const std::string& path) {
  if (err == ENOENT) {
    struct stat st{};
    if (stat(FolderOf(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 3;
  }
  return DosErrorFromErrno(err);
}

bool IsRegularFile(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

int DosErrorFromErrno(int err) {
  for (const ErrnoRow& row : kErrnoTable) {
    if (row.err == err) return row.dos;
  }
  return kDefaultError;
}

bool RecordFilePresent(const std::string& name) { return IsRegularFile(name); }

namespace {

// The record file's bytes, for the one parser of the record rule.
class FileBytes : public RecordBytesSource {
 public:
  FileBytes(int fd, uint64_t size) : fd_(fd), size_(size) {}
  uint64_t Size() const override { return size_; }
  int ReadAt(uint64_t pos, uint8_t* data, std::size_t size, std::size_t& got) override {
    const long n = ReadFully(fd_, data, size, static_cast<off_t>(pos));
    got = n > 0 ? static_cast<std::size_t>(n) : 0;
    return n < 0 ? DosErrorFromErrno(errno) : 0;
  }

 private:
  int fd_;
  uint64_t size_;
};

}  // namespace

RecordRead ReadBirthRecord(const std::string& name) {
  struct stat st{};
  if (stat(name.c_str(), &st) != 0) return ReadFailure(LookupError(errno, name), kOffsetOpen);
  if (ReadOnlyFile(st)) return ReadFailure(5, kOffsetOpen);
  // Opened for reading and writing, as the old program did: a file that
  // cannot be written fails here. O_NONBLOCK keeps a fifo from hanging us.
  const int fd = open(name.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return ReadFailure(DosErrorFromErrno(errno), kOffsetOpen);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return ReadFailure(5, kOffsetOpen);
  }
  FileBytes bytes(fd, static_cast<uint64_t>(st.st_size));
  const RecordImage image = ReadLastRecord(bytes);
  if (image.error != 0) {
    close(fd);
    return ReadFailure(image.error, kOffsetRead);
  }
  if (close(fd) != 0) return ReadFailure(DosErrorFromErrno(errno), kOffsetClose);
  RecordRead result;
  result.text = image.text;
  return result;
}

WriteHooks SystemWriteHooks() {
  WriteHooks hooks;
  hooks.write = [](int fd, const void* data, std::size_t size) {
    return static_cast<long>(::write(fd, data, size));
  };
  hooks.fsync = [](int fd) { return ::fsync(fd); };
  return hooks;
}

int WriteBirthRecord(std::string_view text, const std::string& name) {
  return WriteBirthRecord(text, name, SystemWriteHooks());
}

// The new record goes to a temporary file beside the old one and replaces
// it only once it is on disk, so a full disk or a failing device never
// costs the old record.
int WriteBirthRecord(std::string_view text, const std::string& name, const WriteHooks& hooks) {
  const RecordBytes bytes = RecordBytesFromText(text);
  return WriteFileReplacing(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), hooks);
}

int WriteFileReplacing(const std::string& name, std::string_view bytes) {
  return WriteFileReplacing(name, bytes, SystemWriteHooks());
}

int WriteFileReplacing(const std::string& name, std::string_view bytes, const WriteHooks& hooks) {
  struct stat st{};
  mode_t mode = 0;
  if (stat(name.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) || ReadOnlyFile(st)) return 5;
    if (access(name.c_str(), W_OK) != 0) return DosErrorFromErrno(errno);
    mode = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    return DosErrorFromErrno(errno);
  } else if (const int err = LookupError(errno, name); err != 2) {
    return err;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }

  std::string tmp = name + ".XXXXXX";
  std::vector<char> path(tmp.begin(), tmp.end());
  path.push_back('\0');
  const int fd = mkstemp(path.data());
  if (fd < 0) return DosErrorFromErrno(errno);
  tmp.assign(path.data());

  auto fail = [&](int error, bool open) {
    if (open) close(fd);
    unlink(tmp.c_str());
    return error;
  };

  if (fchmod(fd, mode) != 0) return fail(DosErrorFromErrno(errno), true);
  std::size_t done = 0;
  while (done < bytes.size()) {
    errno = 0;
    const long n = hooks.write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(DosErrorFromErrno(errno), true);
    }
    if (n == 0) return fail(101, true);  // nothing more went to disk
    done += static_cast<std::size_t>(n);
  }
  if (hooks.fsync(fd) != 0) return fail(DosErrorFromErrno(errno), true);
  if (close(fd) != 0) return fail(DosErrorFromErrno(errno), false);
  if (rename(tmp.c_str(), name.c_str()) != 0) return fail(DosErrorFromErrno(errno), false);

  // Make the rename itself durable; the file is in place either way.
  const int dir = open(FolderOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return 0;
}

std::string GetDir() {
  std::vector<char> buf(256);
  while (getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return std::string();
    buf.resize(buf.size() * 2);
  }
  return std::string(buf.data());
}

std::string FSearch(std::string_view name, std::string_view dirs) {
  const std::string bare(name);
  if (bare.empty()) return std::string();
  if (IsRegularFile(bare)) return bare;
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(';', start);
    if (end == std::string_view::npos) end = dirs.size();
    std::string dir(dirs.substr(start, end - start));
    if (!dir.empty()) {
      if (dir.back() != '/') dir.push_back('/');
      const std::string candidate = dir + bare;
      if (IsRegularFile(candidate)) return candidate;
    }
    start = end + 1;
  }
  return std::string();
}

}  // namespace qv
