// SPDX-License-Identifier: MIT
#include "platform/files/files.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <ostream>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/record.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A writer of any file, as the tests' own program.
constexpr FileWriter kAnyWriter{"qvtest", 1 << 20};

using test::Slurp;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override { path_ = (dir_ / kRecordFileName).string(); }
  void Put(const std::string& bytes, const std::string& path = "") const {
    std::ofstream(path.empty() ? path_ : path, std::ios::binary) << bytes;
  }
  std::string Get() const { return Slurp(path_); }
  // Files in the folder besides the record file (left-over temporaries).
  int Others() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir_)) n += e.path().filename() != kRecordFileName;
    return n;
  }
  test::ScratchDir scratch_{"qvfiles"};
  const fs::path& dir_ = scratch_.path();
  std::string path_;
};

TEST_F(FilesTest, ReadsTheRecordFromTheFile) {
  struct Case {
    std::string image;
    int error;
    std::string text;
  };
  // The parser's own rules (which record, what length) are the record
  // tests'; here, that the file's bytes reach it and its error comes back
  // with where it happened.
  const Case cases[] = {
      {"", 0, ""},
      {RecordFileImage("05051960xSample Name"), 0, "05051960xSample Name"},
      {RecordFileImage("01011901xOne") + "abcd", 100, ""},
  };
  for (const Case& c : cases) {
    Put(c.image);
    const RecordRead r = ReadBirthRecord(path_);
    EXPECT_EQ(r.error, c.error) << c.image.size();
    EXPECT_EQ(r.text, c.text) << c.image.size();
    if (c.error != 0) {
      EXPECT_EQ(RuntimeErrorReport(r.error, r.segment, r.offset).substr(0, 21), "Runtime error 100 at ");
    }
  }
}

TEST_F(FilesTest, ReadFailuresGiveTheOldErrorNumbers) {
  EXPECT_EQ(ReadBirthRecord(path_).error, 2);  // vanished
  EXPECT_EQ(ReadBirthRecord((dir_ / "no" / kRecordFileName).string()).error, 3);
  fs::create_directory(path_);
  EXPECT_EQ(ReadBirthRecord(path_).error, 5);  // a folder of that name
  fs::remove(path_);
  Put(RecordFileImage("05051960xSample Name"));
  chmod(path_.c_str(), 0444);  // read-only, for every user
  EXPECT_EQ(ReadBirthRecord(path_).error, 5);
}

TEST_F(FilesTest, PresenceCountsOnlyFiles) {
  EXPECT_FALSE(RecordFilePresent(path_));
  fs::create_directory(path_);
  EXPECT_FALSE(RecordFilePresent(path_));
  fs::remove(path_);
  Put("");
  chmod(path_.c_str(), 0444);
  EXPECT_TRUE(RecordFilePresent(path_));
}

TEST_F(FilesTest, WritesOneRecordAndReplacesTheOld) {
  ASSERT_EQ(WriteBirthRecord("05051960xSample Name", path_).error, 0);
  EXPECT_EQ(Get(), RecordFileImage("05051960xSample Name"));
  chmod(path_.c_str(), 0640);
  ASSERT_EQ(WriteBirthRecord("12311999xOther", path_).error, 0);
  EXPECT_EQ(Get(), RecordFileImage("12311999xOther"));
  EXPECT_EQ(ReadBirthRecord(path_).text, "12311999xOther");
  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the old file's permissions stay
  EXPECT_EQ(Others(), 0);
}

TEST_F(FilesTest, RefusedWritesLeaveTheOldRecord) {
  const std::string old = RecordFileImage("05051960xSample Name");
  Put(old);
  chmod(path_.c_str(), 0444);
  EXPECT_EQ(WriteBirthRecord("12311999xOther", path_).error, 5);
  EXPECT_EQ(Get(), old);
  EXPECT_EQ(Others(), 0);
  fs::remove(path_);
  fs::create_directory(path_);
  EXPECT_EQ(WriteBirthRecord("12311999xOther", path_).error, 5);
  EXPECT_EQ(WriteBirthRecord("12311999xOther", (dir_ / "no" / kRecordFileName).string()).error, 3);
  fs::remove(path_);
  ASSERT_EQ(mkfifo(path_.c_str(), 0644), 0);
  const WriteResult fifo = ReplaceFile(path_, "x", kRecordWriter);
  EXPECT_EQ(fifo.error, 5);
  EXPECT_EQ(fifo.reason, "not a regular file");
  EXPECT_TRUE(fs::is_fifo(path_)) << "left as it was";
  EXPECT_EQ(Others(), 0);
}

