// Runs the built qvchart in report modes in a scratch folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

std::string RecordImage(std::string_view text) {
  const RecordBytes b = RecordBytesFromText(text);
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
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
  Record(RecordImage("05051960xSample Name"));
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
  Record(RecordImage("05051960xSample Name"));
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
    std::string out_start;
  };
  const std::string error_stat = "\nErrorStat = TRUE --- LINE 160\n";
  const Case cases[] = {
      {"empty", "", false, 1, error_stat},
      {"40 bytes", RecordImage("05051960xSample Name") + "abcd", false, 100,
       "Runtime error 100 at "},
      {"field", RecordImage("05x51960xSample Name"), false, 1, error_stat},
      {"month 13", RecordImage("13051960xSample Name"), false, 1, error_stat},
      {"later birth", RecordImage("06111993xSample Name"), false, 1, "The birth date"},
      {"read-only", RecordImage("05051960xSample Name"), true, 5, "Runtime error 005 at "},
  };
  for (const Case& c : cases) {
    Record(c.image);
    chmod((dir_ / "QV_CYC.CFG").c_str(), c.read_only ? 0444 : 0644);
    for (const char* mode : {"--json", "--report"}) {
      const RunResult r = Chart(std::string(mode) + " --date 1993-06-10");
      EXPECT_EQ(r.code, c.code) << c.what << " " << mode;
      EXPECT_EQ(r.out.substr(0, c.out_start.size()), c.out_start) << c.what << " " << mode;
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
                       Case{"--report --json", 2}, Case{"--snapshot", 2}, Case{"extra", 2}, Case{"--show", 2},
                       Case{"--show film", 2}, Case{"--show text --json", 2},
                       Case{"--show sixel --snapshot x.png", 2}}) {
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
  EXPECT_NE(r.out.find("--show HOW"), std::string::npos);
  // The terminal asked for where there is none.
  r = Chart("--show text");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("needs a terminal"), std::string::npos) << r.err;
  Record(RecordImage("01010001xA"));
  r = Chart("--json --date 9999-12-31");
  EXPECT_EQ(r.code, 0) << r.err;
}

}  // namespace
}  // namespace qv
