// SPDX-License-Identifier: MIT
#pragma once
// For the build-time tools that write source files: the file is written
// beside the target and renamed over it, so an interrupted build never
// leaves half a file that looks finished.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace qv {

// Writes `text` to `path`; on failure says so on stderr (naming `tool`) and
// returns false.
inline bool WriteGeneratedFile(const std::string& path, const std::string& text, const char* tool) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream file(tmp);
    file << text;
    file.close();
    if (!file) {
      std::cerr << tool << ": cannot write " << tmp << "\n";
      std::remove(tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::cerr << tool << ": cannot write " << path << "\n";
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace qv