TEST_F(FilesTest, TheRecordKeepsItsIdentityWhenReplaced) {
  const fs::path real = dir_ / "people" / "anna.cfg";
  fs::create_directory(dir_ / "people");
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"a symbolic link to the record", [&] { std::ofstream(real) << RecordFileImage("01011950xOld"); }},
      {"a link to a record not yet made", [&] { fs::remove(real); }},
  };
  for (const Case& c : cases) {
    fs::remove(path_);
    c.make();
    fs::create_symlink(real, path_);
    ASSERT_EQ(WriteBirthRecord("05051960xSample Name", path_).error, 0) << c.what;
    EXPECT_TRUE(fs::is_symlink(path_)) << c.what << ": the link stays a link";
    EXPECT_EQ(Get(), RecordFileImage("05051960xSample Name")) << c.what;
    int temps = 0;
    for (const auto& e : fs::directory_iterator(dir_ / "people")) temps += e.path() != real;
    EXPECT_EQ(temps, 0) << c.what;
  }
  // Run by root in somebody's folder, the record stays that person's.
  if (geteuid() == 0) {
    fs::remove(path_);
    Put(RecordFileImage("01011950xOld"));
    ASSERT_EQ(chown(path_.c_str(), 4321, 4322), 0);
    chmod(path_.c_str(), 0600);
    ASSERT_EQ(WriteBirthRecord("05051960xSample Name", path_).error, 0);
    struct stat st {};
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
}

// Before it writes, a write sweeps away what killed earlier writes of the
// same program left for the same file, and nothing else: not a person's
// copies beside it, not another program's or another user's files, not a
// writer's file that is still being written, not what merely looks alike.
TEST_F(FilesTest, TheSweepTakesOnlyItsOwnLeftovers) {
  const bool root = geteuid() == 0;
  enum class Kind { kFile, kLocked, kHeldOpen, kHardLinked, kOtherUser, kSymlink, kFifo, kFolder };
  struct Case {
    const char* name;
    Kind kind;
    std::size_t size;
    const char* swept_by;  // the file whose write removes it; null: none
  };
  const std::string record = kRecordFileName;
  const Case cases[] = {
      {".QV_CYC.CFG.qvsetup-aB3xY9.tmp", Kind::kFile, 36, kRecordFileName},  // a killed qvsetup's
      {".QV_CYC.CFG.qvsetup-QQQQQQ.tmp", Kind::kFile, 0, kRecordFileName},   // killed before it wrote
      {".notes.txt.qvsetup-x1Y2z3.tmp", Kind::kFile, 36, "notes.txt"},       // left for another file
      {".QV_CYC.CFG.qvsetup-busy01.tmp", Kind::kLocked, 36, nullptr},        // a writer still at work
      {".QV_CYC.CFG.qvsetup-big123.tmp", Kind::kFile, 37, nullptr},          // more than a record
      {".QV_CYC.CFG.qvsetup-hard01.tmp", Kind::kHardLinked, 36, nullptr},
      {".QV_CYC.CFG.qvsetup-link01.tmp", Kind::kSymlink, 0, nullptr},
      {".QV_CYC.CFG.qvsetup-fifo01.tmp", Kind::kFifo, 0, nullptr},
      {".QV_CYC.CFG.qvsetup-dir001.tmp", Kind::kFolder, 0, nullptr},
      {".QV_CYC.CFG.qvsetup-other1.tmp", Kind::kOtherUser, 36, nullptr},  // another user's
      {".QV_CYC.CFG.qvchart-aB3xY9.tmp", Kind::kFile, 36, nullptr},       // another program's
      {".QV_CYC.CFG.qvsetup-aB3xY.tmp", Kind::kFile, 36, nullptr},        // not quite the form
      {".QV_CYC.CFG.qvsetup-aB3-Y9.tmp", Kind::kFile, 36, nullptr},
      {".QV_CYC.CFG.qvsetup-aB3xY9.tmp~", Kind::kFile, 36, nullptr},
      {"QV_CYC.CFG.qvsetup-aB3xY9.tmp", Kind::kFile, 36, nullptr},
      {"QV_CYC.CFG.backup", Kind::kFile, 36, nullptr},  // a person's copies
      {"QV_CYC.CFG.2024v1", Kind::kFile, 36, nullptr},
      {"QV_CYC.CFG.NOTES1", Kind::kFile, 9, nullptr},
      {"QV_CYC.CFG.aB3xY9", Kind::kFile, 36, nullptr},  // the old temp naming
      {"QV_CYC.CFG.held01", Kind::kHeldOpen, 36, nullptr},
      {"QV_CYC.CFG.mine01", Kind::kOtherUser, 36, nullptr},
      {"notes.txt.draft1", Kind::kFile, 9, nullptr},
      {"notes.txt.v2abcd", Kind::kFile, 9, nullptr},
  };
  std::vector<int> held;
  std::set<std::string> planted;
  Put("a person's own file", (dir_ / "elsewhere.keep").string());
  for (const Case& c : cases) {
    if (c.kind == Kind::kOtherUser && !root) continue;  // only root can give a file away
    const fs::path p = dir_ / c.name;
    planted.insert(c.name);
    switch (c.kind) {
      case Kind::kSymlink: fs::create_symlink(dir_ / "elsewhere.keep", p); continue;
      case Kind::kFifo: ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); continue;
      case Kind::kFolder: fs::create_directory(p); continue;
      default: break;
    }
    Put(RecordFileImage("01011950xOld").substr(0, std::min<std::size_t>(c.size, 36)) +
            std::string(c.size > 36 ? c.size - 36 : 0, 'x'),
        p.string());
    chmod(p.c_str(), 0600);
    if (c.kind == Kind::kOtherUser) {
      ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
    }
    if (c.kind == Kind::kHardLinked) {
      fs::create_hard_link(p, dir_ / (std::string(c.name) + ".link"));
      planted.insert(std::string(c.name) + ".link");
    }
    if (c.kind == Kind::kLocked || c.kind == Kind::kHeldOpen) {
      held.push_back(open(p.c_str(), O_RDONLY | O_CLOEXEC));
      if (c.kind == Kind::kLocked) {
        ASSERT_EQ(flock(held.back(), LOCK_EX), 0);
      }
    }
  }
  auto left = [&] {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  };
  std::set<std::string> expected = planted;
  expected.insert({"elsewhere.keep", record});
  for (const std::string& target : {record, std::string("notes.txt")}) {
    ASSERT_EQ(WriteBirthRecord("05051960xSample Name", (dir_ / target).string()).error, 0) << target;
    expected.insert(target);
    for (const Case& c : cases) {
      if (c.swept_by != nullptr && target == c.swept_by) expected.erase(c.name);
    }
    EXPECT_EQ(left(), expected) << "after writing " << target;
  }
  for (int fd : held) close(fd);
  EXPECT_EQ(Slurp(dir_ / "elsewhere.keep"), "a person's own file");
}

