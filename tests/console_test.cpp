// SPDX-License-Identifier: MIT
// The console model: every operation, line input, key reading, the break and
// the end of input; the missing-record box of the chart program.
#include <gtest/gtest.h>

#include <string>

#include "chart/draw/text/messages.h"
#include "platform/console/console.h"
#include "platform/keyboard/scripted_keyboard.h"
#include "tests/console_test_util.h"

namespace qv {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  test::BreakGuard break_guard_;
  ProgramControl control_;
  ScriptedKeyboard keys_;
  Console con_{keys_, control_, nullptr, ConsoleOptions{{7, 0, false}}};

  std::string Row(int y) { return con_.RowText(y); }
};

TEST_F(ConsoleTest, TextColorAndBackgroundKeepTheOtherHalf) {
  struct Case {
    int colour;
    int background;
    TextAttr want;
  };
  // Colour values keep their low four bits and set blink when above 15: 140 gives colour 12 with
  // blink, 16 gives colour 0 with blink and 31 gives 15 with blink, while 14 and 1 stay as they
  // are without blink.
  const Case cases[] = {
      {14, 4, {14, 4, false}}, {140, 1, {12, 1, true}}, {16, 0, {0, 0, true}},
      {143, 3, {15, 3, true}}, {1, 3, {1, 3, false}},   {31, 7, {15, 7, true}},
  };
  // Each case is set twice, in opposite orders, so that neither call is seen to disturb the half
  // the other one set.
  for (const Case& c : cases) {
    con_.TextBackground(c.background);
    con_.TextColor(c.colour);
    EXPECT_EQ(con_.Current(), c.want) << c.colour << "/" << c.background;
    con_.TextColor(c.colour);           // background kept by TextColor
    con_.TextBackground(c.background);  // colour and blink kept by TextBackground
    EXPECT_EQ(con_.Current(), c.want);
  }
  con_.NormVideo();
  EXPECT_EQ(con_.Current(), (TextAttr{7, 0, false}));
}

TEST_F(ConsoleTest, NormalAttributeDropsBlink) {
  // Even when the options ask for blink, the normal attribute drops it, and the console starts in
  // that normal attribute.
  Console con(keys_, control_, nullptr, ConsoleOptions{{14, 1, true}});
  EXPECT_EQ(con.Normal(), (TextAttr{14, 1, false}));
  EXPECT_EQ(con.Current(), con.Normal());
}

TEST_F(ConsoleTest, ClrScrFillsWithCurrentAttributeAndHomesCursor) {
  con_.GotoXY(40, 12);
  con_.TextBackground(1);
  con_.TextColor(11);
  // ClrScr fills every cell with the current attribute, colour 11 on background 1 here rather than
  // the normal one, and homes the cursor from (40, 12).
  con_.ClrScr();
  EXPECT_EQ(con_.WhereX(), 1);
  EXPECT_EQ(con_.WhereY(), 1);
  for (int y : {1, 13, 25})
    for (int x : {1, 40, 80}) EXPECT_EQ(con_.At(x, y), (Cell{' ', {11, 1, false}}));
}

TEST_F(ConsoleTest, WritingColumn80WrapsAtOnce) {
  // Six characters from column 75 fill columns 75 to 80, and the cursor wraps to column 1 of row 4
  // as the last one is written, without waiting for another character.
  con_.GotoXY(75, 3);
  con_.Write("abcdef");
  EXPECT_EQ(Row(3).substr(74), "abcdef");
  EXPECT_EQ(con_.WhereX(), 1);
  EXPECT_EQ(con_.WhereY(), 4);
  // A line end right after a full row leaves the next row blank.
  con_.WriteLn();
  // The line end then moves the cursor from row 4 to row 5.
  EXPECT_EQ(con_.WhereY(), 5);
  con_.GotoXY(1, 10);
  // Of 81 characters written from column 1, 80 fill row 10 and the 81st lands at column 1 of row
  // 11, leaving the cursor at column 2.
  con_.Write(std::string(81, 'x'));
  EXPECT_EQ(con_.At(1, 11).ch, 'x');
  EXPECT_EQ(con_.WhereX(), 2);
  EXPECT_EQ(con_.WhereY(), 11);
}

