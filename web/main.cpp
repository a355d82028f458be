// SPDX-License-Identifier: MIT
// The web page's composition root. The page's script shows the start
// screen; for each program it asks for, the page's devices are assembled
// here and the program runs on them as in a window: the chart program
// (intro, chart or outlook, fanfare, pulse, end lines) or the set-up form,
// whose record goes into the browser's storage. What the programs show is
// also handed to the page as text, for screen readers and small screens.
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "chart/run/run.h"
#include "common/cp437.h"
#include "common/record.h"
#include "platform/console/console.h"
#include "platform/files/memory_record.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/picture_fit.h"
#include "platform/program/control.h"
#include "platform/sound/square_wave.h"
#include "platform/textscreen/window_screen.h"
#include "setup/setup.h"
#include "web/page_devices.h"
#include "web/page_logic.h"

// The start screen hands over a request: the program, then what it is to
// show: 0 the record (URL-safe base64), and the options as the address
// gives them: 1 the date, 2 what follows "outlook=", 3 the days, 4 the
// palette.
// (The JavaScript in EM_JS is not C++: the formatter leaves it alone.)
// clang-format off
EM_ASYNC_JS(int, qv_js_await_request, (), { return await QvPage.awaitRequest(); });
// 0: the record (URL-safe base64), 1: the date, 2: what follows
// "outlook=" in the address, 3: the days, 4: the palette, 5: the records of
// the people ticked to go with it, each followed by a line end.
EM_JS(char*, qv_js_request_text, (int which), {
  const r = QvPage.request;
  const compare = (r.compare || []).map((x) => x + "\n").join("");
  return allocateUTF8([r.record, r.date, r.outlook_value, r.days, r.palette, compare][which]);
});
EM_JS(int, qv_js_request_outlook, (), { return QvPage.request.outlook ? 1 : 0; });
// The browser's storage: 0 or the error number of a failed write.
EM_JS(int, qv_js_store_record, (const char* json), { return QvPage.storeRecord(JSON.parse(UTF8ToString(json))); });
EM_JS(int, qv_js_record_stored, (const char* record), { return QvPage.recordStored(UTF8ToString(record)) ? 1 : 0; });
EM_JS(void, qv_js_program_ended, (int program, int code, int waits), { QvPage.programEnded(program, code, !!waits); });
EM_JS(void, qv_js_options_refused, (const char* message), { QvPage.refused(UTF8ToString(message)); });
// What is on view, as text: the chart's facts (the report's JSON), and what
// the form says (asking: 0 nothing, 1 a line of text, 2 a line of digits).
EM_JS(void, qv_js_chart_shown, (const char* json, int outlook), {
  QvPage.chartShown(JSON.parse(UTF8ToString(json)), !!outlook);
});
EM_JS(void, qv_js_form_said, (const char* text, int asking, int refusal), {
  QvPage.formSaid(UTF8ToString(text), asking, !!refusal);
});
// clang-format on

namespace {

enum Program { kChart = 1, kSetup = 2 };

qv::CanvasDisplay& Canvas() {
  static qv::CanvasDisplay canvas;
  return canvas;
}

std::string RequestText(int which) {
  char* text = qv_js_request_text(which);
  std::string s = text;
  std::free(text);
  return s;
}

// Texts each followed by a line end.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string_view::npos; at = end + 1) {
    lines.emplace_back(text.substr(at, end - at));
  }
  return lines;
}

// The devices every program of the page runs on, made anew for each run as
// a program starting finds them: a fresh text screen, keys and clock.
struct PageRun {
  explicit PageRun(std::optional<qv::Date> date) : clock(date) {
    qv::ClearBreak();
    Canvas().Blank();
    clock.AddListener(&speaker);
    clock.AddListener(&screen);
    keys.AddSource(&screen);
    keys.Drop();
  }
  // What the program ended with stays on the screen until a key (Ctrl-C
  // is a key here too).
  void WaitForKey() {
    qv::ClearBreak();
    keys.Drop();
    while (!keys.WaitForKey(1000) && !qv::BreakPending()) {
    }
    qv::ClearBreak();
    keys.Drop();
  }
  qv::ProgramControl control;
  qv::PageClock clock;
  qv::PageAudio audio;
  qv::SquareWaveSpeaker speaker{&audio};
  qv::WindowScreen screen{Canvas(), Canvas(), clock};
  qv::PageKeyboard keys{clock};
  qv::Console console{keys, control, &screen};
};

void RunChartProgram() {
  const std::string date = RequestText(1), outlook_value = RequestText(2), days = RequestText(3),
                    palette = RequestText(4);
  const qv::PageOptions options = qv::CheckPageOptions({.date = date,
                                                        .outlook = qv_js_request_outlook() != 0,
                                                        .outlook_value = outlook_value,
                                                        .days = days,
                                                        .palette = palette},
                                                       qv::PageClock().GetDate());
  const std::optional<std::string> bytes = qv::RecordFromBase64Url(RequestText(0));
  if (!options.error.empty() || !bytes) {
    qv_js_options_refused(options.error.empty() ? "The record to show is not one of 36 bytes." : options.error.c_str());
    return;
  }
  qv::MemoryRecord record(*bytes);
  // The outlook draws the people ticked with the chosen one; the day's
  // chart shows one person.
  std::vector<qv::ChartData> others;
  if (options.outlook_days > 0) {
    const std::vector<std::string> compare = Lines(RequestText(5));
    std::string problem = qv::CheckPageGroup(1 + compare.size(), true);
    if (problem.empty()) {
      qv::PageCharts charts = qv::PageChartsOf(compare, options.date ? *options.date : qv::PageClock().GetDate());
      problem = charts.error;
      others = std::move(charts.charts);
    }
    if (!problem.empty()) {
      qv_js_options_refused(problem.c_str());
      return;
    }
  }

  PageRun run(options.date);
  qv::Graph graph(&run.screen.Graphics());
  qv::ChartDevices d{.console = &run.console,
                     .keys = &run.keys,
                     .clock = &run.clock,
                     .speaker = &run.speaker,
                     .graph = &graph,
                     .record = &record,
                     .control = &run.control,
                     .outlook_days = options.outlook_days,
                     .compare = others,
                     .palette = options.palette,
                     .shown = [&options](const qv::ChartData& chart) {
                       qv_js_chart_shown(qv::ChartFactsJson(chart, options.outlook_days).c_str(),
                                         options.outlook_days > 0 ? 1 : 0);
                     }};
  const int code = qv::RunChart(d);
  run.speaker.NoSound();
  // The end lines on the text screen; a key there starts again.
  qv_js_program_ended(kChart, code, 1);
  run.WaitForKey();
}

