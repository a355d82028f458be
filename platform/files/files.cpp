#include "platform/files/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/record.h"
#include "platform/program/signals.h"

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

namespace {

// The temp file being written, for the signal handler that removes it.
char g_pending_temp[4096];
volatile std::sig_atomic_t g_have_pending_temp = 0;

void RemovePendingTemp() noexcept {
  if (g_have_pending_temp) {
    unlink(g_pending_temp);
    g_have_pending_temp = 0;
  }
}

void SetPendingTemp(const std::string& path) {
  g_have_pending_temp = 0;
  if (path.size() >= sizeof g_pending_temp) return;
  std::memcpy(g_pending_temp, path.c_str(), path.size() + 1);
  g_have_pending_temp = 1;
}

// The file a path names after following its symbolic links (a dangling
// link gives the path it points to, which the write then creates).
std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st{};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = readlink(path.c_str(), target.data(), target.size() - 1);
    if (n < 0) return path;
    std::string next(target.data(), static_cast<size_t>(n));
    if (next.empty()) return path;
    path = next.front() == '/' ? next : FolderOf(path) + "/" + next;
  }
  return path;  // a loop: the open fails with its own error
}

bool TempNameOf(const std::string& base, std::string_view name) {
  if (name.size() != base.size() + 7 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '.') return false;
  for (char c : name.substr(base.size() + 1)) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) return false;
  }
  return true;
}

std::string BaseName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

WriteResult Failure(int error, std::string reason) { return WriteResult{error, std::move(reason)}; }

WriteResult ErrnoFailure(int err) { return Failure(DosErrorFromErrno(err), std::strerror(err)); }

}  // namespace

WriteResult ReplaceFile(const std::string& given, std::string_view bytes, const WriteHooks& hooks) {
  InstallEndSignalHandlers();
  static const bool hook_added = (AddEndHook(RemovePendingTemp), true);
  (void)hook_added;

  const std::string path = FollowLinks(given);
  struct stat st{};
  bool existed = false;
  if (stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return Failure(5, "not a regular file");
    if (ReadOnlyFile(st)) return Failure(5, "the file is read-only");
    if (access(path.c_str(), W_OK) != 0) return ErrnoFailure(errno);
    existed = true;
  } else if (errno != ENOENT) {
    return ErrnoFailure(errno);
  } else if (const int err = LookupError(errno, path); err != 2) {
    return Failure(err, "no such folder");
  }

  std::string tmp = path + ".XXXXXX";
  std::vector<char> name(tmp.begin(), tmp.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    const int err = errno;
    // A folder that went away meanwhile is "path not found", as it was.
    return Failure(err == ENOENT ? LookupError(err, path) : DosErrorFromErrno(err), std::strerror(err));
  }
  tmp.assign(name.data());
  SetPendingTemp(tmp);
  // Held while it is written, so that a stale-file sweep leaves it alone.
  flock(fd, LOCK_EX);

  auto fail = [&](WriteResult result, bool open) {
    if (open) close(fd);
    unlink(tmp.c_str());
    g_have_pending_temp = 0;
    return result;
  };

  // The old file's mode, owner and group; a new file gets the usual mode.
  mode_t mode = 0;
  if (existed) {
    mode = st.st_mode & 07777;
    if (st.st_uid != geteuid() || st.st_gid != getegid()) {
      // Only root may give a file away; a group change may be allowed too.
      if (fchown(fd, st.st_uid, st.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
        // Keeps our own owner and group where neither is allowed.
      }
    }
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(fd, mode) != 0) return fail(ErrnoFailure(errno), true);

  std::size_t done = 0;
  while (done < bytes.size()) {
    errno = 0;
    const long n = hooks.write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(ErrnoFailure(errno), true);
    }
    if (n == 0) return fail(Failure(101, "the disk is full"), true);  // nothing more went to disk
    done += static_cast<std::size_t>(n);
  }
  if (hooks.fsync(fd) != 0) return fail(ErrnoFailure(errno), true);
  if (close(fd) != 0) return fail(ErrnoFailure(errno), false);
  if (rename(tmp.c_str(), path.c_str()) != 0) return fail(ErrnoFailure(errno), false);
  g_have_pending_temp = 0;

  // Make the rename itself durable; the file is in place either way.
  const int dir = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return {};
}

void RemoveStaleTempFiles(const std::string& given, uint64_t max_size) {
  const std::string path = FollowLinks(given);
  const std::string folder = FolderOf(path);
  const std::string base = BaseName(path);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!TempNameOf(base, name)) continue;
    const std::string candidate = folder + "/" + name;
    const int fd = open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) continue;
    struct stat st{};
    // A writer still at work holds its lock; a killed one holds none.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= max_size &&
        flock(fd, LOCK_EX | LOCK_NB) == 0) {
      unlink(candidate.c_str());
    }
    close(fd);
  }
  closedir(dir);
}

int WriteBirthRecord(std::string_view text, const std::string& name) {
  return WriteBirthRecord(text, name, SystemWriteHooks());
}

int WriteBirthRecord(std::string_view text, const std::string& name, const WriteHooks& hooks) {
  RemoveStaleTempFiles(name, kRecordSize);
  const RecordBytes bytes = RecordBytesFromText(text);
  return ReplaceFile(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), hooks).error;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa{}, sb{};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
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
