// SPDX-License-Identifier: MIT
// What a desktop and a shell expect of an installed program: the record
// folder of the menu entries, the help and version options, what happens
// without a terminal, and the icon drawn at build time.
#include <gtest/gtest.h>
#include <png.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/record.h"
#include "platform/files/data_folder.h"
#include "support/program_test.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

using test::Slurp;

// An absolute XDG_DATA_HOME is used with quorvale appended and any trailing slash dropped. An
// unset, empty or relative one falls back to HOME/.local/share. A trailing slash on HOME is
// dropped, and a HOME of "/" gives "/.local/share/quorvale" with a single leading slash.
TEST(DesktopDataFolder, FollowsTheXdgRules) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* folder;
  };
  for (const Case& c : {Case{"/data", "/home/anna", "/data/quorvale"}, Case{"/data/", "/home/anna", "/data/quorvale"},
                        Case{nullptr, "/home/anna", "/home/anna/.local/share/quorvale"},
                        Case{"", "/home/anna/", "/home/anna/.local/share/quorvale"},
                        Case{"relative/data", "/home/anna", "/home/anna/.local/share/quorvale"},
                        Case{nullptr, "/", "/.local/share/quorvale"}}) {
    EXPECT_EQ(DesktopDataFolder(c.xdg, c.home), c.folder) << (c.xdg ? c.xdg : "(unset)") << " " << c.home;
  }
  // Without a usable HOME the password database gives the home folder.
  const passwd* me = getpwuid(getuid());
  ASSERT_NE(me, nullptr);
  const std::string home = me->pw_dir;
  // Mirrors the root case of the table: a home of "/" becomes "" so the slash is not doubled.
  const std::string want = (home == "/" ? "" : home) + "/.local/share/quorvale";
  // A relative HOME is treated like an unset one, so both fall back to the password database
  // entry.
  EXPECT_EQ(DesktopDataFolder(nullptr, "relative"), want);
  EXPECT_EQ(DesktopDataFolder(nullptr, nullptr), want);
}

// Runs the built programs in a scratch folder with their own HOME and
// XDG_DATA_HOME and no display.
class ProgramRun : public test::ProgramTest {
 protected:
  // Each test gets an empty home inside its scratch folder, so ~/.local/share lookups stay in the
  // scratch folder.
  void SetUp() override { fs::create_directory(dir_ / "home"); }

  using Result = test::ProgramResult;
  Result Run(const char* program, const std::string& args, const std::string& env = {}) const {
    // Every run sets HOME to the scratch home as a single-quoted assignment, and the caller's
    // extra assignments follow it.
    return ProgramTest::Run(program, args, "HOME='" + (dir_ / "home").string() + "' " + env);
  }
  // The text is turned into record bytes and written in binary mode, so the bytes reach the file
  // unchanged.
  static void WriteRecord(const fs::path& path, std::string_view text) {
    const RecordBytes b = RecordBytesFromText(text);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
  }
};

// For all three programs, -h and --help must exit 0 with identical text that mentions --desktop.
// --version must print the file name, "(Quorvale)", QV_VERSION and a newline.
TEST_F(ProgramRun, HelpAndVersionComeFromEveryProgramInTheirShortAndLongForms) {
  for (const char* program : {QVCHART_PATH, QVSETUP_PATH, QVJOURNAL_PATH}) {
    const Result long_help = Run(program, "--help");
    const Result short_help = Run(program, "-h");
    EXPECT_EQ(long_help.code, 0) << program;
    EXPECT_EQ(short_help.code, 0) << program;
    EXPECT_EQ(short_help.out, long_help.out) << program;
    EXPECT_NE(long_help.out.find("--desktop"), std::string::npos) << program;
    EXPECT_NE(long_help.out.find("-h, --help"), std::string::npos) << program;
    const Result version = Run(program, "--version");
    EXPECT_EQ(version.code, 0);
    const std::string name = fs::path(program).filename().string();
    EXPECT_EQ(version.out, name + " (Quorvale) " QV_VERSION "\n");
  }
  // An unknown option exits with code 2 and names that option on stderr.
  const Result wrong = Run(QVSETUP_PATH, "--bogus");
  EXPECT_EQ(wrong.code, 2);
  EXPECT_NE(wrong.err.find("--bogus"), std::string::npos);
}

