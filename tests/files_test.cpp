#include "platform/files/files.h"

#include <gtest/gtest.h>

#include <ostream>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <set>

#include "common/record.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "qvfilesXXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    path_ = (dir_ / kRecordFileName).string();
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  void Put(const std::string& bytes, const std::string& path = "") const {
    std::ofstream(path.empty() ? path_ : path, std::ios::binary) << bytes;
  }
  std::string Get() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Files in the folder besides the record file (left-over temporaries).
  int Others() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir_)) n += e.path().filename() != kRecordFileName;
    return n;
  }
  fs::path dir_;
  std::string path_;
};

TEST_F(FilesTest, ReadsTheLastWholeRecord) {
  struct Case {
    std::string image;
    int error;
    std::string text;
  };
  const Case cases[] = {
      {"", 0, ""},
      {RecordFileImage("05051960xSample Name"), 0, "05051960xSample Name"},
      {RecordFileImage("01011901xOne") + RecordFileImage("02021902xTwo"), 0, "02021902xTwo"},
      {RecordFileImage("01011901xOne") + "abcd", 100, ""},
      {std::string(35, 'x'), 100, ""},
      {"\xC8" + std::string(35, 'a'), 0, std::string(35, 'a')},  // length 200 counts as 35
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
  ASSERT_EQ(WriteBirthRecord("05051960xSample Name", path_), 0);
  EXPECT_EQ(Get(), RecordFileImage("05051960xSample Name"));
  chmod(path_.c_str(), 0640);
  ASSERT_EQ(WriteBirthRecord("12311999xOther", path_), 0);
  EXPECT_EQ(Get(), RecordFileImage("12311999xOther"));
  EXPECT_EQ(ReadBirthRecord(path_).text, "12311999xOther");
  struct stat st{};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the old file's permissions stay
  EXPECT_EQ(Others(), 0);
}

TEST_F(FilesTest, RefusedWritesLeaveTheOldRecord) {
  const std::string old = RecordFileImage("05051960xSample Name");
  Put(old);
  chmod(path_.c_str(), 0444);
  EXPECT_EQ(WriteBirthRecord("12311999xOther", path_), 5);
  EXPECT_EQ(Get(), old);
  EXPECT_EQ(Others(), 0);
  fs::remove(path_);
  fs::create_directory(path_);
  EXPECT_EQ(WriteBirthRecord("12311999xOther", path_), 5);
  EXPECT_EQ(WriteBirthRecord("12311999xOther", (dir_ / "no" / kRecordFileName).string()), 3);
  fs::remove(path_);
  ASSERT_EQ(mkfifo(path_.c_str(), 0644), 0);
  const WriteResult fifo = ReplaceFile(path_, "x");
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
    ASSERT_EQ(WriteBirthRecord("05051960xSample Name", path_), 0) << c.what;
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
    ASSERT_EQ(WriteBirthRecord("05051960xSample Name", path_), 0);
    struct stat st{};
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
}

TEST_F(FilesTest, StaleTempFilesOfOurNamingAreSweptAndNothingElse) {
  const std::string base = path_ + ".";
  Put(RecordFileImage("01011950xOld"), base + "aB3xY9");       // left by a killed writer: swept
  Put(RecordFileImage("01011950xOld"), base + "QQQQQQ");       // swept too
  Put(RecordFileImage("01011950xOld"), base + "busy01");       // a writer still at work: kept
  Put(std::string(1000, 'x'), base + "big123");                // too big to be ours: kept
  Put("x", base + "abc12");                                    // not our naming: kept
  Put("x", base + "abc-12");                                   // not our naming: kept
  Put("x", (dir_ / "notes.txt").string());                     // kept
  const int busy = open((base + "busy01").c_str(), O_RDONLY);
  ASSERT_EQ(flock(busy, LOCK_EX), 0);
  RemoveStaleTempFiles(path_, kRecordSize);
  close(busy);
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(dir_)) left.insert(e.path().filename().string());
  const std::string name = kRecordFileName;
  EXPECT_EQ(left, (std::set<std::string>{name + ".busy01", name + ".big123", name + ".abc12", name + ".abc-12",
                                         "notes.txt"}));
}

// A writer ended by a signal in the middle of the write leaves the old
// record and no temp file; one killed outright leaves a temp file that the
// next write sweeps away.
TEST_F(FilesTest, AWriterEndedMidWayLeavesTheOldRecordAndNoLitter) {
  const std::string old = RecordFileImage("01011950xOld");
  for (int sig : {SIGTERM, SIGHUP, SIGKILL}) {
    Put(old);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
      WriteHooks hooks = SystemWriteHooks();
      hooks.fsync = [&ready](int) {
        const char c = 'w';
        if (write(ready[1], &c, 1) != 1) _exit(3);
        pause();  // the signal comes here, between the write and the rename
        return 0;
      };
      WriteBirthRecord("05051960xSample Name", path_, hooks);
      _exit(0);
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    kill(child, sig);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig;
    EXPECT_EQ(Get(), old) << sig;
    EXPECT_EQ(Others(), sig == SIGKILL ? 1 : 0) << sig;
  }
  ASSERT_EQ(WriteBirthRecord("05051960xSample Name", path_), 0);
  EXPECT_EQ(Others(), 0) << "the next write swept what the killed one left";
}

TEST_F(FilesTest, AnyFileIsWrittenWholeAndReplacedTheSameWay) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + "\r\n";
  Put("old");
  chmod(path_.c_str(), 0604);
  ASSERT_EQ(ReplaceFile(path_, text).error, 0);
  EXPECT_EQ(Get(), text);
  struct stat st{};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0604u);
  EXPECT_EQ(Others(), 0);
  chmod(path_.c_str(), 0444);
  EXPECT_EQ(ReplaceFile(path_, "new").error, 5);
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
  EXPECT_EQ(WriteBirthRecord("12311999xOther", path_, hooks), f.expected) << f.what;
  EXPECT_EQ(Get(), old) << f.what;
  EXPECT_EQ(Others(), 0) << f.what;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WriteFaults,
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
  for (const Case c : {Case{ENOENT, 2}, Case{ENOTDIR, 3}, Case{EMFILE, 4}, Case{EACCES, 5},
                       Case{EPERM, 5}, Case{EISDIR, 5}, Case{ENOSPC, 101}, Case{EROFS, 150},
                       Case{ENXIO, 152}, Case{EIO, 162}, Case{EOVERFLOW, 162}}) {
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
