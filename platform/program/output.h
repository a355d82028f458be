// SPDX-License-Identifier: MIT
#pragma once
// Texts a program writes for its user on standard output.
#include <cstdio>
#include <string_view>

namespace qv {

// Writes `text` to `out`; when that fails (a full disk, a closed pipe) says
// so on `err`, naming `program`, and gives exit code 1, else 0.
int WriteOutput(std::string_view text, std::FILE* out, std::FILE* err, std::string_view program);

}  // namespace qv
