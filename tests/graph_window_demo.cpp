// SPDX-License-Identifier: MIT
// Shows the gallery in the window, one picture per key (Esc ends), to look
// at the window's scaling, colours and fonts. Not a test: needs a screen.
//   graph_window_demo [seconds per picture]
//   graph_window_demo --flip SECONDS   page switches only, no key polls: a
//                                      closed window must end it at once
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/window/sdl/sdl_display.h"
#include "tests/graph_gallery_scenes.h"

int main(int argc, char** argv) {
  using namespace qv;
  const bool flip = argc > 2 && std::strcmp(argv[1], "--flip") == 0;
  const int seconds = argc > 1 ? std::atoi(argv[flip ? 2 : 1]) : 0;
  SdlDisplay display;
  display.SetBreakHandler(nullptr);
  Graph g(&display);
  int driver = kDetect, mode = 0;
  g.InitGraph(driver, mode, "");
  if (driver < 0) {
    std::fprintf(stderr, "graph_window_demo: %s\n", Graph::GraphErrorMsg(driver).c_str());
    return 1;
  }
  g.SetGraphMode(1);
  void (*scenes[])(Graph&) = {test::DrawChartTexts, test::DrawLines, test::DrawFills,
                              [](Graph& gr) { test::DrawFonts(gr, 1, 2); },
                              [](Graph& gr) { test::DrawFonts(gr, 3, 4); }};
  if (flip) {
    Uint64 until = SDL_GetTicks64() + static_cast<Uint64>(seconds) * 1000;
    for (int frame = 0; SDL_GetTicks64() < until; ++frame) {
      g.SetActivePage(frame & 1);
      g.ClearDevice();
      test::DrawLines(g);
      g.SetColor(15);
      g.Line(frame % 640, 0, frame % 640, 349);
      g.SetVisualPage(frame & 1);
      SDL_Delay(15);
    }
    g.CloseGraph();
    return 3;  // ran to the end: the window was not closed
  }
  KeyQueue keys;
  for (auto scene : scenes) {
    // Drawn out of sight, then shown with one page switch.
    int hidden = 1 - g.VisualPage();
    g.SetActivePage(hidden);
    g.ClearDevice();
    g.GraphDefaults();
    scene(g);
    g.SetVisualPage(hidden);
    Uint64 until = SDL_GetTicks64() + static_cast<Uint64>(seconds) * 1000;
    for (;;) {
      display.TakeKeys(keys);
      if (!keys.Empty()) {
        uint8_t k = keys.Pop();
        keys.Clear();
        if (k == 27) return 0;
        break;
      }
      if (seconds > 0 && SDL_GetTicks64() >= until) break;
      SDL_Delay(10);
    }
  }
  g.CloseGraph();
  return 0;
}
