// SPDX-License-Identifier: MIT
// Under a real display, a window that cannot open says why: the module's
// file, the library the loader could not find, or the display that could
// not be opened, and keeps the hint to save a picture instead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/record.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/xvfb.h"

namespace qv {
namespace {

struct WindowCase {
  std::string name;
  std::string module_dir;  // QV_MODULE_DIR, relative to the scratch folder; empty: the built modules
  bool real_display;       // else a display that does not exist
  std::vector<std::string> said;
};

class WindowFailure : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowFailure, SaysWhatIsMissing) {
  const WindowCase& c = GetParam();
  test::Xvfb x;
  if (c.real_display && !x.running()) GTEST_SKIP() << "needs Xvfb";
  test::ScratchDir dir;
  dir.Write("QV_CYC.CFG", RecordFileImage("05051960xSample Name"));
  std::filesystem::create_directory(dir / "nothing");
  std::filesystem::create_directory(dir / "broken");
  dir.Write("broken/qv-sdl.so", "not a shared object");
  test::ProgramSetup setup{.dir = dir.path()};
  setup.env.emplace_back("DISPLAY", c.real_display ? x.display() : ":987");
  if (!c.module_dir.empty()) setup.env.emplace_back("QV_MODULE_DIR", (dir / c.module_dir).string());
  const test::ProgramResult r = test::RunProgram(QVCHART_PATH, {"--show", "window", "--date", "1993-06-10"}, setup);
  EXPECT_EQ(r.code, 1);
  for (const std::string& text : c.said) EXPECT_NE(r.err.find(text), std::string::npos) << text << "\n" << r.err;
  EXPECT_NE(r.err.find("try qvchart --snapshot chart.png"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("no display found"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowFailure,
    ::testing::Values(
        WindowCase{"ModuleMissing", "nothing", true, {"window module could not be loaded", "nothing/qv-sdl.so"}},
        WindowCase{"ModuleUnloadable", "broken", true, {"window module could not be loaded", "broken/qv-sdl.so"}},
        // A module whose library is not installed: the loader names the library.
        WindowCase{"LibraryMissing", QV_NEEDS_GONE_DIR, true, {"window module could not be loaded", "libqvgone.so"}},
        WindowCase{"DisplayGone", "", false, {"the display DISPLAY=:987 cannot be opened"}}),
    [](const ::testing::TestParamInfo<WindowCase>& p) { return p.param.name; });

}  // namespace
}  // namespace qv