void RunSetupProgram() {
  PageRun run(std::nullopt);
  qv::SetupFiles files;
  qv::PageRecord written;
  files.write_record = [&written](std::string_view text) {
    written = qv::ReadPageRecord(qv::RecordFileImage(text));
    return qv_js_store_record(qv::PageRecordJson(written).c_str());
  };
  files.get_dir = [] { return std::string(); };
  // The completion check: the record is in the storage as it was written.
  files.fsearch = [&written](std::string_view name, std::string_view) {
    return qv_js_record_stored(qv::ToBase64Url(written.bytes).c_str()) ? std::string(name) : std::string();
  };
  qv::SetupDevices devices{&run.console, &run.speaker, &run.clock, &run.control};
  devices.tell = [](const qv::FormSaid& said) {
    const int asking = said.asking == qv::FormSaid::Asking::kText     ? 1
                       : said.asking == qv::FormSaid::Asking::kDigits ? 2
                                                                      : 0;
    qv_js_form_said(qv::Cp437ToUtf8(said.text).c_str(), asking, said.refusal ? 1 : 0);
  };
  const int code = qv::RunSetup(devices, files);
  run.speaker.NoSound();
  // After its own last key the form is done; a message it ended with (a
  // break, a failed write) stays until a key.
  const bool unread = run.screen.HasUnreadText();
  qv_js_program_ended(kSetup, code, unread ? 1 : 0);
  if (unread) run.WaitForKey();
}

}  // namespace

// Called by the page's script.
extern "C" {

// A key pressed in the page (its DOM key value); 1 when it gave codes.
EMSCRIPTEN_KEEPALIVE int qv_page_key(const char* key, int ctrl, int alt) {
  return qv::KeyCodesForPageKey(key, ctrl != 0, alt != 0, Canvas().Inbox(), [] { qv::RequestBreak(); }) ? 1 : 0;
}

// The page's text field went from `before` to `after` (a phone's keyboard
// typed); 1 when a line break was typed.
EMSCRIPTEN_KEEPALIVE int qv_page_typed(const char* before, const char* after) {
  return qv::KeyCodesForTyping(before, after, Canvas().Inbox()) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void qv_page_click() { qv::KeyCodesForClick(Canvas().Inbox()); }

// A record file's bytes as the page shows and keeps them (JSON).
EMSCRIPTEN_KEEPALIVE const char* qv_page_record(const uint8_t* bytes, int size) {
  static std::string json;
  json = qv::PageRecordJson(
      qv::ReadPageRecord(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size))));
  return json.c_str();
}

// The same for one record in URL-safe base64 (from a link, or kept in the
// browser's storage).
EMSCRIPTEN_KEEPALIVE const char* qv_page_record_base64(const char* text) {
  static std::string json;
  json = qv::PageRecordJson(qv::ReadPageRecordBase64(text));
  return json.c_str();
}

// The 4:3 box the page is shown in, as large as a room of w x h pixels
// allows: its width times 65536 plus its height.
EMSCRIPTEN_KEEPALIVE int qv_page_fit(int w, int h) {
  const qv::FitBox box = qv::FitFourByThree(std::clamp(w, 1, 32767), std::clamp(h, 1, 32767));
  return box.w * 65536 + box.h;
}

// The next critical day of a record (URL-safe base64) from the address's
// date or today, as the start screen shows it; empty when there is none.
EMSCRIPTEN_KEEPALIVE const char* qv_page_next_critical(const char* record, const char* date) {
  static std::string text;
  const std::optional<std::string> bytes = qv::RecordFromBase64Url(record);
  text = bytes ? qv::NextCriticalOfRecord(*bytes, date, qv::PageClock().GetDate()) : std::string();
  return text.c_str();
}

// What is wrong with the options (as the address gives them), or an empty
// text.
EMSCRIPTEN_KEEPALIVE const char* qv_page_options(const char* date, int outlook, const char* outlook_value,
                                                 const char* days, const char* palette) {
  static std::string error;
  error = qv::CheckPageOptions(
              {.date = date, .outlook = outlook != 0, .outlook_value = outlook_value, .days = days, .palette = palette},
              qv::PageClock().GetDate())
              .error;
  return error.c_str();
}

// The finder: the records each followed by a line end; JSON for the page.
EMSCRIPTEN_KEEPALIVE const char* qv_page_find(const char* records, const char* what, const char* days, const char* top,
                                              const char* date) {
  static std::string json;
  json = qv::PageFindJson(Lines(records), what, days, top, date, qv::PageClock().GetDate());
  return json.c_str();
}

}  // extern "C"

int main() {
  for (;;) {
    switch (qv_js_await_request()) {
      case kChart: RunChartProgram(); break;
      case kSetup: RunSetupProgram(); break;
      default: break;
    }
  }
}