// Texts of the user's are written byte for byte: a control byte fills a
// cell with its code page 437 symbol where Write would move the cursor.
TEST_F(ConsoleTest, WriteGlyphsPutsControlBytesInCells) {
  // Each byte that the plain Write would act on lands in the next cell as its own code, and the
  // cursor moves one cell per byte: three bytes from column 10 leave it at column 13 on the same
  // row.
  for (const char control : {'\b', '\r', '\n', '\a', '\0', '\x1b'}) {
    con_.ClrScr();
    con_.GotoXY(10, 5);
    con_.WriteGlyphs(std::string("A") + control + "B");
    EXPECT_EQ(con_.At(10, 5).ch, 'A') << int(control);
    EXPECT_EQ(con_.At(11, 5).ch, static_cast<uint8_t>(control)) << int(control);
    EXPECT_EQ(con_.At(12, 5).ch, 'B') << int(control);
    EXPECT_EQ(con_.WhereX(), 13) << int(control);
    EXPECT_EQ(con_.WhereY(), 5) << int(control);
  }
}

TEST_F(ConsoleTest, BelowRow25TheScreenScrollsInCurrentAttribute) {
  con_.GotoXY(1, 1);
  con_.Write("top");
  con_.GotoXY(1, 2);
  con_.Write("second");
  // The line end on row 25 scrolls the screen up one row: "top" leaves, "second" rises to row 1
  // and "last" to row 24, and the new row 25 takes the current attribute, colour 7 on background
  // 4.
  con_.GotoXY(1, 25);
  con_.TextBackground(4);
  con_.WriteLn("last");
  EXPECT_EQ(con_.WhereY(), 25);
  EXPECT_EQ(Row(1).substr(0, 6), "second");
  EXPECT_EQ(Row(24).substr(0, 4), "last");
  EXPECT_EQ(con_.At(1, 25), (Cell{' ', {7, 4, false}}));
  // Writing the very last cell scrolls too.
  con_.GotoXY(80, 25);
  // Writing column 80 of row 25 wraps at once, so the screen scrolls, the z moves up to row 24 and
  // the cursor stays at column 1 of row 25.
  con_.Write("z");
  EXPECT_EQ(con_.At(80, 24).ch, 'z');
  EXPECT_EQ(con_.WhereX(), 1);
  EXPECT_EQ(con_.WhereY(), 25);
}

TEST_F(ConsoleTest, GotoXYOutsideTheScreenIsIgnored) {
  con_.GotoXY(5, 6);
  // Columns run 1 to 80 and rows 1 to 25; a coordinate one past either end leaves the cursor where
  // it was, at (5, 6).
  for (auto [x, y] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}}) {
    con_.GotoXY(x, y);
    EXPECT_EQ(con_.WhereX(), 5);
    EXPECT_EQ(con_.WhereY(), 6);
  }
}

TEST_F(ConsoleTest, ReadLnEditsEchoesAndEndsOnTheNextRow) {
  struct Case {
    const char* name;
    std::vector<uint8_t> keys;
    std::string want;
    std::string echo;  // row 5 from column 10
  };
  // Key 13 ends the line and 8 deletes the last character and blanks its echo, doing nothing on an
  // empty line. Key 27 clears the whole line, and 0 with the code after it counts as one extended
  // key, both dropped. Other control codes such as 9 and 1 are dropped, and bytes from 0x80 up are
  // kept. Six cells from column 10 are compared, so blanked echoes show as spaces.
  const Case cases[] = {
      {"plain", {'a', 'b', 'c', 13}, "abc", "abc   "},
      {"backspace", {'a', 'b', 8, 'c', 13}, "ac", "ac    "},
      {"backspace on empty", {8, 8, 'x', 13}, "x", "x     "},
      {"esc clears", {'a', 'b', 27, 'z', 13}, "z", "z     "},
      {"extended keys ignored", {'a', 0, 59, 0, 75, 'b', 13}, "ab", "ab    "},
      {"controls ignored", {'a', 9, 1, 'b', 13}, "ab", "ab    "},
      {"high characters kept", {'a', 0x82, 13}, "a\x82", "a\x82    "},
      {"just enter", {13}, "", "      "},
  };
  for (const Case& c : cases) {
    con_.ClrScr();
    con_.GotoXY(10, 5);
    for (uint8_t k : c.keys) keys_.Queue().Push(k);
    EXPECT_EQ(con_.ReadLn(), c.want) << c.name;
    EXPECT_EQ(Row(5).substr(9, 6), c.echo) << c.name;
    // After Enter the cursor goes to column 1 of the next row, row 6.
    EXPECT_EQ(con_.WhereX(), 1) << c.name;
    EXPECT_EQ(con_.WhereY(), 6) << c.name;
  }
}

