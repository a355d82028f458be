// SPDX-License-Identifier: MIT
#include "common/record.h"

#include <algorithm>

#include "common/shortstr.h"

namespace qv {

std::string RecordTextFromBytes(const RecordBytes& bytes) {
  // A length byte of 36 to 255 reads as 35, so the text never runs past the record. Bytes behind
  // the counted text are ignored.
  const std::size_t len = std::min<std::size_t>(bytes[0], kRecordTextMax);
  return std::string(reinterpret_cast<const char*>(bytes.data()) + 1, len);
}

RecordBytes RecordBytesFromText(std::string_view text) {
  // Value-initialisation zero-fills the bytes behind the copied text.
  RecordBytes bytes{};
  const std::string_view kept = text.substr(0, kRecordTextMax);
  bytes[0] = static_cast<uint8_t>(kept.size());
  std::copy(kept.begin(), kept.end(), bytes.begin() + 1);
  return bytes;
}

std::string RecordFileImage(std::string_view text) {
  const RecordBytes bytes = RecordBytesFromText(text);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

RecordImage ReadLastRecord(RecordBytesSource& source) {
  // Reading record after record keeps the last one; reading only the last
  // whole record gives the same text, and a partial record behind it fails
  // as the next read would (it finds fewer than 36 bytes).
  RecordImage result;
  const uint64_t size = source.Size();
  // Only whole 36-byte records count. An 80-byte file has 2, so the read starts at 36, and the 8
  // bytes left over then give error 100.
  const uint64_t whole = size / kRecordSize;
  if (whole > 0) {
    RecordBytes last{};
    std::size_t got = 0;
    if (const int error = source.ReadAt((whole - 1) * kRecordSize, last.data(), last.size(), got); error != 0) {
      result.error = error;
      return result;
    }
    // A source that returns fewer bytes without an error is treated like a partial record.
    if (got < kRecordSize) {  // the file shrank while it was read
      result.error = kErrorShortRead;
      return result;
    }
    result.text = RecordTextFromBytes(last);
  }
  // A trailing partial record overrides a good last record: its text is dropped, so callers never
  // see text together with error 100.
  if (size % kRecordSize != 0) {
    result.error = kErrorShortRead;
    result.text.clear();
  }
  return result;
}

namespace {

class MemoryBytes : public RecordBytesSource {
 public:
  explicit MemoryBytes(std::string_view image) : image_(image) {}
  uint64_t Size() const override { return image_.size(); }
  // Reading at or past the end gives got 0 and no error. The short read is noticed by
  // ReadLastRecord, not here.
  int ReadAt(uint64_t pos, uint8_t* data, std::size_t size, std::size_t& got) override {
    got = 0;
    if (pos < image_.size()) {
      got = std::min<std::size_t>(size, image_.size() - static_cast<std::size_t>(pos));
      std::copy_n(image_.begin() + static_cast<std::ptrdiff_t>(pos), got, data);
    }
    return 0;
  }

 private:
  std::string_view image_;
};

}  // namespace

RecordImage LastRecordFromImage(std::string_view image) {
  MemoryBytes bytes(image);
  return ReadLastRecord(bytes);
}

// " -$1F" gives -31. Leading blanks are skipped, but a trailing blank or any other character fails
// the whole field.
std::optional<int16_t> ConvertField(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
    negative = field[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < field.size() && field[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == field.size()) return std::nullopt;  // nothing, or a bare sign or "$"
  long value = 0;
  for (; i < field.size(); ++i) {
    const char ch = field[i];
    int digit = 0;
    if (ch >= '0' && ch <= '9') {
      digit = ch - '0';
    } else if (base == 16 && ch >= 'A' && ch <= 'F') {
      digit = ch - 'A' + 10;
    } else if (base == 16 && ch >= 'a' && ch <= 'f') {
      digit = ch - 'a' + 10;
    } else {
      return std::nullopt;
    }
    value = value * base + digit;
    // Stopping just above 32768 keeps long from overflowing on long digit runs. It still lets
    // "-32768" through, while "+32768" fails at the range check below.
    if (value > 32768) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT16_MAX || value < INT16_MIN) return std::nullopt;
  return static_cast<int16_t>(value);
}

std::optional<BirthRecord> SplitBirthRecord(std::string_view record_text) {
  // A position past the end gives an empty view, which then fails conversion. substr also clamps a
  // field that runs past the end.
  auto field = [record_text](std::size_t pos, std::size_t len) {
    return pos < record_text.size() ? record_text.substr(pos, len) : std::string_view{};
  };
  BirthRecord person;
  // The name is taken from index 9. "06051960xAnn" gives month 6, day 5, year 1960 and name "Ann".
  person.name = Cut(field(9, std::string_view::npos), kNameMax);
  const std::string_view month = field(0, 2);
  const std::string_view day = field(2, 2);
  const std::string_view year = field(4, 4);
  person.day_field = Cut(day, kFieldMax);
  person.year_field = Cut(year, kFieldMax);
  const auto m = ConvertField(month);
  if (!m) return std::nullopt;
  const auto d = ConvertField(day);
  if (!d) return std::nullopt;
  const auto y = ConvertField(year);
  if (!y) return std::nullopt;
  person.month = *m;
  person.day = *d;
  person.year = *y;
  return person;
}

std::string ComposeRecordText(std::string_view month_field, std::string_view day_field, std::string_view year_field,
                              std::string_view name) {
  std::string text;
  // The fields are joined without padding. A field shorter than its slot shifts everything after
  // it, so SplitBirthRecord reads different positions.
  text.append(month_field).append(day_field).append(year_field).append("x").append(name);
  return Cut(text, kRecordTextMax);
}

}  // namespace qv
