// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "chart/draw/fanfare.h"
#include "platform/keyboard/scripted_keyboard.h"
#include "platform/sound/recording_speaker.h"
#include "tests/draw_support.h"

namespace qv {
namespace {

using test::StartedGraph;
using test::WatchedClock;

// The speaker listens to the virtual clock, so each tone lasts as long as the clock advances while
// it sounds. WatchedClock wraps that clock and notes palette entry 11 at every delay.
class Fanfare : public ::testing::Test {
 protected:
  Fanfare() : watched(clock) {
    clock.AddListener(&speaker);
    // What palette entry 11 shows during each wait.
    watched.on_delay = [this](int ms) { waits.push_back({g.graph.CurrentPalette()[11], ms}); };
  }
  struct Wait {
    int palette;
    int ms;
  };
  VirtualClock clock;
  WatchedClock watched;
  RecordingSpeaker speaker;
  StartedGraph g;
  std::vector<Wait> waits;
};

TEST_F(Fanfare, SweepsDownThenUpInOneMillisecondTones) {
  PlayFanfare(g.graph, speaker, watched);
  std::vector<int> expected;
  // 2000 down to 1700 is 301 tones and 1600 up to 2100 is 501 more; the final 0 makes 803 calls.
  for (int hz = 2000; hz >= 1700; --hz) expected.push_back(hz);
  for (int hz = 1600; hz <= 2100; ++hz) expected.push_back(hz);
  expected.push_back(0);
  EXPECT_EQ(speaker.Calls(), expected);

  const std::vector<Tone>& tones = speaker.Tones();
  ASSERT_EQ(tones.size(), 803u);
  EXPECT_EQ(tones.front(), (Tone{2000, 1}));
  EXPECT_EQ(tones[300], (Tone{1700, 1}));
  EXPECT_EQ(tones[301], (Tone{1600, 1}));
  for (size_t i = 0; i < 801; ++i) ASSERT_EQ(tones[i].ms, 1u) << i;
  // The last tone is held through the closing millisecond, then silence.
  EXPECT_EQ(tones[801], (Tone{2100, 2}));
  EXPECT_EQ(tones[802].hz, 0);
  EXPECT_EQ(speaker.Current(), 0);
  // 801 one-millisecond tones plus the 2 ms last tone give 803 ms.
  EXPECT_EQ(clock.Millis(), 803u);
}

TEST_F(Fanfare, FlashesGreenCyanThenYellow) {
  PlayFanfare(g.graph, speaker, watched);
  ASSERT_EQ(waits.size(), 803u);
  for (size_t i = 0; i < waits.size(); ++i) {
    // Waits 0 to 300 belong to the downward sweep (58), waits 301 to 801 to the upward one (59),
    // and the last wait shows 62.
    const int expected = i < 301 ? 58 : i < 802 ? 59 : 62;
    ASSERT_EQ(waits[i].palette, expected) << i;
    ASSERT_EQ(waits[i].ms, 1) << i;
  }
  EXPECT_EQ(g.graph.CurrentPalette()[11], 62);
}

// A keyboard on which a key turns up at a given moment of virtual time.
class KeyAt : public Keyboard {
 public:
  KeyAt(Clock& clock, uint64_t at_ms, uint8_t code) : clock_(clock), at_(at_ms), code_(code) {}
  bool KeyPressed() override {
    ++polls;
    // Once ReadKey has set taken_, the key is never offered again, so the key turns up exactly
    // once.
    return clock_.Millis() >= at_ && !taken_;
  }
  uint8_t ReadKey() override {
    taken_ = true;
    return code_;
  }
  // The timeout is ignored: the keyboard answers at once without advancing the clock.
  bool WaitForKey(int) override { return KeyPressed(); }
  int polls = 0;

 private:
  Clock& clock_;
  uint64_t at_;
  uint8_t code_;
  bool taken_ = false;
};

class Pulse : public Fanfare {};

TEST_F(Pulse, KeyAlreadyWaitingEndsAfterExactlyOneCycle) {
  KeyAt keys(clock, 0, 'q');
  EXPECT_EQ(PulseUntilKey(g.graph, watched, keys), 'q');
  // One cycle is six steps of 150 ms, 900 ms in all, and the keyboard is polled only once, after
  // the cycle ends.
  ASSERT_EQ(waits.size(), 6u);
  const int expected[6] = {63, 62, 59, 58, 59, 62};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(waits[i].palette, expected[i]) << i;
    EXPECT_EQ(waits[i].ms, 150) << i;
  }
  EXPECT_EQ(keys.polls, 1);
  EXPECT_EQ(clock.Millis(), 900u);
  EXPECT_EQ(g.graph.CurrentPalette()[11], 62);
}

TEST_F(Pulse, KeyIsNoticedOnlyAfterAWholeCycle) {
  // Pressed 0.1 s into the third cycle: the loop finishes that cycle.
  KeyAt keys(clock, 1900, 'x');
  EXPECT_EQ(PulseUntilKey(g.graph, watched, keys), 'x');
  EXPECT_EQ(waits.size(), 18u);
  EXPECT_EQ(keys.polls, 3);
  EXPECT_EQ(clock.Millis(), 2700u);
  for (size_t i = 0; i < waits.size(); ++i) ASSERT_EQ(waits[i].palette, kPulseCycle[i % 6]) << i;
}

TEST_F(Pulse, ExtendedKeyGivesItsFirstCodeAndLeavesTheSecond) {
  ScriptedKeyboard keys;
  keys.Queue().PushExtended(59);  // F1
  // An extended key reads as 0 first, leaving its second code in the queue.
  EXPECT_EQ(PulseUntilKey(g.graph, watched, keys), 0);
  EXPECT_EQ(keys.Queue().Size(), 1u);
  EXPECT_EQ(waits.size(), 6u);
}

TEST_F(Pulse, AfterTheFanfareTheFirstStepIsWhite) {
  PlayFanfare(g.graph, speaker, watched);
  waits.clear();
  KeyAt keys(clock, 0, ' ');
  PulseUntilKey(g.graph, watched, keys);
  // The fanfare leaves entry 11 at 62, yet the pulse still starts from 63.
  EXPECT_EQ(waits.front().palette, 63);
}

}  // namespace
}  // namespace qv
