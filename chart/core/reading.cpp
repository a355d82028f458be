// SPDX-License-Identifier: MIT
#include "chart/core/reading.h"

#include <array>

namespace qv {
namespace {

// Every distinct reading line, each kept once; the table below refers to
// them by number. Trailing blanks are part of the texts.
constexpr std::array<std::string_view, 112> kLines = {
    /*   0 */ "TRIPLE HIGH -- TODAY IS YOUR DAY!  Today is an outstanding period of",
    /*   1 */ "time with all three rhythms in the positive part of their cycles.   ",
    /*   2 */ "You can take full advantage of this day by seizing the moment and   ",
    /*   3 */ "going all out in all that you do.                                  ",
    /*   4 */ "Your Intellectual rhythm is passing through zero today as it begins ",
    /*   5 */ "a new phase. Your Physical and Emotional rhythms are positive making",
    /*   6 */ "it a great day for you Physically and Emotionally.  However, with   ",
    /*   7 */ "the critical day Intellectualy it is most important that you keep a ",
    /*   8 */ "close eye on your thinking.  This is an accident-prone day.         ",
    /*   9 */ "Positive Emotions along with high energy and stamina are yours this ",
    /*  10 */ "excellent day, and you should be feeling very well.  However, since ",
    /*  11 */ "you are low in your Intellectual rhythm utmost caution should be    ",
    /*  12 */ "followed in weighing all decisions.                                ",
    /*  13 */ "Your Emotional rhythm is passing through zero today as it begins a  ",
    /*  14 */ "new phase.  Since your Physical and Intellectual rhythms are in the ",
    /*  15 */ "positive, a sense of well being will influence your actions and     ",
    /*  16 */ "thinking.  However, it is wise to guard your Emotions as you may    ",
    /*  17 */ "feel weary and lethargic.  This is an accident-prone day.           ",
    /*  18 */ "Your Emotional and Intellectual rhythms are passing through zero    ",
    /*  19 */ "today as they Begin a new phase.  You may feel depressed Emotionally",
    /*  20 */ "and Intellectually, but Physically you will have plenty of energy   ",
    /*  21 */ "and endurance. Today, it is important that you think before you act.",
    /*  22 */ "This is an accident-prone day.                                     ",
    /*  23 */ "new phase.  Although your Physical rhythm is positive, it is offset ",
    /*  24 */ "by the critical status of your Emotional rhythm.  Your Intellectual ",
    /*  25 */ "rhythm is low, and this combination requires that you think twice to",
    /*  26 */ "prevent problems and pitfalls.  This is an accident-prone day.      ",
    /*  27 */ "Your Physical and Intellectual high rhythms are only detracted from ",
    /*  28 */ "by the low Emotional rhythm.  Try not to let the possible blues from",
    /*  29 */ "the Emotional rhythm affect your day.  Concentrate on Physical and  ",
    /*  30 */ "Intellectual pursuits for which you are in top form.                ",
    /*  31 */ "a new phase.  You should concentrate on Physical activities that do ",
    /*  32 */ "require much concentration.  Take into consideration the critical   ",
    /*  33 */ "condition of your Intellectual rhythm If making any decisions.  You ",
    /*  34 */ "may be feeling low Emotionally.  This is an accident-prone day.     ",
    /*  35 */ "With your Physical rhythm on high, Physical activities of all sorts ",
    /*  36 */ "are possible.  However, since your Emotional & Intellectual rhythms ",
    /*  37 */ "are low you should closely monitor your Emotions and think twice in ",
    /*  38 */ "all decision making to avoid any pitfalls.                         ",
    /*  39 */ "Your Physical rhythm is passing through zero today as it begins a   ",
    /*  40 */ "new phase. This results in Physical instability and being physically",
    /*  41 */ "spent.  Compensation can be found from your positive Emotional and  ",
    /*  42 */ "Intellectual condition.  This is an accident-prone day.             ",
    /*  43 */ "Both Physical and Intellectual rhythms are passing through zero     ",
    /*  44 */ "today as each begins a new phase.  This results in an intensified   ",
    /*  45 */ "critical disposition Physically, and you should allow your favorable",
    /*  46 */ "Emotional disposition to guide you on this day.                     ",
    /*  47 */ "Although you may feel Physically spent, your Emotions are in the    ",
    /*  48 */ "positive part of their cycle.  This provides you some compensation  ",
    /*  49 */ "for the critical condition your Physical rhythm is in as it passes  ",
    /*  50 */ "through zero to Begin a new phase.  Awareness is essential in making",
    /*  51 */ "adjustments to, and overcoming your intellectual low.               ",
    /*  52 */ "Both Physical and Emotional rhythms are passing through zero today  ",
    /*  53 */ "as each begins a new phase.  Extra care should be taken in all      ",
    /*  54 */ "deliberations.  Clear thinking is favored by your Intellectual high.",
    /*  55 */ "All three rhythms are passing through zero today as each begins a   ",
    /*  56 */ "new phase.  It is best to take things slow and easy, and to be calm.",
    /*  57 */ "Extreme caution should be taken in all that you do, and in all      ",
    /*  58 */ "decisions that you make.  This is an accident-prone day.            ",
    /*  59 */ "as each begins a new phase.  This results in exposing you to a      ",
    /*  60 */ "sluggish disposition, which coupled with a low in the Intellectual  ",
    /*  61 */ "cycle, indicates special care should be taken to avoid trouble.     ",
    /*  62 */ "new phase.  You will be operating under a Intellectual plus, however",
    /*  63 */ "you probably will feel wiped out Physically and depressed           ",
    /*  64 */ "Emotionally.  This is an accident-prone day.                        ",
    /*  65 */ "Both your Physical and Intellectual rhythms are passing through zero",
    /*  66 */ "today as they Begin a new phase.  This may result in you feeling    ",
    /*  67 */ "Physically spent and unstable. Your low Emotional rhythm may result ",
    /*  68 */ "in you feeling down or low.  This combination could result in a very",
    /*  69 */ "trying and exceptionally enervating day.                            ",
    /*  70 */ "This is an accident prone day.                                     ",
    /*  71 */ "new phase.  The Emotional and Intellectual lows will further        ",
    /*  72 */ "intensify the drained feeling that characterizes today Physically.  ",
    /*  73 */ "Your Physical low gives you a weary feeling which can easily be     ",
    /*  74 */ "offset by utilizing your high Emotional and sharp Intellectual      ",
    /*  75 */ "state.  Physical activities should be avoided, but fully enjoy other",
    /*  76 */ "pursuits of life.                                                  ",
    /*  77 */ "a new phase.  You feel tired due to your low Physical rhythm.  You  ",
    /*  78 */ "can concentrate on having a good day as a result of the high        ",
    /*  79 */ "Emotional rhythm influencing your system.  The high Emotional cycle ",
    /*  80 */ "can assist you through the day If you allow it to.                  ",
    /*  81 */ "Physically and Intellectually this is a below par day for you.  You ",
    /*  82 */ "feel weary Physically, and Intellectually you should think twice in ",
    /*  83 */ "decision making.  Your best course for the day is to focus on your  ",
    /*  84 */ "capacity for creative work and to fully utilize your high Emotional ",
    /*  85 */ "rhythm.                                                            ",
    /*  86 */ "new phase. Coupled with the Physical low, these conditions gravitate",
    /*  87 */ "feelings of weariness and blues.  Your best approach is to utilize  ",
    /*  88 */ "your Intellectual high, letting it dominate your actions.           ",
    /*  89 */ "Extra caution must be observed today in all decision making and all ",
    /*  90 */ "activities you undertake.  Your Emotional and Intellectual rhythms  ",
    /*  91 */ "are passing through zero as they Begin a new phase.  Additionally   ",
    /*  92 */ "the Physical rhythm is low, so extreme preparedness must be in mind ",
    /*  93 */ "int he undertaking of all activities. This is an accident-prone day.",
    /*  94 */ "new phase. Coupled with the Physical and Intellectual lows, you will",
    /*  95 */ "experience Physical fatigue along with feeling uninspired.  It is   ",
    /*  96 */ "best to rest as much as possible and to avoid hasty decision making.",
    /*  97 */ "Rather than fearing today, it is a day in which caution should be   ",
    /*  98 */ "your guide.  This is an accident-prone day.                         ",
    /*  99 */ "The low Physical and Emotional rhythms make you feel tired and down ",
    /* 100 */ "in the dumps on this day.  However, your high Intellectual rhythm   ",
    /* 101 */ "will enable you to think clearly.  Any pleasant diversion might help",
    /* 102 */ "you more easily make it through the day.  Take it easy and fully    ",
    /* 103 */ "utilize the capacity of your mind to find enjoyment in diversionary ",
    /* 104 */ "stimulation such as a good book, a movie, or being with friends.    ",
    /* 105 */ "a new phase.  Guard against the effects of your Intellectual rhythm.",
    /* 106 */ "You are low both Physically and Emotionally, so vitality and vigor  ",
    /* 107 */ "will be lacking.  This is a good day for recharging your system.    ",
    /* 108 */ "With the Physical, Emotional, and Intellectual rhythms all in a low ",
    /* 109 */ "cycle, this is a time for a period of calm.  Shake off any anxieties",
    /* 110 */ "of the triple low.  Relaxation can be found in the thought that     ",
    /* 111 */ "better days will soon be on the way.                               ",
};

// One row of kTable: a three-letter state code and six slots, each an index into kLines or -1.
// ChooseReading copies slot i into line i of the reading. This lets one text serve several
// readings: "PCP" and "PCM" both start with kLines[13], and kLines[22] ("This is an accident-prone
// day.") closes a dozen of them.
struct Entry {
  // Matched byte for byte against the code passed to ChooseReading. Its letters follow cycle order
  // (physical, emotional, intellectual) and each is one of RhythmState's letters P, C or M. That
  // gives 3 x 3 x 3 = 27 codes, and kTable holds each of them exactly once.
  std::string_view code;
  std::array<int, 6> line;  // -1: no text
};

// In lookup order: first letter P, C, M; then the second; then the third.
constexpr std::array<Entry, 27> kTable = {{
    {"PPP", {0, 1, 2, 3, -1, -1}},          {"PPC", {4, 5, 6, 7, 8, -1}},        {"PPM", {9, 10, 11, 12, -1, -1}},
    {"PCP", {13, 14, 15, 16, 17, -1}},      {"PCC", {18, 19, 20, 21, 22, -1}},   {"PCM", {13, 23, 24, 25, 26, -1}},
    {"PMP", {27, 28, 29, 30, -1, -1}},      {"PMC", {4, 31, 32, 33, 34, -1}},    {"PMM", {35, 36, 37, 38, -1, -1}},
    {"CPP", {39, 40, 41, 42, -1, -1}},      {"CPC", {43, 44, 45, 46, 22, -1}},   {"CPM", {47, 48, 49, 50, 51, 22}},
    {"CCP", {52, 53, 54, 22, -1, -1}},      {"CCC", {55, 56, 57, 58, -1, -1}},   {"CCM", {52, 59, 60, 61, 22, -1}},
    {"CMP", {39, 62, 63, 64, -1, -1}},      {"CMC", {65, 66, 67, 68, 69, 70}},   {"CMM", {39, 71, 72, 22, -1, -1}},
    {"MPP", {73, 74, 75, 76, -1, -1}},      {"MPC", {4, 77, 78, 79, 80, 22}},    {"MPM", {81, 82, 83, 84, 85, -1}},
    {"MCP", {13, 86, 87, 88, 22, -1}},      {"MCC", {89, 90, 91, 92, 93, -1}},   {"MCM", {13, 94, 95, 96, 97, 98}},
    {"MMP", {99, 100, 101, 102, 103, 104}}, {"MMC", {4, 105, 106, 107, 22, -1}}, {"MMM", {108, 109, 110, 111, -1, -1}},
}};

}  // namespace

Reading ChooseReading(std::string_view code) {
  Reading reading;
  for (const Entry& entry : kTable) {
    if (entry.code != code) continue;
    for (std::size_t i = 0; i < entry.line.size(); ++i) {
      // The text is copied into an owned std::string, so the returned Reading does not depend on
      // kLines. Slots holding -1 leave their line as the default-constructed Reading set it; the
      // padding check below treats that as empty.
      if (entry.line[i] >= 0) reading.lines[i] = std::string(kLines[entry.line[i]]);
    }
    // Codes are unique, so stopping at the first match skips nothing.
    break;
  }
  // Unused closing lines hold a single blank, which moves the block on the
  // chart; the first four lines always have text.
  if (reading.lines[4].empty()) reading.lines[4] = " ";
  // With five lines in use, such as "PPC" (kLines[4] to kLines[8]), only the sixth line gets the
  // blank. With an unknown code, both lines get it while the first four stay empty.
  if (reading.lines[5].empty()) reading.lines[5] = " ";
  return reading;
}

// Returns the declared size of kLines, 112, rather than counting the indices kTable uses. It stays
// right only while kLines holds each text once and every text is referred to by some row.
std::size_t DistinctReadingLines() { return kLines.size(); }

}  // namespace qv