TEST_F(ConsoleTest, ReadLnTakesAtMost126CharactersAndWraps) {
  // Starting at column 47, 200 letters are typed, but only the first 126 are kept and echoed; the
  // rest are ignored until Enter.
  con_.GotoXY(47, 17);
  for (int i = 0; i < 200; ++i) keys_.Queue().Push(static_cast<uint8_t>('a' + i % 26));
  keys_.Queue().Push(13);
  std::string line = con_.ReadLn();
  EXPECT_EQ(line.size(), 126u);
  // 34 characters on row 17, 80 on row 18, 12 on row 19.
  EXPECT_EQ(con_.At(80, 17).ch, static_cast<uint8_t>('a' + 33 % 26));
  EXPECT_EQ(con_.At(12, 19).ch, static_cast<uint8_t>('a' + 125 % 26));
  EXPECT_EQ(con_.At(13, 19).ch, ' ');
  // The line end after the wrapped echo puts the cursor on row 20.
  EXPECT_EQ(con_.WhereY(), 20);
}

TEST_F(ConsoleTest, BackspaceCrossesBackOverAWrappedRow) {
  // From column 79, a and b fill columns 79 and 80 and c wraps to column 1 of row 4; the two
  // backspaces remove c and then b, stepping back over the row break.
  con_.GotoXY(79, 3);
  for (int k : {int{'a'}, int{'b'}, int{'c'}, 8, 8, 13}) keys_.Queue().Push(static_cast<uint8_t>(k));
  EXPECT_EQ(con_.ReadLn(), "a");
  EXPECT_EQ(Row(3).substr(78), "a ");
  EXPECT_EQ(con_.At(1, 4).ch, ' ');
}

TEST_F(ConsoleTest, EchoUsesTheCurrentAttribute) {
  // Echoed characters take the attribute that is current at the read, colour 0 on background 7
  // here.
  con_.TextBackground(7);
  con_.TextColor(0);
  con_.GotoXY(51, 19);
  test::TypeLine(keys_.Queue(), "05");
  con_.ReadLn();
  EXPECT_EQ(con_.At(51, 19), (Cell{'0', {0, 7, false}}));
  EXPECT_EQ(con_.At(52, 19), (Cell{'5', {0, 7, false}}));
}

TEST_F(ConsoleTest, ReadKeyGivesBothCodesOfAnExtendedKey) {
  // An extended key is queued as two codes: ReadKey returns 0 first and the key's code on the next
  // call, and KeyPressed is true while any code waits.
  keys_.Queue().PushExtended(59);
  keys_.Queue().Push('q');
  EXPECT_TRUE(con_.KeyPressed());
  EXPECT_EQ(con_.ReadKey(), 0);
  EXPECT_EQ(con_.ReadKey(), 59);
  EXPECT_EQ(con_.ReadKey(), 'q');
  EXPECT_FALSE(con_.KeyPressed());
}

