// SPDX-License-Identifier: MIT
// The terminal's key decoding and drawing, the input hub, the speaker's
// sample timing and the real clock's arithmetic.
#include <gtest/gtest.h>
#include <unistd.h>
#include <chrono>
#include <thread>

#include <string>
#include <vector>

#include "platform/clock/real_clock.h"
#include "platform/clock/virtual_clock.h"
#include "platform/console/console.h"
#include "platform/keyboard/input_hub.h"
#include "platform/keyboard/scripted_keyboard.h"
#include "platform/sound/square_wave.h"
#include "platform/terminal/terminal.h"
#include "tests/console_test_util.h"

namespace qv {
namespace {

// Empties the queue in order into a vector, so a case can compare the whole decoded sequence at
// once.
std::vector<uint8_t> Drain(KeyQueue& q) {
  std::vector<uint8_t> out;
  while (!q.Empty()) out.push_back(q.Pop());
  return out;
}

// Each case uses a fresh decoder and queue, and no case may leave bytes pending. Special keys come
// out as two bytes, 0 and then a code, while plain keys come out as one byte. CR, LF and CR LF
// each give a single 13, and an unknown sequence is dropped whole, so only the character after it
// is queued.
TEST(KeyDecoder, TurnsTerminalBytesIntoKeyCodes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<uint8_t> want;
  };
  const Case cases[] = {
      {"letters", "aZ 9", {'a', 'Z', ' ', '9'}},
      {"enter as CR", "\r", {13}},
      {"enter as LF", "\n", {13}},
      {"CR LF is one enter", "a\r\nb", {'a', 13, 'b'}},
      {"two LFs", "\n\n", {13, 13}},
      {"backspace 127", "\x7f", {8}},
      {"backspace 8", "\b", {8}},
      {"F1 (SS3)", "\x1bOP", {0, 59}},
      {"F4 (SS3)", "\x1bOS", {0, 62}},
      {"F1 (CSI 11~)", "\x1b[11~", {0, 59}},
      {"F5", "\x1b[15~", {0, 63}},
      {"F10", "\x1b[21~", {0, 68}},
      {"F12", "\x1b[24~", {0, 134}},
      {"F1 Linux console", "\x1b[[A", {0, 59}},
      {"up", "\x1b[A", {0, 72}},
      {"down", "\x1b[B", {0, 80}},
      {"right", "\x1b[C", {0, 77}},
      {"left", "\x1b[D", {0, 75}},
      {"up application mode", "\x1bOA", {0, 72}},
      {"home", "\x1b[H", {0, 71}},
      {"home 1~", "\x1b[1~", {0, 71}},
      {"end", "\x1b[F", {0, 79}},
      {"end 4~", "\x1b[4~", {0, 79}},
      {"delete", "\x1b[3~", {0, 83}},
      {"insert", "\x1b[2~", {0, 82}},
      {"page up, page down", "\x1b[5~\x1b[6~", {0, 73, 0, 81}},
      {"ctrl-up keeps the key", "\x1b[1;5A", {0, 72}},
      {"unknown sequence dropped", "\x1b[99~x", {'x'}},
      {"unknown final dropped", "\x1b[200zq", {'q'}},
      {"alt-a (esc and a together)",
       "\x1b"
       "a",
       {0, 30}},
      {"alt-shift-m",
       "\x1b"
       "M",
       {0, 50}},
      {"alt-q",
       "\x1b"
       "q",
       {0, 16}},
      {"alt-1, alt-0",
       "\x1b"
       "1\x1b"
       "0",
       {0, 120, 0, 129}},
      {"alt with a sign",
       "\x1b"
       ",",
       {0, 0}},
      {"esc then enter", "\x1b\r", {27, 13}},
      {"utf-8 e acute", "\xc3\xa9", {0x82}},
      {"utf-8 pound", "\xc2\xa3", {0x9c}},
      {"utf-8 with no cp437 form",
       "\xe2\x82\xac"
       "a",
       {'?', 'a'}},
      {"cp437 control symbols typed", "\xe2\x99\xaa\xe2\x8c\x82", {'?', '?'}},  // a note, a house
      {"nul ignored", std::string("a\0b", 3), {'a', 'b'}},
      {"keys and sequences mixed", "ab\x1b[Ac\r", {'a', 'b', 0, 72, 'c', 13}},
  };
  for (const Case& c : cases) {
    KeyDecoder d;
    KeyQueue q;
    d.Feed(c.bytes, q);
    EXPECT_FALSE(d.Pending()) << c.name;
    EXPECT_EQ(Drain(q), c.want) << c.name;
  }
}

// An escape sequence or a UTF-8 character can arrive across separate reads. The decoder holds the
// front part, reports Pending, and queues nothing until the rest comes.
TEST(KeyDecoder, SequencesSplitAcrossReadsWaitForTheirRest) {
  KeyDecoder d;
  KeyQueue q;
  d.Feed("\x1b", q);
  EXPECT_TRUE(d.Pending());
  d.Feed("[", q);
  EXPECT_TRUE(d.Pending());
  d.Feed("1", q);
  d.Feed("5~", q);
  EXPECT_EQ(Drain(q), (std::vector<uint8_t>{0, 63}));
  d.Feed("\xc3", q);
  EXPECT_TRUE(q.Empty());
  d.Feed("\xa9", q);
  EXPECT_EQ(Drain(q), (std::vector<uint8_t>{0x82}));
}

// The two constructor flags decide what a non-ASCII byte means. With UTF-8 the two bytes of é
// become the single code 0x82; as code-page bytes they pass through one by one; with neither flag
// set they are dropped.
TEST(KeyDecoder, BytesOutsideAsciiFollowTheLocale) {
  struct Case {
    bool utf8, cp437;
    std::vector<uint8_t> want;
  };
  for (const Case& c : {Case{true, false, {0x82}}, Case{false, true, {0xc3, 0xa9}}, Case{false, false, {}}}) {
    KeyDecoder d(c.utf8, c.cp437);
    KeyQueue q;
    d.Feed("\xc3\xa9", q);
    EXPECT_EQ(Drain(q), c.want) << c.utf8 << c.cp437;
  }
}

// Expire settles whatever is held when no more bytes come: a lone ESC becomes key 27, while an
// unfinished sequence yields nothing.
TEST(KeyDecoder, ALoneEscSettlesAsTheEscKey) {
  KeyDecoder d;
  KeyQueue q;
  d.Feed("\x1b", q);
  EXPECT_TRUE(q.Empty());
  d.Expire(q);
  EXPECT_EQ(Drain(q), (std::vector<uint8_t>{27}));
  EXPECT_FALSE(d.Pending());
  // A sequence cut off for good is dropped, not typed.
  d.Feed("\x1b[1", q);
  d.Expire(q);
  EXPECT_TRUE(q.Empty());
}

// Terminal replies (CSI, APC, DCS and OSC strings, ended by their final byte, by ESC backslash or
// by BEL) go whole to the listener and never reach the key queue, even when split across reads.
// Cursor keys with modifiers stay keys.
TEST(KeyDecoder, TheTerminalsAnswersAreNoKeysAndGoToTheListener) {
  struct Case {
    const char* name;
    std::vector<std::string> reads;  // as they arrive
    std::vector<uint8_t> keys;
    std::vector<std::string> answers;
  };
  const Case cases[] = {
      {"device attributes", {"\x1b[?63;1;2;4;6c"}, {}, {"\x1b[?63;1;2;4;6c"}},
      {"status report between keys", {"a\x1b[0nb"}, {'a', 'b'}, {"\x1b[0n"}},
      {"cell size", {"\x1b[6;20;9t"}, {}, {"\x1b[6;20;9t"}},
      {"graphics attributes", {"\x1b[?2;0;600;455S"}, {}, {"\x1b[?2;0;600;455S"}},
      {"kitty graphics answer", {"\x1b_Gi=31;OK\x1b\\x"}, {'x'}, {"\x1b_Gi=31;OK\x1b\\"}},
      {"version string", {"\x1bP>|XTerm(379)\x1b\\"}, {}, {"\x1bP>|XTerm(379)\x1b\\"}},
      {"colour answer ended by BEL", {"\x1b]11;rgb:0/0/0\a"}, {}, {"\x1b]11;rgb:0/0/0\a"}},
      {"answer split across reads",
       {"\x1b_Gi=31", ";OK\x1b", "\\", "\x1b[?6", "2;c"},
       {},
       {"\x1b_Gi=31;OK\x1b\\", "\x1b[?62;c"}},
      {"keys stay keys", {"\x1b[A\x1b[1;5C"}, {0, 72, 0, 77}, {}},
  };
  for (const Case& c : cases) {
    KeyDecoder d;
    std::vector<std::string> answers;
    d.SetReplyListener([&answers](std::string_view a) { answers.emplace_back(a); });
    KeyQueue q;
    for (const std::string& bytes : c.reads) d.Feed(bytes, q);
    EXPECT_FALSE(d.Pending()) << c.name;
    EXPECT_EQ(Drain(q), c.keys) << c.name;
    EXPECT_EQ(answers, c.answers) << c.name;
  }
  // Without a listener answers are dropped; a string that never ends was
  // Alt with a key (here Alt-Shift-P) and ordinary keys after all.
  KeyDecoder d;
  KeyQueue q;
  // The device-attributes reply vanishes because there is no listener. "\x1bP" opens a string that
  // never ends, so Expire turns it back into Alt-Shift-P (0, 25) followed by the 'q' after it.
  d.Feed("\x1b[?62;4c\x1bPq", q);
  EXPECT_TRUE(q.Empty());
  d.Expire(q);
  EXPECT_EQ(Drain(q), (std::vector<uint8_t>{0, 25, 'q'}));
}

// Byte 3 sets the flag that BreakPending reads and is left out of the queue, so 'a' and 'b' arrive
// next to each other.
TEST(KeyDecoder, CtrlCRaisesTheBreakAndGivesNoKey) {
  test::BreakGuard guard;
  KeyDecoder d;
  KeyQueue q;
  d.Feed(
      "a\x03"
      "b",
      q);
  EXPECT_TRUE(BreakPending());
  EXPECT_EQ(Drain(q), (std::vector<uint8_t>{'a', 'b'}));
}

// Attributes are EGA colour indexes, whose numbering swaps blue and red against ANSI: index 1
// gives 34 or 44, and index 4 gives 41. Bright 14 gives 93 and 12 gives 91, and blink adds 5. An
// attribute equal to the normal one resets to the terminal's own colours.
TEST(TerminalDrawing, ColoursAreTheEgaOnes) {
  const TextAttr normal{7, 0, false};
  struct Case {
    TextAttr attr;
    ColourMode mode;
    std::string want;
  };
  const Case cases[] = {
      {{14, 1, false}, ColourMode::kAnsi16, "\x1b[0;93;44m"},
      {{12, 1, true}, ColourMode::kAnsi16, "\x1b[0;5;91;44m"},
      {{1, 3, false}, ColourMode::kAnsi16, "\x1b[0;34;46m"},
      {{6, 4, false}, ColourMode::kAnsi16, "\x1b[0;33;41m"},
      {{0, 7, false}, ColourMode::kAnsi16, "\x1b[0;30;47m"},
      {{11, 1, false}, ColourMode::kTrueColour, "\x1b[0;38;2;85;255;255;48;2;0;0;170m"},
      {{6, 0, false}, ColourMode::kTrueColour, "\x1b[0;38;2;170;85;0;48;2;0;0;0m"},
      // The normal attribute is the terminal's own colours.
      {{7, 0, false}, ColourMode::kTrueColour, "\x1b[0m"},
      {{7, 0, true}, ColourMode::kAnsi16, "\x1b[0;5m"},
  };
  for (const Case& c : cases) EXPECT_EQ(SgrFor(c.attr, normal, c.mode), c.want);
  // "truecolor" and "24bit" select 24-bit colour; a null or empty value falls back to 16 colours.
  EXPECT_EQ(ColourModeFromEnv("truecolor"), ColourMode::kTrueColour);
  EXPECT_EQ(ColourModeFromEnv("24bit"), ColourMode::kTrueColour);
  EXPECT_EQ(ColourModeFromEnv(nullptr), ColourMode::kAnsi16);
  EXPECT_EQ(ColourModeFromEnv(""), ColourMode::kAnsi16);
}

// The painter keeps what it last sent. The first Paint clears the screen with CSI 2J, a Paint with
// no changes sends nothing, and Invalidate forces the full redraw again.
TEST(TerminalDrawing, OnlyChangedCellsAreRedrawn) {
  ScriptedKeyboard keys;
  ProgramControl control;
  Console con(keys, control);
  ScreenPainter painter(ColourMode::kAnsi16);
  const std::string first = painter.Paint(con);
  EXPECT_NE(first.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(painter.Paint(con), "");  // nothing changed

  // GotoXY takes the column first, while the escape takes the row first, so (10, 5) becomes CSI
  // 5;10H. Byte 219 is sent as the UTF-8 full block, and after the two cells the cursor is left at
  // column 12.
  con.GotoXY(10, 5);
  con.TextColor(14);
  con.TextBackground(1);
  con.Write(std::string("A") + static_cast<char>(219));
  const std::string out = painter.Paint(con);
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(out.find("\x1b[5;10H\x1b[0;93;44mA\xe2\x96\x88"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[5;12H"), std::string::npos);  // the cursor after them
  // The size bound shows that only the two changed cells were sent, not the whole screen.
  EXPECT_LT(out.size(), 60u);

  con.GotoXY(1, 1);
  // A cursor move with no changed cells sends only the move.
  EXPECT_EQ(painter.Paint(con), "\x1b[1;1H");
  painter.Invalidate();
  EXPECT_NE(painter.Paint(con).find("\x1b[2J"), std::string::npos);
}

TEST(TerminalSize, SmallOrMissingTerminalIsRefusedWithOneLine) {
  // A pipe is not a terminal.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // A pipe end is not a terminal, so a message comes back that names the program and the 80 by 25
  // minimum, on a single line with no newline.
  const std::string msg = TerminalSizeProblem(fds[1], "qvsetup");
  EXPECT_NE(msg.find("qvsetup: "), std::string::npos);
  EXPECT_NE(msg.find("80 columns by 25 rows"), std::string::npos);
  EXPECT_EQ(msg.find('\n'), std::string::npos);
  close(fds[0]);
  close(fds[1]);
}

// ---- input hub ----------------------------------------------------------------

struct FakeSource : KeySource {
  // Keys handed to the queue on the next Poll and then forgotten. polls counts the calls, so tests
  // can see how often the hub polled, and ended is what Ended reports.
  std::vector<uint8_t> arriving;
  int polls = 0;
  bool ended = false;
  void Poll(KeyQueue& q) override {
    ++polls;
    for (uint8_t k : arriving) q.Push(k);
    arriving.clear();
  }
  bool Ended() const override { return ended; }
};

TEST(InputHub, CollectsKeysFromEverySource) {
  test::BreakGuard guard;
  InputHub hub;
  FakeSource a, b;
  hub.AddSource(&a);
  hub.AddSource(&b);
  // A source added twice keeps one entry, so 'x' is read only once. Keys come from a before b, and
  // after RemoveSource b's keys are never polled.
  hub.AddSource(&a);  // once is enough
  EXPECT_FALSE(hub.KeyPressed());
  a.arriving = {'x'};
  b.arriving = {0, 59};
  // WaitForKey(0) polls at once and reports the keys already there without waiting.
  EXPECT_TRUE(hub.WaitForKey(0));
  EXPECT_EQ(hub.ReadKey(), 'x');
  EXPECT_EQ(hub.ReadKey(), 0);
  EXPECT_EQ(hub.ReadKey(), 59);
  hub.RemoveSource(&b);
  b.arriving = {'y'};
  EXPECT_FALSE(hub.KeyPressed());
}

// These sources have no descriptor to wait on, so a 35 ms wait polls, sleeps a slice and polls
// again. Between 2 and 10 polls shows the wait neither returned after one poll nor spun.
TEST(InputHub, WaitWithoutDescriptorsSleepsInSlicesUntilTheTime) {
  test::BreakGuard guard;
  InputHub hub;
  FakeSource a;
  hub.AddSource(&a);
  EXPECT_FALSE(hub.WaitForKey(35));
  EXPECT_GE(a.polls, 2);   // polled again after sleeping
  EXPECT_LE(a.polls, 10);  // slices of about 10 ms, not a busy loop
}

// The hub counts as ended only when every source has ended. Then WaitForKey returns false at once,
// even for a long time, and ReadKey gives 0 instead of blocking.
TEST(InputHub, EndedInputEndsAReadInsteadOfWaitingForEver) {
  test::BreakGuard guard;
  InputHub hub;
  FakeSource a, b;
  hub.AddSource(&a);
  hub.AddSource(&b);
  a.ended = true;
  EXPECT_FALSE(hub.Ended()) << "one source can still deliver";
  b.ended = true;
  EXPECT_TRUE(hub.Ended());
  EXPECT_FALSE(hub.WaitForKey(100000));
  EXPECT_EQ(hub.ReadKey(), 0);
  // Keys that arrived before the end are still read.
  b.arriving = {'q'};
  // A source that still has keys waiting keeps the hub from counting as ended.
  EXPECT_FALSE(hub.Ended());
  EXPECT_EQ(hub.ReadKey(), 'q');
}

// ---- speaker ----------------------------------------------------------------

struct BufferSink : AudioSink {
  std::vector<int16_t> samples;
  // Keeps every sample it is given and reports an empty queue, so the speaker never waits on this
  // sink.
  void Queue(const int16_t* s, size_t n) override { samples.insert(samples.end(), s, s + n); }
  size_t Queued() const override { return 0; }
};

// Samples run at 44.1 per millisecond, so 151 steps of 1 ms should give about 6659 samples and the
// 200 ms tone 8820 more. Each total must land within one sample, however the single steps round.
TEST(SquareWaveSpeaker, DelaysQueueExactlyTheirTime) {
  BufferSink sink;
  SquareWaveSpeaker speaker(&sink);
  // The ready chirp: 151 steps of 1 ms.
  for (int f = 1100; f <= 1250; ++f) {
    speaker.Sound(f);
    speaker.Elapse(1);
  }
  speaker.NoSound();
  EXPECT_NEAR(static_cast<double>(sink.samples.size()), 151 * 44.1, 1.0);
  speaker.Sound(100);
  speaker.Elapse(200);
  speaker.NoSound();
  EXPECT_NEAR(static_cast<double>(sink.samples.size()), 151 * 44.1 + 200 * 44.1, 1.0);
}

// The 500 ms before any Sound queue nothing. One second at 441 Hz gives 44100 samples and about
// 441 rises from negative to positive, one per period.
TEST(SquareWaveSpeaker, ToneHasItsFrequencyAndSilenceIsNotPiledUp) {
  BufferSink sink;
  SquareWaveSpeaker speaker(&sink);
  speaker.Elapse(500);  // silence with nothing playing: nothing queued
  EXPECT_TRUE(sink.samples.empty());
  speaker.Sound(441);
  speaker.Elapse(1000);
  speaker.NoSound();
  ASSERT_EQ(sink.samples.size(), 44100u);
  int rises = 0;
  for (size_t i = 1; i < sink.samples.size(); ++i) rises += sink.samples[i - 1] < 0 && sink.samples[i] > 0;
  EXPECT_NEAR(rises, 441, 1);
}

// A device that takes a buffer of 512 samples at a time and plays its queue
// while the speaker waits for it.
struct PlayingSink : AudioSink {
  std::vector<int16_t> samples;
  size_t played = 0;
  void Queue(const int16_t* s, size_t n) override { samples.insert(samples.end(), s, s + n); }
  size_t Queued() const override { return samples.size() - played; }
  size_t BufferSamples() const override { return 512; }
  // Stands in for the device playing: all but n samples are marked played, so Queued drops to n at
  // once.
  void WaitUntilQueuedAtMost(size_t n) override {
    if (Queued() > n) played = samples.size() - n;
  }
};

TEST(SquareWaveSpeaker, KeepsTimeWithTheDeviceBehindALeadOfOneBuffer) {
  PlayingSink sink;
  SquareWaveSpeaker speaker(&sink);
  // The fanfare's first sweep: 301 tones of 1 ms.
  for (int f = 2000; f >= 1700; --f) {
    speaker.Sound(f);
    speaker.Elapse(1);
    ASSERT_LE(sink.Queued(), 512u) << "never more than a buffer ahead of the program";
  }
  speaker.NoSound();
  ASSERT_GE(sink.samples.size(), 512u);
  for (size_t i = 0; i < 512; ++i) ASSERT_EQ(sink.samples[i], 0) << "the lead of silence, at " << i;
  EXPECT_NE(sink.samples[512], 0) << "then the tone at once";
  EXPECT_NEAR(static_cast<double>(sink.samples.size()), 512 + 301 * 44.1, 1.0);
  // Played out and silent: the next sound starts behind a new lead.
  sink.played = sink.samples.size();
  const size_t before = sink.samples.size();
  speaker.Sound(100);
  speaker.Elapse(10);
  speaker.NoSound();
  EXPECT_EQ(sink.samples.size() - before, 512u + 441u);
  EXPECT_EQ(sink.samples[before + 511], 0);
  EXPECT_NE(sink.samples[before + 512], 0);
}

TEST(SquareWaveSpeaker, SilenceKeepsTheNextToneInTimeButIsNotFedForEver) {
  PlayingSink sink;
  SquareWaveSpeaker speaker(&sink);
  speaker.Sound(1000);
  speaker.Elapse(10);
  speaker.NoSound();
  // A 20 ms pause after the tone is queued as 882 samples. Later silence adds nothing, whether the
  // device still holds samples or has run dry.
  speaker.Elapse(20);  // a pause behind the tone: queued, it keeps the next tone's time
  EXPECT_EQ(sink.samples.size(), 512u + 441u + 882u);
  for (int step = 0; step < 50; ++step) speaker.Elapse(150);  // the pulse: nothing more
  EXPECT_EQ(sink.samples.size(), 512u + 441u + 882u);
  const size_t resting = sink.samples.size();
  sink.played = sink.samples.size();
  speaker.Elapse(150);
  EXPECT_EQ(sink.samples.size(), resting) << "a device that has run dry is left alone";
}

// Each Sound replaces the one before with no Elapse between them, so no time passes and none of
// them leaves samples.
TEST(SquareWaveSpeaker, ATonReplacedBeforeAnyTimePassedLeavesNoSamples) {
  BufferSink sink;
  SquareWaveSpeaker speaker(&sink);
  for (int f = 500; f <= 1500; ++f) speaker.Sound(f);
  speaker.NoSound();
  EXPECT_TRUE(sink.samples.empty());
}

TEST(SquareWaveSpeaker, LearnsTimeFromTheClockItListensTo) {
  BufferSink sink;
  SquareWaveSpeaker speaker(&sink);
  VirtualClock clock;
  // As a listener the speaker learns of the virtual clock's Delay calls, so a 100 ms delay gives
  // 4410 samples with no Elapse.
  clock.AddListener(&speaker);
  speaker.Sound(1000);
  clock.Delay(100);
  speaker.NoSound();
  EXPECT_NEAR(static_cast<double>(sink.samples.size()), 4410.0, 1.0);
}

TEST(SquareWaveSpeaker, WithoutADeviceTimePassesSilentlyAndALateDeviceStartsClean) {
  SquareWaveSpeaker speaker(nullptr);
  speaker.Sound(1000);
  speaker.Elapse(10);  // nowhere to go: nothing is kept for later
  BufferSink sink;
  // Only the 10 ms that pass after SetSink are queued, 441 samples; the earlier 10 ms with a null
  // sink left nothing behind.
  speaker.SetSink(&sink);
  speaker.Elapse(10);
  speaker.NoSound();
  EXPECT_EQ(sink.samples.size(), 441u);
}

// ---- real clock ---------------------------------------------------------------

TEST(RealClock, TicksRunAt18Point2PerSecondFromMidnight) {
  // Fixed expectations at midnight, one second, one hour and the day's last second; a change to
  // the tick rate or its rounding shows in each.
  EXPECT_EQ(TicksForMsOfDay(0), 0u);
  EXPECT_EQ(TicksForMsOfDay(1000), 18u);
  EXPECT_EQ(TicksForMsOfDay(3600 * 1000), 65543u);
  EXPECT_EQ(TicksForMsOfDay(86399000), 1573021u);
}

TEST(RealClock, DateOverrideGetsItsWeekday) {
  struct Case {
    Date date;
    int weekday;
  };
  // Weekdays count from Sunday as 0: 10 June 1993 and 5 May 1960 were Thursdays (4), 29 February
  // 2000 was a Tuesday (2) and 1 January 1900 was a Monday (1).
  const Case cases[] = {{{1993, 6, 10, 0}, 4}, {{1960, 5, 5, 0}, 4}, {{2000, 2, 29, 0}, 2}, {{1900, 1, 1, 0}, 1}};
  for (const Case& c : cases) {
    RealClock clock(c.date);
    Date d = clock.GetDate();
    EXPECT_EQ(d.weekday, c.weekday) << c.date.year;
    EXPECT_EQ(d.day, c.date.day);
  }
  // Without a date the clock reads the real day, and Ticks stays below one day's count.
  RealClock now;
  Date today = now.GetDate();
  EXPECT_GE(today.year, 2020);
  EXPECT_LT(now.Ticks(), kTicksPerDay);
}

// Delays keep to their sum: each ends a fixed time after the one before was
// due, so a run of 1 ms delays (the sounds' steps) lasts as long as its sum
// however long each wake-up takes; but after the program was busy for long,
// time starts again from now rather than rushing to catch up.
class DueRecordingClock : public RealClock {
 public:
  // Each due time passed to SleepUntil, in order. The override records it without sleeping, so the
  // test sees the schedule quickly.
  std::vector<std::chrono::steady_clock::time_point> dues;

 protected:
  void SleepUntil(std::chrono::steady_clock::time_point due) override { dues.push_back(due); }
};

TEST(RealClock, DelaysKeepToTheirSumAndRestartAfterAStall) {
  using namespace std::chrono;
  DueRecordingClock clock;
  const auto start = steady_clock::now();
  for (int i = 0; i < 50; ++i) clock.Delay(1);
  // Zero and negative delays record no due, which leaves the 50 from the loop.
  clock.Delay(0);  // no time, no sleep
  clock.Delay(-5);
  ASSERT_EQ(clock.dues.size(), 50u);
  // Consecutive dues are exactly 1 ms apart, counted from the previous due rather than from when
  // each call ran.
  for (size_t i = 1; i < clock.dues.size(); ++i) EXPECT_EQ(clock.dues[i] - clock.dues[i - 1], milliseconds(1)) << i;
  EXPECT_GE(clock.dues.front(), start + milliseconds(1));

  // Busy for longer than the 20 ms a run may fall behind: the next delay is
  // counted from now, not from when the last one was due.
  std::this_thread::sleep_until(clock.dues.back() + milliseconds(40));
  const auto after_stall = steady_clock::now();
  // The thread woke 40 ms after the last due, beyond the 20 ms a run may lag, so this delay is due
  // 10 ms after now.
  clock.Delay(10);
  EXPECT_GE(clock.dues.back(), after_stall + milliseconds(10));
}

}  // namespace
}  // namespace qv
