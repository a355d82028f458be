// SPDX-License-Identifier: MIT
#include "chart/run/snapshot.h"

#include <utility>

#include "platform/files/files.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/png.h"

namespace qv {

namespace {

// A PNG of 640 x 350 pixels in 16 colours stays below this however it packs.
constexpr FileWriter kSnapshotWriter{"qvchart", uint64_t{1} << 20};

}  // namespace

std::function<bool(const Graph&)> PngSnapshot(std::string path, std::FILE* err) {
  return [path = std::move(path), err](const Graph& g) {
    std::string error;
    const std::string png = EncodePng(g.PagePixels(g.VisualPage()), g.CurrentPalette(), &error);
    if (!png.empty()) {
      const WriteResult written = ReplaceFile(path, png, kSnapshotWriter);
      if (written.error == 0) return true;
      error = written.reason;
    }
    std::fprintf(err, "qvchart: cannot write %s: %s\n", path.c_str(), error.c_str());
    return false;
  };
}

}  // namespace qv
