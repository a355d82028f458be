// Runs the built qvchart as a person runs it, in a scratch folder: the report
// modes, the snapshot, and the start-up without a window.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>
#include <nlohmann/json.hpp>

#include "common/record.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

struct RunResult {
  int code = -1;
  std::string out, err;
};

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class QvchartRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "qvchartXXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Record(const std::string& bytes) const {
    std::ofstream(dir_ / "QV_CYC.CFG", std::ios::binary) << bytes;
  }
  RunResult Chart(const std::string& args) const {
    const std::string cmd = "cd '" + dir_.string() + "' && '" QVCHART_PATH "' " + args +
                            " </dev/null >out.txt 2>err.txt";
    const int status = std::system(cmd.c_str());
    RunResult r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(dir_ / "out.txt");
    r.err = Slurp(dir_ / "err.txt");
    return r;
  }
  fs::path dir_;
};

TEST_F(QvchartRun, SampleRecordAsJson) {
  Record(RecordFileImage("05051960xSample Name"));
  const RunResult r = Chart("--json --date 1993-06-10");
  ASSERT_EQ(r.code, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["name"], "Sample Name");
  EXPECT_EQ(j["days_alive"], 12089);
  EXPECT_EQ(j["today"]["weekday"], "Thursday");
  EXPECT_EQ(j["birth"]["weekday"], "Thursday");
  EXPECT_EQ(j["cycles"][0]["percentage"], -50);
  EXPECT_EQ(j["cycles"][1]["percentage"], -100);
  EXPECT_EQ(j["cycles"][2]["percentage"], 63);
  EXPECT_EQ(j["state_code"], "MMP");
  EXPECT_EQ(j["age_days_line"], "Age in days = 12,089");
  EXPECT_EQ(j["sign_line"], "Astrological sign: Taurus");
  EXPECT_TRUE(r.err.empty());
}

TEST_F(QvchartRun, SampleRecordAsText) {
  Record(RecordFileImage("05051960xSample Name"));
  const RunResult r = Chart("--report --date=1993-06-10");
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* part : {"Sample Name", "Thursday", "Age in days = 12,089", "MMP",
                           "Astrological sign: Taurus"}) {
    EXPECT_NE(r.out.find(part), std::string::npos) << part;
  }
}

TEST_F(QvchartRun, DamagedRecordFiles) {
  struct Case {
    const char* what;
    std::string image;
    bool read_only;
    int code;
    std::string err_start;  // how the telling lines on stderr begin
  };
  const std::string error_stat = "\nErrorStat = TRUE --- LINE 160\n";
  const Case cases[] = {
      {"empty", "", false, 1, error_stat},
      {"40 bytes", RecordFileImage("05051960xSample Name") + "abcd", false, 100,
       "Runtime error 100 at "},
      {"field", RecordFileImage("05x51960xSample Name"), false, 1, error_stat},
      {"month 13", RecordFileImage("13051960xSample Name"), false, 1, error_stat},
      {"later birth", RecordFileImage("06111993xSample Name"), false, 1, "The birth date"},
      {"read-only", RecordFileImage("05051960xSample Name"), true, 5, "Runtime error 005 at "},
  };
  for (const Case& c : cases) {
    Record(c.image);
    chmod((dir_ / "QV_CYC.CFG").c_str(), c.read_only ? 0444 : 0644);
    for (const char* mode : {"--json", "--report"}) {
      const RunResult r = Chart(std::string(mode) + " --date 1993-06-10");
      EXPECT_EQ(r.code, c.code) << c.what << " " << mode;
      EXPECT_EQ(r.err.substr(0, c.err_start.size()), c.err_start) << c.what << " " << mode;
      EXPECT_EQ(r.out, "") << c.what << " " << mode << ": the output holds a whole report or nothing";
    }
  }
}

TEST_F(QvchartRun, MissingRecordFile) {
  const RunResult r = Chart("--json --date 1993-06-10");
  EXPECT_EQ(r.code, 2);
  EXPECT_TRUE(r.out.empty());
  EXPECT_NE(r.err.find("QV_CYC.CFG"), std::string::npos);
}

TEST_F(QvchartRun, CommandLine) {
  struct Case {
    const char* args;
    int code;
  };
  for (const Case c : {Case{"--bogus", 2}, Case{"--date", 2}, Case{"--date 1993-02-30 --json", 2},
                       Case{"--date 93-06-10 --json", 2}, Case{"--date 0000-01-01 --json", 2},
                       Case{"--report --json", 2}, Case{"--snapshot", 2}, Case{"extra", 2}}) {
    const RunResult r = Chart(c.args);
    EXPECT_EQ(r.code, c.code) << c.args;
    EXPECT_NE(r.err.find("--help"), std::string::npos) << c.args;
  }
  RunResult r = Chart("--version");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "qvchart (Quorvale) 2.2\n");
  r = Chart("--help");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("--json"), std::string::npos);
  Record(RecordFileImage("01010001xA"));
  r = Chart("--json --date 9999-12-31");
  EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(QvchartRun, SnapshotOfTheSampleIsTheReadmePicture) {
  Record(RecordFileImage("05051960xSample Name"));
  const RunResult r = Chart("--date 1993-06-10 --snapshot chart.png");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string got = Slurp(dir_ / "chart.png");
  const std::string want = Slurp(QV_SAMPLE_CHART);
  ASSERT_FALSE(want.empty());
  EXPECT_TRUE(got == want) << "the snapshot differs from docs/sample-chart.png; look at " << dir_ / "chart.png";
  if (got != want) fs::copy_file(dir_ / "chart.png", fs::temp_directory_path() / "qv-sample-chart-actual.png",
                                 fs::copy_options::overwrite_existing);
}

