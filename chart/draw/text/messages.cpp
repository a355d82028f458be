// SPDX-License-Identifier: MIT
#include "chart/draw/text/messages.h"

#include <string>

namespace qv {

void ShowMissingRecordBox(Console& con) {
  // A bar of 80 full blocks (code 219) spans the whole row.
  const std::string bar(80, static_cast<char>(219));
  con.NormVideo();
  con.ClrScr();
  con.GotoXY(1, 2);
  con.TextColor(12);
  con.Write(bar);
  con.TextColor(14);
  // The red background is set before the line ends so that the message rows are written on it.
  con.TextBackground(4);
  con.WriteLn();
  con.WriteLn("    CFG File not found, please run QVSETUP.EXE before using this program...     ");
  con.WriteLn("    Press -ANY KEY- to return to DOS....                                        ");
  con.NormVideo();
  con.TextColor(12);
  con.Write(bar);
  // Moves the cursor back up one row after the closing bar.
  con.GotoXY(1, con.WhereY() - 1);
  con.NormVideo();
}

void WriteEndLines(Console& con, std::string_view line1, std::string_view line2) {
  con.GotoXY(con.WhereX(), con.WhereY() + 1);
  con.WriteLn(line1);
  con.WriteLn(line2);
}

int RunMissingRecordPath(Console& con) {
  ShowMissingRecordBox(con);
  // Waits for one key; the key itself is not used.
  con.ReadKey();
  WriteEndLines(con, "", "");
  // The missing record still gives exit code 0.
  return 0;
}

}  // namespace qv