TEST_F(ProgramRun, TheDesktopOptionKeepsTheRecordInTheXdgDataFolder) {
  const fs::path data = dir_ / "data";
  const std::string env = "XDG_DATA_HOME='" + data.string() + "'";
  // Missing: the folder is made (private to the user), the record looked for there.
  Result r = Run(QVCHART_PATH, "--desktop --report", env);
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("QV_CYC.CFG"), std::string::npos);
  ASSERT_TRUE(fs::is_directory(data / "quorvale"));
  struct stat st {};
  ASSERT_EQ(stat((data / "quorvale").c_str(), &st), 0);
  // Masking with 0777 drops the file-type bits, so only the permission bits are compared.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // Two different records, one in the data folder and one in the working folder, so the name in
  // the output shows which one was read.
  WriteRecord(data / "quorvale" / "QV_CYC.CFG", "05051960xSample Name");
  WriteRecord(dir_ / "QV_CYC.CFG", "01011970xSomeone Else");
  r = Run(QVCHART_PATH, "--desktop --report --date 1993-06-10", env);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Sample Name"), std::string::npos);
  // Without the option the current folder is used, as always.
  r = Run(QVCHART_PATH, "--report --date 1993-06-10", env);
  EXPECT_NE(r.out.find("Someone Else"), std::string::npos);
  // Without XDG_DATA_HOME: ~/.local/share/quorvale.
  r = Run(QVCHART_PATH, "--desktop --json");
  EXPECT_EQ(r.code, 2);
  EXPECT_TRUE(fs::is_directory(dir_ / "home" / ".local" / "share" / "quorvale"));
}

TEST_F(ProgramRun, AFolderThatCannotBeMadeIsAClearFailure) {
  // XDG_DATA_HOME points at a regular file, so file/quorvale cannot be made. Each program must
  // exit 1 and name the path it tried.
  std::ofstream(dir_ / "file") << "not a folder";
  for (const char* program : {QVCHART_PATH, QVSETUP_PATH, QVJOURNAL_PATH}) {
    const Result r = Run(program, "--desktop", "XDG_DATA_HOME='" + (dir_ / "file").string() + "'");
    EXPECT_EQ(r.code, 1) << program;
    EXPECT_NE(r.err.find("file/quorvale"), std::string::npos) << r.err;
  }
}

TEST_F(ProgramRun, TheSetupProgramWithoutATerminalOrADisplaySaysWhyAndTouchesNothing) {
  // Files with record-like names lie beside the spot where the record would go. The test checks
  // that setup neither makes a record nor touches these files.
  WriteRecord(dir_ / "QV_CYC.CFG.backup", "05051960xSample Name");
  WriteRecord(dir_ / "QV_CYC.CFG.2024v1", "05051960xSample Name");
  const Result r = Run(QVSETUP_PATH, "");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("terminal"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "QV_CYC.CFG"));
  EXPECT_TRUE(fs::exists(dir_ / "QV_CYC.CFG.backup"));
  EXPECT_TRUE(fs::exists(dir_ / "QV_CYC.CFG.2024v1"));
}

// With --desktop only the record moves: files named on the command line by
// a relative path are those of the shell's folder.
TEST_F(ProgramRun, FilesNamedWithTheDesktopOptionAreTheShellsFiles) {
  const fs::path data = dir_ / "data";
  const std::string env = "XDG_DATA_HOME='" + data.string() + "'";
  fs::create_directories(data / "quorvale");
  WriteRecord(data / "quorvale" / "QV_CYC.CFG", "05051960xSample Name");
  fs::create_directory(dir_ / "people");
  WriteRecord(dir_ / "people" / "anna.cfg", "03141971xAnna Example");
  // The relative paths given to --file, --compare, --snapshot and --ics must all resolve against
  // dir_, not the data folder.
  Result r = Run(QVCHART_PATH, "--desktop --report --file people/anna.cfg --date 1993-06-10", env);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Anna Example"), std::string::npos) << r.out;
  // --compare shows both people: the record from the data folder and the named file.
  r = Run(QVCHART_PATH, "--desktop --report --compare people/anna.cfg --date 1993-06-10", env);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Sample Name"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Anna Example"), std::string::npos) << r.out;
  r = Run(QVCHART_PATH, "--desktop --snapshot chart.png --date 1993-06-10", env);
  EXPECT_EQ(r.code, 0) << r.err;
  r = Run(QVCHART_PATH, "--desktop --ics people/critical.ics --days 31 --date 1993-06-10", env);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir_ / "chart.png"));
  EXPECT_TRUE(fs::exists(dir_ / "people" / "critical.ics"));
  EXPECT_FALSE(fs::exists(data / "quorvale" / "chart.png"));
  r = Run(QVCHART_PATH, "--desktop --report --file nobody.cfg", env);
  EXPECT_EQ(r.code, 2);
  // The message names the absolute path followed by a semicolon. canonical resolves any symbolic
  // links in dir_, so the expected text matches the resolved path.
  EXPECT_NE(r.err.find("no " + (fs::canonical(dir_) / "nobody.cfg").string() + ";"), std::string::npos) << r.err;
}