TEST_F(QvchartRun, WithoutItsWindowModuleTheChartEndsWithTheGraphicsError) {
  Record(RecordFileImage("05051960xSample Name"));
  // A screen to show on, but no window module (as where SDL2 is missing).
  const std::string cmd = "cd '" + dir_.string() + "' && DISPLAY=:4093 QV_MODULE_DIR=/nonexistent '" QVCHART_PATH
                          "' --date 1993-06-10 </dev/null >out.txt 2>err.txt";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(Slurp(dir_ / "out.txt"), "Graphics init error: Graphics hardware not detected\n");
  EXPECT_NE(Slurp(dir_ / "err.txt").find("--snapshot"), std::string::npos);
  // The report modes never need it.
  const std::string json = "cd '" + dir_.string() + "' && QV_MODULE_DIR=/nonexistent '" QVCHART_PATH
                           "' --json --date 1993-06-10 >out.txt 2>err.txt";
  EXPECT_EQ(std::system(json.c_str()), 0);
}

TEST_F(QvchartRun, SnapshotNeverHarmsAPathItCannotWrite) {
  Record(RecordFileImage("05051960xSample Name"));
  fs::create_directory(dir_ / "folder");
  ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0644), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(mknod((dir_ / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);  // like /dev/full
  }
  struct Case {
    const char* what;
    std::string target;
    int code;
  };
  std::vector<Case> cases = {
      {"a folder", "folder", 1},
      {"a pipe", "pipe", 1},
      {"a missing folder", "nowhere/chart.png", 1},
      {"the record itself", "QV_CYC.CFG", 2},
      {"the record by another path", "../" + dir_.filename().string() + "/./QV_CYC.CFG", 2},
  };
  if (root) cases.push_back({"a device", "full", 1});
  fs::create_symlink(dir_ / "QV_CYC.CFG", dir_ / "link.png");
  cases.push_back({"a link to the record", "link.png", 2});
  for (const Case& c : cases) {
    const RunResult r = Chart("--date 1993-06-10 --snapshot '" + c.target + "'");
    EXPECT_EQ(r.code, c.code) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find("qvchart: "), std::string::npos) << c.what;
    EXPECT_EQ(Slurp(dir_ / "QV_CYC.CFG"), RecordFileImage("05051960xSample Name")) << c.what;
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
  EXPECT_TRUE(fs::is_fifo(dir_ / "pipe"));
  if (root) {
    EXPECT_TRUE(fs::is_character_file(dir_ / "full"));
  }
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
  for (const std::string& n : names) EXPECT_EQ(n.find(".png."), std::string::npos) << n << " left behind";
}

TEST_F(QvchartRun, OptionsThatCannotGoTogetherAreRefused) {
  Record(RecordFileImage("05051960xSample Name"));
  for (const char* args : {"--report --snapshot x.png", "--snapshot y.png --json"}) {
    const RunResult r = Chart(args);
    EXPECT_EQ(r.code, 2) << args;
    EXPECT_NE(r.err.find("--snapshot"), std::string::npos) << args;
    EXPECT_FALSE(fs::exists(dir_ / "x.png") || fs::exists(dir_ / "y.png")) << args;
  }
}

TEST_F(QvchartRun, AFailedWriteToTheOutputIsAnError) {
  Record(RecordFileImage("05051960xSample Name"));
  for (const char* args : {"--report --date 1993-06-10", "--json --date 1993-06-10", "--help", "--version"}) {
    const std::string cmd = "cd '" + dir_.string() + "' && '" QVCHART_PATH "' " + args + " >/dev/full 2>err.txt";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << args;
    EXPECT_NE(WEXITSTATUS(status), 0) << args;
    EXPECT_NE(Slurp(dir_ / "err.txt").find("cannot write the output"), std::string::npos) << args;
  }
}

TEST_F(QvchartRun, ZeroBytesInANameShowAsBlanks) {
  std::string image = RecordFileImage("05051960xAnn");
  image[0] = 35;  // the length byte counts the zero filler too
  Record(image);
  const RunResult r = Chart("--report --date 1993-06-10");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.find('\0'), std::string::npos);
  EXPECT_NE(r.out.find("Name: Ann" + std::string(22, ' ') + "\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace qv
