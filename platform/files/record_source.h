// SPDX-License-Identifier: MIT
#pragma once
// Where the chart program's birth record comes from: a record file, or, in
// tests, bytes held in memory.
#include <cstdint>
#include <string>

namespace qv {

// What reading the record gives: error 0 and the record text of the last
// whole record, or the error number and where the failing call sits (for
// the run-time error report).
struct RecordRead {
  int error = 0;
  std::string text;  // the record text, at most 35 bytes
  uint16_t segment = 0;
  uint16_t offset = 0;
};

class RecordSource {
 public:
  virtual ~RecordSource() = default;
  // The file's name as messages show it ("QV_CYC.CFG", "anna.cfg").
  virtual std::string Name() const = 0;
  // True when the record is there as a file (not a folder or missing).
  virtual bool Present() = 0;
  virtual RecordRead Read() = 0;
};

}  // namespace qv
