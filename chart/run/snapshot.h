// SPDX-License-Identifier: MIT
#pragma once
// The chart run's picture as a PNG file: what `qvchart --snapshot` keeps.
#include <cstdio>
#include <functional>
#include <string>

namespace qv {

class Graph;

// Writes the visual page with its palette to `path` as a PNG. The picture
// goes to a temp file beside the target and replaces it only when whole; a
// target that is not a regular file is left alone. A failure is said on
// `err`.
std::function<bool(const Graph&)> PngSnapshot(std::string path, std::FILE* err);

}  // namespace qv