TEST_F(ConsoleTest, BreakActsAtTheNextWriteOrRead) {
  struct Case {
    const char* name;
    std::function<void(Console&)> op;
  };
  // Each operation acts on a pending break before doing its own work: it shows ^C at the cursor,
  // ends the line, aborts the control with reason kBreak and exit code 255, and clears the flag.
  // In the clear case the ^C still sits at (5, 7), so the break came before the clear.
  const Case cases[] = {
      {"write", [](Console& c) { c.Write("x"); }},   {"read key", [](Console& c) { c.ReadKey(); }},
      {"read line", [](Console& c) { c.ReadLn(); }}, {"key pressed", [](Console& c) { c.KeyPressed(); }},
      {"clear", [](Console& c) { c.ClrScr(); }},
  };
  for (const Case& c : cases) {
    // A fresh control is made for each case, since an aborted one would make every later case show
    // and read nothing.
    ProgramControl control;
    Console con(keys_, control);
    con.GotoXY(5, 7);
    keys_.Queue().Push('k');
    RequestBreak();
    c.op(con);
    EXPECT_TRUE(control.Aborted()) << c.name;
    EXPECT_EQ(control.Reason(), EndReason::kBreak) << c.name;
    EXPECT_EQ(control.ExitCode(), 255) << c.name;
    EXPECT_EQ(con.RowText(7).substr(4, 3), "^C ") << c.name;
    EXPECT_EQ(con.WhereX(), 1) << c.name;
    EXPECT_EQ(con.WhereY(), 8) << c.name;
    EXPECT_FALSE(BreakPending());
    // Once the program is to end, nothing more is shown or read.
    con.Write("after");
    EXPECT_EQ(con.RowText(8).substr(0, 5), "     ") << c.name;
    // After the abort, ReadKey returns 0.
    EXPECT_EQ(con.ReadKey(), 0) << c.name;
    // An aborted console reads nothing, so the queued k may still be waiting and is cleared before
    // the next case.
    keys_.Queue().Clear();
  }
}

TEST_F(ConsoleTest, BreakDuringLineInputEndsTheRead) {
  // The break arrives while the line is being typed.
  struct BreakingKeyboard : Keyboard {
    int reads = 0;
    bool KeyPressed() override { return true; }
    uint8_t ReadKey() override {
      if (++reads == 2) RequestBreak();
      return 'a';
    }
    bool WaitForKey(int) override { return true; }
  } kb;
  Console con(kb, control_);
  con.GotoXY(1, 3);
  // Once the break ends it, ReadLn returns an empty line rather than the typed text, and the ^C
  // follows the one echoed a.
  EXPECT_EQ(con.ReadLn(), "");
  EXPECT_EQ(control_.ExitCode(), 255);
  EXPECT_EQ(con.RowText(3).substr(0, 4), "a^C ");
  EXPECT_EQ(kb.reads, 2) << "no key is read after the break";
}

TEST_F(ConsoleTest, EndOfInputEndsAKeyWaitWithTheProgramsMessage) {
  // SetInputEnded gives the exit code and message the control takes when input runs out; with no
  // key queued, ReadKey meets that end, returns 0 and aborts with them.
  control_.SetInputEnded(1, "test: input ended");
  EXPECT_EQ(con_.ReadKey(), 0);
  EXPECT_TRUE(control_.Aborted());
  EXPECT_EQ(control_.Reason(), EndReason::kInputEnded);
  EXPECT_EQ(control_.ExitCode(), 1);
  EXPECT_EQ(control_.Message(), "test: input ended");

  ProgramControl control;
  ScriptedKeyboard silent;
  Console con(silent, control);
  con.GotoXY(1, 4);
  // A keyboard with nothing queued ends ReadLn at once with an empty line and an aborted control.
  EXPECT_EQ(con.ReadLn(), "");
  EXPECT_TRUE(control.Aborted());
  EXPECT_EQ(con.WhereY(), 4) << "no line end after an ended read";
}

TEST_F(ConsoleTest, KeysWaitingAreReadBeforeTheEndOfInputCounts) {
  // A queued key is read normally and no end is requested; only the read that finds the queue
  // empty returns 0 and aborts.
  keys_.Queue().Push('z');
  EXPECT_EQ(con_.ReadKey(), 'z');
  EXPECT_FALSE(control_.EndRequested());
  EXPECT_EQ(con_.ReadKey(), 0);
  EXPECT_TRUE(control_.Aborted());
}

struct RecordingBackend : ConsoleBackend {
  int presents = 0;
  // Counts the Present calls, one for each time the console hands its screen to the backend.
  void Present(const Console&) override { ++presents; }
};

TEST_F(ConsoleTest, EveryVisibleChangeReachesTheBackend) {
  RecordingBackend backend;
  con_.SetBackend(&backend);
  int before = backend.presents;
  // Outside a batch, Write, GotoXY and ClrScr each present at least once.
  con_.Write("abc");
  EXPECT_GT(backend.presents, before);
  before = backend.presents;
  con_.GotoXY(3, 3);
  EXPECT_GT(backend.presents, before);
  before = backend.presents;
  con_.ClrScr();
  EXPECT_GT(backend.presents, before);
  // A batch shows its changes once, at its end.
  before = backend.presents;
  {
    // Batches nest: changes made inside the outer batch or the inner one present nothing until the
    // outermost batch ends, and then present once. A batch with no change in it presents nothing.
    Console::Batch outer(con_);
    con_.Write("one");
    {
      Console::Batch inner(con_);
      con_.GotoXY(5, 5);
    }
    con_.Write("two");
    EXPECT_EQ(backend.presents, before);
  }
  EXPECT_EQ(backend.presents, before + 1);
  { Console::Batch nothing(con_); }
  EXPECT_EQ(backend.presents, before + 1);
}

