// SPDX-License-Identifier: MIT
#pragma once
// The chart program's run from start to exit, on the devices main.cpp
// assembles (a terminal, a window, the speaker and the real clock, or their
// headless twins for pictures and tests).
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chart/core/chart_data.h"
#include "chart/draw/curve_palette.h"
#include "chart/run/load.h"
#include "common/date.h"

namespace qv {

class Clock;
class Console;
class Graph;
class Keyboard;
class ProgramControl;
class RecordSource;
class Speaker;

// What one run draws on, sounds through and reads from.
struct ChartDevices {
  Console* console = nullptr;  // the text screen; null: its lines go to `err`
  Keyboard* keys = nullptr;
  Clock* clock = nullptr;
  Speaker* speaker = nullptr;
  Graph* graph = nullptr;
  RecordSource* record = nullptr;
  ProgramControl* control = nullptr;
  std::FILE* err = stderr;
  // Set: the run hands the finished picture (the graphics device with its
  // visual page) to it instead of waiting for the final key, and takes no
  // key at all. It gives false when the picture could not be kept, after
  // saying why. PngSnapshot (chart/run/snapshot.h) writes a PNG file.
  std::function<bool(const Graph&)> snapshot;
  // Not zero: the outlook page of this many days from the run's date on
  // instead of the day's chart; `compare` adds up to two more people to it.
  int outlook_days = 0;
  std::span<const ChartData> compare;
  // The colours of the outlook's curves (the day's chart keeps its own).
  CurvePalette palette = CurvePalette::kStandard;
  // Set: told once, as the chart or the outlook comes on view after the
  // intro, what it shows (a page that reads it out, or shows it as text).
  std::function<void(const ChartData&)> shown;
  // The chart as a text screen on the console instead of graphics (needs
  // the console; the graph is not used).
  bool text_chart = false;
};

// The report modes: the day's chart as text (`json` false) or JSON on
// `out`; what goes wrong goes to `err`. Returns the exit code.
int RunReport(RecordSource& record, const Date& today, bool json, std::FILE* out, std::FILE* err);

// qvchart's WriteOutput: writes `text` to `out`; when that fails (a full
// disk, a closed pipe) says so on `err` and gives exit code 1, else 0.
int WriteChartOutput(std::string_view text, std::FILE* out, std::FILE* err);

// The run itself: presence check, graphics start, record, computing, intro,
// chart, fanfare, pulse, shutdown and end lines. Returns the exit code. A
// request to end (the break key, the end of the input, a closed window) is
// acted on at the next step. With `text_chart` the chart is the text screen:
// presence check, record, computing, the screen, fanfare, pulse of its
// heading, a cleared screen and the end lines.
int RunChart(ChartDevices& devices);

}  // namespace qv
