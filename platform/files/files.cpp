// SPDX-License-Identifier: MIT
#include "platform/files/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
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
    {ENOENT, 2},  {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {ELOOP, 3},       {EMFILE, 4},   {ENFILE, 4},
    {EACCES, 5},  {EPERM, 5},   {EISDIR, 5},       {ETXTBSY, 5},     {EBUSY, 5},    {EEXIST, 5},
    {EBADF, 6},   {ENOMEM, 8},  {EXDEV, 17},       {ENOSPC, 101},    {EDQUOT, 101}, {EFBIG, 101},
    {EROFS, 150}, {ENXIO, 152}, {ENODEV, 152},     {ENOMEDIUM, 152}, {EIO, 162},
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
    const ssize_t n = pread(fd, static_cast<char*>(data) + done, size - done, pos + static_cast<off_t>(done));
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
// way is "path not found", as it was. So is a folder removed while it is
// the current one: it still answers stat(), but with no links left.
int LookupError(int err, const std::string& path) {
  if (err == ENOENT) {
    struct stat st {};
    if (stat(FolderOf(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_nlink == 0) return 3;
  }
  return DosErrorFromErrno(err);
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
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
  struct stat st {};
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
  hooks.write = [](int fd, const void* data, std::size_t size) { return static_cast<long>(::write(fd, data, size)); };
  hooks.fsync = [](int fd) { return ::fsync(fd); };
  hooks.made = [](const std::string&) {};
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

// Holds back the signals that end the program (their handler removes the
// temp file) while a temp file is made or renamed, so that the handler
// always knows whether one of ours exists: a signal that comes meanwhile
// is acted on when this ends.
class EndSignalsHeld {
 public:
  EndSignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~EndSignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  EndSignalsHeld(const EndSignalsHeld&) = delete;
  EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// A link that the kernel would not follow for open() with
// fs.protected_symlinks set (Debian's default): one in a sticky folder that
// everyone may write to (such as /tmp), belonging neither to the follower
// nor to the folder's owner. Anybody could have laid it there to make the
// follower write over a file of its own.
bool UnsafeLink(const std::string& link, const struct stat& link_st) {
  struct stat folder {};
  if (stat(FolderOf(link).c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
  return shared && link_st.st_uid != geteuid() && link_st.st_uid != folder.st_uid;
}

// The file a path names after following its symbolic links where the
// kernel would (a dangling link gives the path it points to, which the
// write then creates), or why a link is not followed.
struct Followed {
  std::string path;
  std::string refusal;
};

Followed FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {path, {}};
    if (UnsafeLink(path, st)) {
      return {path,
              "it is another user's link in a sticky folder that everyone may write to; such links are not "
              "followed"};
    }
    std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = readlink(path.c_str(), target.data(), target.size() - 1);
    if (n < 0) return {path, {}};
    std::string next(target.data(), static_cast<size_t>(n));
    if (next.empty()) return {path, {}};
    path = next.front() == '/' ? next : FolderOf(path) + "/" + next;
  }
  return {path, {}};  // a loop: the open fails with its own error
}

std::string BaseName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Temp files are named ".NAME.PROGRAM-XXXXXX.tmp": hidden, naming the file
// they will replace and the program that writes them, with six random
// letters or digits. Nobody names a file of theirs like that, and only the
// same program's next write for the same file removes one.
constexpr std::size_t kRandomLength = 6;
constexpr std::string_view kTempEnd = ".tmp";
constexpr std::string_view kRandomCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// What every temp name for `base` written by `program` starts with. A very
// long name is cut so that the temp name still fits a folder entry.
std::string TempPrefix(const std::string& base, std::string_view program) {
  const std::size_t fixed = 1 + 1 + program.size() + 1 + kRandomLength + kTempEnd.size();
  const std::size_t room = fixed < NAME_MAX ? NAME_MAX - fixed : 0;
  return "." + base.substr(0, room) + "." + std::string(program) + "-";
}

bool IsTempName(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + kRandomLength + kTempEnd.size()) return false;
  if (!name.starts_with(prefix) || !name.ends_with(kTempEnd)) return false;
  for (char c : name.substr(prefix.size(), kRandomLength)) {
    if (kRandomCharacters.find(c) == std::string_view::npos) return false;
  }
  return true;
}

std::string RandomPart() {
  unsigned char bytes[kRandomLength];
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // No random source: the clock, the process and a count still differ
    // from one try to the next; a name taken is tried again anyway.
    static uint64_t count = 0;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t x =
        static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(getpid()) << 32) ^ ++count * 0x9E3779B97F4A7C15u;
    for (unsigned char& b : bytes) {
      x ^= x >> 29;
      x *= 0xBF58476D1CE4E5B9u;
      b = static_cast<unsigned char>(x >> 56);
    }
  }
  std::string part;
  for (unsigned char b : bytes) part.push_back(kRandomCharacters[b % kRandomCharacters.size()]);
  return part;
}

// Removes what killed earlier writes of the same program left for the same
// file: only entries named exactly as its temp files are, regular files of
// this user with no other link, at most `max_size` bytes, that no writer
// holds. A writer locks its temp file before it can look stale and keeps
// the lock until after the rename; a killed one holds nothing.
void SweepStaleTempFiles(const std::string& folder, const std::string& prefix, uint64_t max_size) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const int dfd = dirfd(dir);
  auto ours = [&](const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_nlink == 1 &&
           static_cast<uint64_t>(st.st_size) <= max_size;
  };
  while (const dirent* entry = readdir(dir)) {
    if (!IsTempName(entry->d_name, prefix)) continue;
    struct stat seen {};
    if (fstatat(dfd, entry->d_name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !ours(seen)) continue;
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = openat(dfd, entry->d_name, O_RDONLY | kFlags);
    if (fd < 0 && errno == EACCES) fd = openat(dfd, entry->d_name, O_WRONLY | kFlags);
    if (fd < 0) continue;
    struct stat held {
    }, now{};
    // Taken only with the lock, and only while the name is still that file.
    if (fstat(fd, &held) == 0 && ours(held) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(dfd, entry->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == held.st_dev &&
        now.st_ino == held.st_ino) {
      unlinkat(dfd, entry->d_name, 0);
    }
    close(fd);
  }
  closedir(dir);
}

WriteResult Failure(int error, std::string reason) { return WriteResult{error, std::move(reason)}; }

WriteResult ErrnoFailure(int err) { return Failure(DosErrorFromErrno(err), std::strerror(err)); }

// How often a new temp name is tried when the one drawn is taken.
constexpr int kTempNameTries = 100;

}  // namespace

WriteResult ReplaceFile(const std::string& given, std::string_view bytes, const FileWriter& writer,
                        const WriteHooks& hooks) {
  InstallEndSignalHandlers();
  static const bool hook_added = (AddEndHook(RemovePendingTemp), true);
  (void)hook_added;

  const Followed followed = FollowLinks(given);
  if (!followed.refusal.empty()) return Failure(5, followed.refusal);
  const std::string& path = followed.path;
  struct stat st {};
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

  const std::string folder = FolderOf(path);
  const std::string prefix = TempPrefix(BaseName(path), writer.program);
  SweepStaleTempFiles(folder, prefix, writer.max_size);

  // The temp file: made with a new name, known to the signal handler from
  // the moment it exists, and locked before it is written.
  int fd = -1;
  std::string tmp;
  for (int tries = 0; fd < 0; ++tries) {
    if (tries == kTempNameTries) return Failure(5, "no free name for a temp file beside it");
    tmp = folder + "/" + prefix + RandomPart() + std::string(kTempEnd);
    int err = 0;
    {
      const EndSignalsHeld held;
      fd = open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
      err = errno;
      if (fd >= 0) {
        if (hooks.made) hooks.made(tmp);
        SetPendingTemp(tmp);
      }
    }
    if (fd < 0) {
      if (err == EEXIST) continue;
      // A folder that went away meanwhile is "path not found", as it was.
      return Failure(err == ENOENT ? LookupError(err, path) : DosErrorFromErrno(err), std::strerror(err));
    }
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    // A sweep that came between the open and the lock has removed it: the
    // file is no longer in the folder, and another name is drawn.
    struct stat made {};
    if (fstat(fd, &made) != 0 || made.st_nlink == 0) {
      {
        const EndSignalsHeld held;
        g_have_pending_temp = 0;
      }
      close(fd);
      fd = -1;
    }
  }

  // Removed while still locked, so that no sweep can take another file of
  // that name meanwhile.
  auto fail = [&](WriteResult result) {
    {
      const EndSignalsHeld held;
      unlink(tmp.c_str());
      g_have_pending_temp = 0;
    }
    close(fd);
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
  if (fchmod(fd, mode) != 0) return fail(ErrnoFailure(errno));

  std::size_t done = 0;
  while (done < bytes.size()) {
    errno = 0;
    const long n = hooks.write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(ErrnoFailure(errno));
    }
    if (n == 0) return fail(Failure(101, "the disk is full"));  // nothing more went to disk
    done += static_cast<std::size_t>(n);
  }
  if (hooks.fsync(fd) != 0) return fail(ErrnoFailure(errno));
  {
    const EndSignalsHeld held;
    if (rename(tmp.c_str(), path.c_str()) != 0) {
      const int err = errno;
      unlink(tmp.c_str());
      g_have_pending_temp = 0;
      close(fd);
      return ErrnoFailure(err);
    }
    g_have_pending_temp = 0;
  }
  close(fd);  // the lock ends only now, after the rename

  // Make the rename itself durable; the file is in place either way.
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return {};
}

WriteResult WriteBirthRecord(std::string_view text, const std::string& name, const WriteHooks& hooks) {
  const RecordBytes bytes = RecordBytesFromText(text);
  return ReplaceFile(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), kRecordWriter,
                     hooks);
}

std::string RecordNamedBy(const std::string& output, const std::vector<std::string>& records) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path spelled = fs::absolute(output, error).lexically_normal();
  const bool have_spelled = !error;
  struct stat out {};
  const bool exists = stat(output.c_str(), &out) == 0;
  for (const std::string& record : records) {
    struct stat st {};
    if (exists && stat(record.c_str(), &st) == 0 && st.st_dev == out.st_dev && st.st_ino == out.st_ino) return record;
    if (have_spelled && fs::absolute(record, error).lexically_normal() == spelled && !error) return record;
  }
  return {};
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
