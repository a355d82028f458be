#include "chart/run.h"

#include <cstdio>

namespace qv {

int RunChartProgram(const ChartOptions&) {
  std::fprintf(stderr, "qvchart: the graphics chart is not built yet; use --report or --json\n");
  return 1;
}

}  // namespace qv
