// SPDX-License-Identifier: MIT
// The window backend without a screen: key translation, and that start-up
// refuses to run in a window nobody can see.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "chart/draw/startup.h"
#include "platform/window/sdl/sdl_display.h"

namespace qv {
namespace {

// Pops every queued code in order, which leaves the queue empty.
std::vector<int> Drain(KeyQueue& q) {
  std::vector<int> codes;
  while (!q.Empty()) codes.push_back(q.Pop());
  return codes;
}

// Function and arrow keys give two codes, 0 and then a second code. Ctrl with a letter gives the
// letter's place in the alphabet, for example Ctrl-Z gives 26. A plain 'a' and a lone Shift queue
// nothing through this path.
TEST(WindowKeys, KeysGiveTheirClassicCodes) {
  struct Case {
    SDL_Keycode sym;
    uint16_t mod;
    std::vector<int> codes;
  } cases[] = {
      {SDLK_RETURN, 0, {13}},         {SDLK_KP_ENTER, 0, {13}},    {SDLK_ESCAPE, 0, {27}},
      {SDLK_BACKSPACE, 0, {8}},       {SDLK_TAB, 0, {9}},          {SDLK_F1, 0, {0, 59}},
      {SDLK_F10, 0, {0, 68}},         {SDLK_F12, 0, {0, 134}},     {SDLK_UP, 0, {0, 72}},
      {SDLK_DELETE, 0, {0, 83}},      {SDLK_PAGEDOWN, 0, {0, 81}}, {SDLK_a, KMOD_LCTRL, {1}},
      {SDLK_z, KMOD_RCTRL, {26}},     {SDLK_c, KMOD_LCTRL, {3}},   {SDLK_a, 0, {}},
      {SDLK_LSHIFT, KMOD_LSHIFT, {}},
  };
  for (const Case& c : cases) {
    KeyQueue q;
    // Without a break handler, Ctrl-C is queued as code 3 like any other Ctrl letter.
    KeyCodesForSdlKey(c.sym, c.mod, q, nullptr);
    EXPECT_EQ(Drain(q), c.codes) << SDL_GetKeyName(c.sym);
  }
}

TEST(WindowKeys, CtrlCRaisesTheBreakWhenAsked) {
  KeyQueue q;
  int breaks = 0;
  // With a handler, Ctrl-C calls it once, returns true and queues no code.
  EXPECT_TRUE(KeyCodesForSdlKey(SDLK_c, KMOD_LCTRL, q, [&breaks] { ++breaks; }));
  EXPECT_EQ(breaks, 1);
  EXPECT_TRUE(q.Empty());
}

TEST(WindowKeys, TextGivesAsciiAndAQuestionMarkForOthers) {
  KeyQueue q;
  KeyCodesForSdlText("aB1 ~", q);
  EXPECT_EQ(Drain(q), (std::vector<int>{'a', 'B', '1', ' ', '~'}));
  KeyCodesForSdlText("\xC3\xA9x\xE2\x82\xAC\xC3\x9F", q);  // e-acute, x, euro sign, sharp s
  EXPECT_EQ(Drain(q), (std::vector<int>{130, 'x', '?', 225}));
  KeyCodesForSdlText("\xE2\x99\xAA\xE2\x8C\x82", q);  // a note and a house: code page control symbols
  EXPECT_EQ(Drain(q), (std::vector<int>{'?', '?'}));
}

// Sets environment variables for one test and puts them back afterwards.
class ScopedEnv {
 public:
  void Set(const char* name, const char* value) {
    // The old value, or the fact that there was none, is saved before the change. A null value
    // unsets the variable.
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // Values are put back in reverse order, so a name set twice ends with the value it had before
    // the first Set.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(WindowDetect, NoScreenMeansNoGraphicsHardware) {
  struct Case {
    const char* what;
    const char* display;
    const char* wayland;
    const char* driver;
  } cases[] = {
      {"no display variables", nullptr, nullptr, nullptr},
      {"empty display variables", "", "", nullptr},
      {"the invisible offscreen driver", ":4093", nullptr, "offscreen"},
      {"the dummy driver", ":4093", nullptr, "dummy"},
      {"a display that is not there", ":4093", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // Each case gets its own ScopedEnv, so its variables are put back before the next case sets
    // them.
    ScopedEnv env;
    env.Set("DISPLAY", c.display);
    env.Set("WAYLAND_DISPLAY", c.wayland);
    env.Set("SDL_VIDEODRIVER", c.driver);
    ProgramControl control;
    SdlDisplay display(control, nullptr);
    // Detect must report grNotDetected and Open must fail, whether the display variables are unset
    // or empty, the driver is offscreen or dummy, or the display is not there.
    EXPECT_EQ(display.Detect(), grNotDetected) << c.what;
    EXPECT_FALSE(display.Open()) << c.what;
  }
}

TEST(WindowDetect, StartUpWithoutAScreenFailsWithAdvice) {
  ScopedEnv env;
  env.Set("DISPLAY", nullptr);
  env.Set("WAYLAND_DISPLAY", nullptr);
  ProgramControl control;
  SdlDisplay display(control, nullptr);
  Graph g(&display);
  // With both display variables unset, start-up must fail with exit code 1, the failure text and
  // advice that names the snapshot option.
  StartupResult r = StartChartGraphics(g);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failure, "Graphics init error: Graphics hardware not detected");
  EXPECT_EQ(r.advice,
            "qvchart: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); try qvchart --snapshot chart.png");
  EXPECT_EQ(r.exit_code, 1);
}

}  // namespace
}  // namespace qv