TEST_F(ProgramRun, TheJournalWithoutATerminalOrADisplaySaysWhyAndKeepsNothing) {
  // A record is present, so the failure can only come from the missing terminal. The journal file
  // must not appear.
  WriteRecord(dir_ / "QV_CYC.CFG", "05051960xSample Name");
  const Result r = Run(QVJOURNAL_PATH, "");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("terminal"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "journal.sqlite"));
}

TEST_F(ProgramRun, TheDesktopOptionKeepsTheJournalBesideTheRecordInTheXdgDataFolder) {
  const fs::path data = dir_ / "data";
  const std::string env = "XDG_DATA_HOME='" + data.string() + "'";
  fs::create_directories(data / "quorvale");
  WriteRecord(data / "quorvale" / "QV_CYC.CFG", "05051960xSample Name");
  // With the record in the data folder, rating a day writes journal.sqlite beside it and nothing
  // to the working folder.
  const Result r = Run(QVJOURNAL_PATH, "--desktop --rate 3,3,3 --date 1993-06-10", env);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(data / "quorvale" / "journal.sqlite"));
  EXPECT_FALSE(fs::exists(dir_ / "journal.sqlite"));
}

// ---- the icon --------------------------------------------------------------

struct Rgba {
  // Row-major RGBA bytes, four per pixel.
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
  // The offset is (y * width + x) * 4. For example, pixel (1, 2) of a 16-wide image starts at byte
  // 132. Nothing checks the bounds.
  const uint8_t* At(int x, int y) const { return &pixels[static_cast<size_t>((y * width + x) * 4)]; }
};

// Uses libpng's simplified API. On any failure it returns an empty image with width and height 0,
// so the size assertions fail before At is reached.
Rgba ReadRgba(const std::string& path) {
  Rgba out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGBA;
  // The buffer is sized after the format is set to RGBA, so it holds four bytes per pixel. The
  // stride of 0 passed below means rows are packed.
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) return {};
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  return out;
}

TEST(Icon, EverySizeIsARoundedSquareWithTheYellowLetterOnTheDarkPanel) {
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const Rgba icon = ReadRgba(QV_ICON_DIR "/quorvale-" + std::to_string(size) + ".png");
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    // Index 3 is alpha.
    EXPECT_LT(icon.At(0, 0)[3], 64) << size;  // the corners are rounded off
    EXPECT_LT(icon.At(size - 1, size - 1)[3], 64) << size;
    EXPECT_EQ(icon.At(size / 2, 1)[3], 255) << size;  // the edges are not
    int yellow = 0, grey = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const uint8_t* p = icon.At(x, y);
        if (p[3] != 255) continue;
        yellow += p[0] > 0xE0 && p[1] > 0xE0 && p[2] < 0x80;   // EGA yellow, FFFF55
        grey += p[0] == 0x55 && p[1] == 0x55 && p[2] == 0x55;  // EGA dark grey
      }
    }
    // Integer thresholds: at size 16, more than 6 yellow and more than 51 grey opaque pixels are
    // needed.
    EXPECT_GT(yellow, size * size / 40) << size;
    EXPECT_GT(grey, size * size / 5) << size;
  }
}

}  // namespace
}  // namespace qv
