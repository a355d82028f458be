// SPDX-License-Identifier: MIT
#pragma once
// A test that runs the built programs as a person runs them: in a scratch
// folder of its own, without a display, with the records it writes there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "common/record.h"
#include "program_run.h"
#include "scratch_dir.h"

namespace qv::test {

class ProgramTest : public ::testing::Test {
 protected:
  // Writes a file into the scratch folder: a record's bytes, or any.
  void Write(const std::filesystem::path& name, std::string_view bytes) const { scratch_.Write(name, bytes); }
  void WriteRecord(std::string_view text, const std::filesystem::path& name = "QV_CYC.CFG") const {
    Write(name, RecordFileImage(text));
  }
  std::string Read(const std::filesystem::path& name) const { return Slurp(dir_ / name); }

  // Runs `program` in the scratch folder with these arguments (words, or
  // '...' quoted) and environment ("NAME=value ..."), input from /dev/null.
  ProgramResult Run(const std::string& program, const std::string& args, const std::string& env = {}) const {
    ProgramSetup setup{.dir = dir_};
    setup.env = EnvPairs(env);
    return RunProgram(program, SplitArgs(args), setup);
  }

  ScratchDir scratch_;
  const std::filesystem::path& dir_ = scratch_.path();
};

}  // namespace qv::test