// ---- the chart program's missing-record box ---------------------------------

TEST_F(ConsoleTest, MissingRecordBoxCellsAndCursor) {
  const TextAttr normal{7, 0, false};
  con_.TextColor(3);
  con_.Write("left over");
  // The box clears the earlier text and the colour 3 left set. Rows 2 and 8 carry bars of byte 219
  // in colour 12 on 0, rows 4 and 6 carry the two messages in colour 14 on 4 across the whole row,
  // and every other row is blank in the normal attribute.
  ShowMissingRecordBox(con_);

  const std::string bar(80, static_cast<char>(219));
  EXPECT_EQ(Row(1), std::string(80, ' '));
  EXPECT_EQ(Row(2), bar);
  EXPECT_EQ(Row(4), "    CFG File not found, please run QVSETUP.EXE before using this program...     ");
  EXPECT_EQ(Row(6), "    Press -ANY KEY- to return to DOS....                                        ");
  EXPECT_EQ(Row(8), bar);
  for (int y : {3, 5, 7, 9}) EXPECT_EQ(Row(y), std::string(80, ' ')) << y;
  for (int x : {1, 80}) {
    EXPECT_EQ(con_.At(x, 2).attr, (TextAttr{12, 0, false}));
    EXPECT_EQ(con_.At(x, 8).attr, (TextAttr{12, 0, false}));
    EXPECT_EQ(con_.At(x, 4).attr, (TextAttr{14, 4, false}));
    EXPECT_EQ(con_.At(x, 6).attr, (TextAttr{14, 4, false}));
    for (int y : {1, 3, 5, 7, 9}) EXPECT_EQ(con_.At(x, y).attr, normal) << x << "," << y;
  }
  // The box leaves the cursor at column 1 of row 8, on the lower bar, with the normal attribute
  // current.
  EXPECT_EQ(con_.WhereX(), 1);
  EXPECT_EQ(con_.WhereY(), 8);
  EXPECT_EQ(con_.Current(), normal);

  // With two empty lines, WriteEndLines moves the cursor to row 11, and the bar on row 8 is left
  // in place.
  WriteEndLines(con_, "", "");
  EXPECT_EQ(con_.WhereX(), 1);
  EXPECT_EQ(con_.WhereY(), 11);
  EXPECT_EQ(Row(8), bar);
}

TEST_F(ConsoleTest, MissingRecordPathTakesOneCodeOfOneKey) {
  keys_.Queue().PushExtended(59);
  // F1 is queued as 0 then 59; the path reads just the 0 and returns 0.
  EXPECT_EQ(RunMissingRecordPath(con_), 0);
  EXPECT_EQ(keys_.Queue().Size(), 1u);  // the second code of F1 is left
  EXPECT_EQ(con_.WhereX(), 1);
  EXPECT_EQ(con_.WhereY(), 11);
  EXPECT_EQ(Row(8), std::string(80, static_cast<char>(219)));
}

TEST_F(ConsoleTest, EndLinesAfterGraphicsStartOnRow2) {
  con_.ClrScr();
  // After a clear, the first end line goes on row 2 and the second on row 3, leaving the cursor at
  // column 1 of row 4.
  WriteEndLines(con_, "QVCHART.EXE requires either a VGA or EGA graphics driver...",
                "Please use the correct Quorvale program for your video driver...");
  EXPECT_EQ(Row(2).substr(0, 59), "QVCHART.EXE requires either a VGA or EGA graphics driver...");
  EXPECT_EQ(Row(3).substr(0, 64), "Please use the correct Quorvale program for your video driver...");
  EXPECT_EQ(con_.WhereY(), 4);
  EXPECT_EQ(con_.WhereX(), 1);
}

}  // namespace
}  // namespace qv