// Through a link the file it names is written and only its folder is swept,
// for that file's name.
TEST_F(FilesTest, ThroughALinkTheTargetsFolderIsSweptForTheTargetsName) {
  fs::create_directory(dir_ / "people");
  const fs::path real = dir_ / "people" / "real.cfg";
  Put(RecordFileImage("01011950xOld"), real.string());
  Put(RecordFileImage("01011950xOld"), (dir_ / "people" / "real.cfg.keepme").string());
  Put(RecordFileImage("01011950xOld"), (dir_ / "people" / ".real.cfg.qvsetup-k1ll3d.tmp").string());
  Put(RecordFileImage("01011950xOld"), (dir_ / ".QV_CYC.CFG.qvsetup-k1ll3d.tmp").string());
  fs::create_symlink(real, path_);
  ASSERT_EQ(WriteBirthRecord("05051960xSample Name", path_).error, 0);
  EXPECT_EQ(Slurp(real), RecordFileImage("05051960xSample Name"));
  std::set<std::string> people;
  for (const auto& e : fs::directory_iterator(dir_ / "people")) people.insert(e.path().filename().string());
  EXPECT_EQ(people, (std::set<std::string>{"real.cfg", "real.cfg.keepme"}));
  EXPECT_TRUE(fs::exists(dir_ / ".QV_CYC.CFG.qvsetup-k1ll3d.tmp")) << "the link's own name is not the file written";
}

