// SPDX-License-Identifier: MIT
#pragma once
// The birth record: 36-byte records of QV_CYC.CFG, each a length byte and
// up to 35 characters of record text (month, day, year, separator, name),
// zero-filled behind. Pure: no file access here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

inline constexpr std::size_t kRecordSize = 36;
inline constexpr std::size_t kRecordTextMax = 35;
inline constexpr std::size_t kNameMax = 25;       // the name the chart keeps
inline constexpr std::size_t kNameFieldMax = 26;  // the name the record holds
inline constexpr std::size_t kFieldMax = 10;      // day and year field copies

// Error number for a record file whose length is not a whole number of
// records (the last read finds fewer than 36 bytes).
inline constexpr int kErrorShortRead = 100;

using RecordBytes = std::array<uint8_t, kRecordSize>;

// The record text held by one record: the length byte gives the count, and
// a length above 35 counts as 35.
std::string RecordTextFromBytes(const RecordBytes& bytes);

// One record for `text` (cut to 35 characters), zero bytes behind it.
RecordBytes RecordBytesFromText(std::string_view text);
// The same record as the 36 bytes of a file that holds only it.
std::string RecordFileImage(std::string_view text);

// The person a record holds, as the chart reads it.
struct BirthRecord {
  std::string name;  // at most 25 characters, code page 437 bytes
  int16_t month = 0;
  int16_t day = 0;
  int16_t year = 0;
  std::string day_field;   // as stored, e.g. "05"
  std::string year_field;  // as stored, e.g. "1960"
};

// Where the bytes of a record file come from. The file layer reads them; the
// parser below decides what they mean.
class RecordBytesSource {
 public:
  virtual ~RecordBytesSource() = default;
  virtual uint64_t Size() const = 0;
  // Reads up to `size` bytes at `pos` into `data`; `got` tells how many
  // arrived (fewer only at the end of the file). Returns 0 or an error number.
  virtual int ReadAt(uint64_t pos, uint8_t* data, std::size_t size, std::size_t& got) = 0;
};

// What reading a record file gives: the record text of its last whole record
// (empty when the file is empty), or the error number: 100 when a partial
// record follows the last whole one (the read finds fewer than 36 bytes), or
// the source's own error.
struct RecordImage {
  int error = 0;
  std::string text;
};
RecordImage ReadLastRecord(RecordBytesSource& source);
// The same for a whole file held in memory.
RecordImage LastRecordFromImage(std::string_view image);

// Whole-number conversion of a short field: leading blanks, an optional
// sign, then decimal digits or "$" and hexadecimal digits, nothing after.
// Values outside the signed 16-bit range fail (they need more than four
// characters).
std::optional<int16_t> ConvertField(std::string_view field);

// Splits the record text into the person: the name from position 10 (its
// first 25 characters), the month (1-2), day (3-4) and year (5-8) fields.
// Nothing when a number field does not convert. The separator at position 9
// is not examined.
std::optional<BirthRecord> SplitBirthRecord(std::string_view record_text);

// The record text the set-up program stores: month, day and year fields,
// "x", then the name, cut to 35 characters.
std::string ComposeRecordText(std::string_view month_field, std::string_view day_field, std::string_view year_field,
                              std::string_view name);

}  // namespace qv