// Links are followed only where the kernel follows them for open() with
// fs.protected_symlinks set: in a sticky folder that everyone may write to,
// a link of another user's that is not the folder owner's is refused, and
// the file it names, and its folder, are left alone.
TEST_F(FilesTest, LinksAreFollowedOnlyWhereTheKernelWould) {
  const uid_t me = geteuid();
  constexpr uid_t kOther = 65534;
  struct Case {
    const char* what;
    mode_t folder_mode;
    uid_t folder_owner;
    uid_t link_owner;
    bool followed;
  };
  const Case cases[] = {
      {"my link in a shared sticky folder", 01777, me, me, true},
      {"another's link in my shared sticky folder", 01777, me, kOther, false},
      {"the folder owner's link", 01777, kOther, kOther, true},
      {"my link in another's shared sticky folder", 01777, kOther, me, true},
      {"another's link, folder not sticky", 0777, me, kOther, true},
      {"another's link, sticky folder not writable by all", 01775, me, kOther, true},
  };
  const fs::path victim = dir_ / "victim" / "secret.conf";
  const fs::path leftover = dir_ / "victim" / ".secret.conf.qvsetup-k1ll3d.tmp";
  fs::create_directory(dir_ / "victim");
  for (const Case& c : cases) {
    if ((c.folder_owner != me || c.link_owner != me) && me != 0) continue;  // only root gives files away
    Put("secret", victim.string());
    chmod(victim.c_str(), 0600);
    Put(RecordFileImage("01011950xOld"), leftover.string());
    const fs::path shared = dir_ / "shared";
    fs::remove_all(shared);
    fs::create_directory(shared);
    const fs::path link = shared / kRecordFileName;
    fs::create_symlink(victim, link);
    ASSERT_EQ(lchown(link.c_str(), c.link_owner, c.link_owner), 0) << c.what;
    ASSERT_EQ(chown(shared.c_str(), c.folder_owner, c.folder_owner), 0) << c.what;
    ASSERT_EQ(chmod(shared.c_str(), c.folder_mode), 0) << c.what;
    const WriteResult r = WriteBirthRecord("05051960xSample Name", link.string());
    if (c.followed) {
      EXPECT_EQ(r.error, 0) << c.what << ": " << r.reason;
      EXPECT_EQ(Slurp(victim), RecordFileImage("05051960xSample Name")) << c.what;
      EXPECT_FALSE(fs::exists(leftover)) << c.what;
    } else {
      EXPECT_EQ(r.error, 5) << c.what;
      EXPECT_NE(r.reason.find("such links are not followed"), std::string::npos) << r.reason;
      EXPECT_EQ(Slurp(victim), "secret") << c.what;
      EXPECT_TRUE(fs::exists(leftover)) << c.what << ": no sweep where nothing may be written";
    }
    EXPECT_TRUE(fs::is_symlink(link)) << c.what;
  }
}

// Writers at once, each sweeping before it writes: none loses its temp
// file to another's sweep, and the record is always whole.
TEST_F(FilesTest, ManyWritersAtOnceAllSucceed) {
  constexpr int kWriters = 6, kRounds = 25;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t child = fork();
    if (child == 0) {
      close(go[1]);
      char c = 0;
      if (read(go[0], &c, 1) != 0) _exit(100);  // all start when the pipe closes
      int failures = 0;
      for (int r = 0; r < kRounds; ++r) {
        failures += WriteBirthRecord("0505196" + std::to_string(w) + "xWriter " + std::to_string(w), path_).error != 0;
      }
      _exit(failures);
    }
    children.push_back(child);
  }
  close(go[0]);
  close(go[1]);
  for (const pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "failed writes: " << WEXITSTATUS(status);
  }
  EXPECT_EQ(ReadBirthRecord(path_).text.substr(9, 7), "Writer ");
  EXPECT_EQ(Others(), 0);
}

// A second writer that comes at the worst moments of the first: right after
// its temp file is made (before it is locked), and between its write and
// its rename. Its sweep takes nothing the first still needs; both succeed,
// and the one that renames last wins.
TEST_F(FilesTest, AWriterThatComesMidWayTakesNothingFromTheFirst) {
  for (const std::string moment : {"made", "written"}) {
    Put(RecordFileImage("01011950xOld"));
    int second_status = -1;
    bool came = false;
    auto second = [&] {
      if (came) return;
      came = true;
      const pid_t child = fork();
      if (child == 0) _exit(WriteBirthRecord("02021902xSecond", path_).error);
      waitpid(child, &second_status, 0);
    };
    WriteHooks hooks = SystemWriteHooks();
    if (moment == "made") {
      hooks.made = [&](const std::string&) { second(); };
    } else {
      hooks.fsync = [&](int fd) {
        second();
        return ::fsync(fd);
      };
    }
    const WriteResult first = WriteBirthRecord("05051960xSample Name", path_, hooks);
    EXPECT_EQ(first.error, 0) << moment << ": " << first.reason;
    EXPECT_TRUE(WIFEXITED(second_status) && WEXITSTATUS(second_status) == 0) << moment;
    EXPECT_EQ(Get(), RecordFileImage("05051960xSample Name")) << moment;
    EXPECT_EQ(Others(), 0) << moment;
  }
}

// A writer ended by a signal right after its temp file is made, or between
// the write and the rename: the old record stays, the handler removes the
// temp file, and what a kill that no handler sees leaves, the next write
// sweeps away.
TEST_F(FilesTest, AWriterEndedMidWayLeavesTheOldRecordAndNoLitter) {
  const std::string old = RecordFileImage("01011950xOld");
  ASSERT_EQ(WriteBirthRecord("01011950xOld", path_).error, 0);  // the handlers are in place
  struct sigaction interrupt {};
  sigaction(SIGINT, nullptr, &interrupt);
  const bool int_handled = interrupt.sa_handler != SIG_IGN;  // not where the test runs ignoring it
  for (const std::string moment : {"made", "written"}) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGKILL}) {
      if (sig == SIGINT && !int_handled) continue;
      Put(old);
      const pid_t child = fork();
      if (child == 0) {
        WriteHooks hooks = SystemWriteHooks();
        if (moment == "made") {
          hooks.made = [sig](const std::string&) { raise(sig); };
        } else {
          hooks.fsync = [sig](int) {
            raise(sig);
            return 0;
          };
        }
        WriteBirthRecord("05051960xSample Name", path_, hooks);
        _exit(0);
      }
      int status = 0;
      waitpid(child, &status, 0);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << moment << " " << sig;
      EXPECT_EQ(Get(), old) << moment << " " << sig;
      EXPECT_EQ(Others(), sig == SIGKILL ? 1 : 0) << moment << " " << sig;
      ASSERT_EQ(WriteBirthRecord("05051960xSample Name", path_).error, 0);
      EXPECT_EQ(Others(), 0) << moment << " " << sig << ": the next write swept what the killed one left";
    }
  }
}

// A folder removed while it is the current one is "path not found" (3),
// for the write and for the read, as a missing folder always was.
TEST_F(FilesTest, ACurrentFolderRemovedMeanwhileIsPathNotFound) {
  const fs::path old = fs::current_path();
  fs::create_directory(dir_ / "gone");
  fs::current_path(dir_ / "gone");
  fs::remove(dir_ / "gone");
  EXPECT_EQ(WriteBirthRecord("05051960xSample Name").error, 3);
  EXPECT_EQ(ReadBirthRecord().error, 3);
  fs::current_path(old);
}

// The outputs of qvchart may not name a record it reads, by any spelling
// of its path or through a symbolic or hard link.
TEST_F(FilesTest, AnOutputNamesARecordByAnyPathOrLink) {
  fs::create_directory(dir_ / "people");
  const std::string anna = (dir_ / "people" / "anna.cfg").string();
  Put(RecordFileImage("05051960xSample Name"));
  Put(RecordFileImage("03141971xAnna Example"), anna);
  fs::create_symlink(path_, dir_ / "link.png");
  fs::create_symlink(dir_ / "link.png", dir_ / "chain.png");
  fs::create_hard_link(anna, dir_ / "hard.ics");
  Put("other", (dir_ / "other.png").string());
  const std::vector<std::string> records{path_, anna};
  struct Case {
    fs::path output;
    std::string record;
  };
  const Case cases[] = {
      {path_, path_},
      {dir_ / "." / kRecordFileName, path_},
      {dir_ / "people" / ".." / kRecordFileName, path_},
      {dir_ / "link.png", path_},
      {dir_ / "chain.png", path_},
      {dir_ / "hard.ics", anna},
      {anna, anna},
      {dir_ / "other.png", ""},
      {dir_ / "new.png", ""},
      {dir_ / "people", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(RecordNamedBy(c.output.string(), records), c.record) << c.output;
  // A record not there yet is still named by its path.
  const fs::path old = fs::current_path();
  fs::current_path(dir_);
  EXPECT_EQ(RecordNamedBy("./missing.cfg", {"QV_CYC.CFG", "missing.cfg"}), "missing.cfg");
  EXPECT_EQ(RecordNamedBy("people/../QV_CYC.CFG", {"QV_CYC.CFG"}), "QV_CYC.CFG");
  fs::current_path(old);
}

TEST_F(FilesTest, AnyFileIsWrittenWholeAndReplacedTheSameWay) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + "\r\n";
  Put("old");
  chmod(path_.c_str(), 0604);
  ASSERT_EQ(ReplaceFile(path_, text, kAnyWriter).error, 0);
  EXPECT_EQ(Get(), text);
  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0604u);
  EXPECT_EQ(Others(), 0);
  chmod(path_.c_str(), 0444);
  EXPECT_EQ(ReplaceFile(path_, "new", kAnyWriter).error, 5);
  EXPECT_EQ(Get(), text);
  EXPECT_EQ(Others(), 0);
}

struct WriteFault {
  const char* what;
  long result;  // what the faulty call returns
  int err;
  bool in_fsync;
  int expected;
};

void PrintTo(const WriteFault& f, std::ostream* os) { *os << f.what; }

class WriteFaults : public FilesTest, public ::testing::WithParamInterface<WriteFault> {};

TEST_P(WriteFaults, OldRecordSurvivesAndNoTemporaryIsLeft) {
  const WriteFault& f = GetParam();
  const std::string old = RecordFileImage("05051960xSample Name");
  Put(old);
  WriteHooks hooks = SystemWriteHooks();
  if (f.in_fsync) {
    hooks.fsync = [&f](int) {
      errno = f.err;
      return static_cast<int>(f.result);
    };
  } else {
    // Half the record goes to disk, then the fault.
    bool first = true;
    hooks.write = [&f, first](int fd, const void* data, std::size_t size) mutable -> long {
      if (first) {
        first = false;
        return static_cast<long>(::write(fd, data, size / 2));
      }
      errno = f.err;
      return f.result;
    };
  }
  EXPECT_EQ(WriteBirthRecord("12311999xOther", path_, hooks).error, f.expected) << f.what;
  EXPECT_EQ(Get(), old) << f.what;
  EXPECT_EQ(Others(), 0) << f.what;
}

INSTANTIATE_TEST_SUITE_P(Faults, WriteFaults,
                         ::testing::Values(WriteFault{"disk full", -1, ENOSPC, false, 101},
                                           WriteFault{"short write", 0, 0, false, 101},
                                           WriteFault{"quota", -1, EDQUOT, false, 101},
                                           WriteFault{"device error", -1, EIO, false, 162},
                                           WriteFault{"flush fails", -1, EIO, true, 162},
                                           WriteFault{"flush finds disk full", -1, ENOSPC, true, 101}));

TEST(Files, ErrnoTable) {
  struct Case {
    int err, dos;
  };
  for (const Case c :
       {Case{ENOENT, 2}, Case{ENOTDIR, 3}, Case{EMFILE, 4}, Case{EACCES, 5}, Case{EPERM, 5}, Case{EISDIR, 5},
        Case{ENOSPC, 101}, Case{EROFS, 150}, Case{ENXIO, 152}, Case{EIO, 162}, Case{EOVERFLOW, 162}}) {
    EXPECT_EQ(DosErrorFromErrno(c.err), c.dos) << c.err;
  }
}

TEST(Files, RuntimeErrorReportFormat) {
  EXPECT_EQ(RuntimeErrorReport(5, 0x0001, 0x00A3), "Runtime error 005 at 0001:00A3.");
  EXPECT_EQ(RuntimeErrorReport(100, 0xBEEF, 0x1), "Runtime error 100 at BEEF:0001.");
  EXPECT_EQ(RuntimeErrorReport(162, 0, 0xFFFF), "Runtime error 162 at 0000:FFFF.");
}

TEST_F(FilesTest, DirectoryServices) {
  const fs::path old = fs::current_path();
  fs::current_path(dir_);
  EXPECT_EQ(fs::path(GetDir()), fs::canonical(dir_));
  EXPECT_EQ(FSearch(kRecordFileName, ""), "");
  fs::create_directory("sub");
  fs::create_directory("other");
  Put("", (dir_ / "sub" / kRecordFileName).string());
  fs::create_directory(dir_ / "other" / kRecordFileName);  // a folder does not count
  EXPECT_EQ(FSearch(kRecordFileName, "other;sub"), "sub/" + std::string(kRecordFileName));
  EXPECT_EQ(FSearch(kRecordFileName, "other"), "");
  Put("");
  EXPECT_EQ(FSearch(kRecordFileName, "sub"), kRecordFileName);  // the bare name first
  fs::current_path(old);
}

}  // namespace
}  // namespace qv
