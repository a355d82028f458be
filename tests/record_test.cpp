// SPDX-License-Identifier: MIT
#include "common/record.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

namespace qv {
namespace {

// Builds a file image of `records` equal records by converting the text to its fixed-size byte
// form and appending the bytes; the default of one gives a single whole record.
std::string Image(std::string_view text, std::size_t records = 1) {
  std::string out;
  for (std::size_t i = 0; i < records; ++i) {
    const RecordBytes b = RecordBytesFromText(text);
    out.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  return out;
}

struct ConvertCase {
  const char* field;
  std::optional<int16_t> value;
};

void PrintTo(const ConvertCase& c, std::ostream* os) { *os << '"' << c.field << '"'; }

class ConvertFieldTest : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertFieldTest, GivesValueOrFails) {
  EXPECT_EQ(ConvertField(GetParam().field), GetParam().value) << "field '" << GetParam().field << "'";
}

// The cases show the accepted form: leading blanks, an optional sign, an optional '$' for
// hexadecimal in either case, then digits, within int16_t; "  +$1F" gives 31 and "-$C" gives -12.
// Anything after the digits, a tab before them, a doubled sign, a bare sign or '$', hex letters
// without '$', and 32768 all fail.
INSTANTIATE_TEST_SUITE_P(
    Fields, ConvertFieldTest,
    ::testing::Values(ConvertCase{"05", 5}, ConvertCase{" 5", 5}, ConvertCase{"+5", 5}, ConvertCase{"$C", 12},
                      ConvertCase{"$c", 12}, ConvertCase{"-5", -5}, ConvertCase{"-$C", -12}, ConvertCase{"  +$1F", 31},
                      ConvertCase{"1960", 1960}, ConvertCase{"0000", 0}, ConvertCase{"9999", 9999},
                      ConvertCase{"$FFF", 4095}, ConvertCase{"-999", -999}, ConvertCase{"-32768", INT16_MIN},
                      ConvertCase{"32767", INT16_MAX},
                      // failures
                      ConvertCase{"5 ", std::nullopt}, ConvertCase{"5x", std::nullopt}, ConvertCase{"", std::nullopt},
                      ConvertCase{"  ", std::nullopt}, ConvertCase{"+", std::nullopt}, ConvertCase{"-", std::nullopt},
                      ConvertCase{"$", std::nullopt}, ConvertCase{"+$", std::nullopt}, ConvertCase{"$G", std::nullopt},
                      ConvertCase{"1A", std::nullopt}, ConvertCase{"--5", std::nullopt},
                      ConvertCase{"\t5", std::nullopt}, ConvertCase{"5-", std::nullopt},
                      ConvertCase{"32768", std::nullopt}, ConvertCase{"99999999999999999999", std::nullopt}));

TEST(SplitBirthRecord, SampleRecord) {
  // The month is taken from characters 0 and 1, the day from 2 and 3, the year from 4 to 7, the
  // separator from 8 and the name from 9 on; the raw day and year texts are kept beside the
  // values.
  const auto p = SplitBirthRecord("05051960xSample Name");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->name, "Sample Name");
  EXPECT_EQ(p->month, 5);
  EXPECT_EQ(p->day, 5);
  EXPECT_EQ(p->year, 1960);
  EXPECT_EQ(p->day_field, "05");
  EXPECT_EQ(p->year_field, "1960");
}

TEST(SplitBirthRecord, NameIsCutTo25AndSeparatorIsNotExamined) {
  const std::string name26 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // The name starts after the separator character whatever it is, and 26 letters come back as the
  // first 25.
  const auto p = SplitBirthRecord("12311999" + std::string("#") + name26);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->name, name26.substr(0, 25));
  EXPECT_EQ(p->month, 12);
}

TEST(SplitBirthRecord, ShortTextsGiveShortFields) {
  auto p = SplitBirthRecord("05051960");  // eight characters: no name
  ASSERT_TRUE(p);
  EXPECT_EQ(p->name, "");
  EXPECT_EQ(p->year, 1960);
  // Fields are cut by position from whatever text there is, so "0505196" leaves a three-character
  // year, while "0505" leaves an empty year field and fails.
  p = SplitBirthRecord("0505196");  // a three-character year field
  ASSERT_TRUE(p);
  EXPECT_EQ(p->year, 196);
  EXPECT_EQ(p->year_field, "196");
  EXPECT_FALSE(SplitBirthRecord("0505"));  // empty year field
  EXPECT_FALSE(SplitBirthRecord(""));      // empty month field
}

TEST(SplitBirthRecord, AnyFieldThatDoesNotConvertFails) {
  // Each text breaks one field: the month, the day, the year, and in the last one the day "5 "
  // fails for its trailing blank.
  for (const char* text : {"x5051960xA", "05x51960xA", "05051x60xA", "055 1960xA"}) {
    EXPECT_FALSE(SplitBirthRecord(text)) << text;
  }
  // Fields that convert but hold odd values are the calendar's business.
  const auto p = SplitBirthRecord("13-1$10Fx");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->month, 13);
  EXPECT_EQ(p->day, -1);
  EXPECT_EQ(p->year, 0x10F);
}

TEST(RecordBytes, LayoutAndLengthByte) {
  const RecordBytes b = RecordBytesFromText("05051960xSample Name");
  // Byte 0 holds the text length, the text follows from byte 1, and the remaining bytes up to
  // kRecordSize are zero.
  EXPECT_EQ(b[0], 20);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[1]), 20), "05051960xSample Name");
  for (std::size_t i = 21; i < kRecordSize; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(RecordTextFromBytes(b), "05051960xSample Name");

  RecordBytes big{};
  big[0] = 200;  // a length above 35 counts as 35
  for (std::size_t i = 1; i < kRecordSize; ++i) big[i] = 'a';
  EXPECT_EQ(RecordTextFromBytes(big), std::string(35, 'a'));
  // A 40-character text is stored as its first 35, the most that fits after the length byte.
  EXPECT_EQ(RecordTextFromBytes(RecordBytesFromText(std::string(40, 'b'))), std::string(35, 'b'));
}

TEST(LastRecordFromImage, WholeAndPartialFiles) {
  const std::string first = Image("01011900xFirst");
  const std::string second = Image("02021902xSecond");
  struct Case {
    std::string image;
    int error;
    std::string text;
  };
  // An empty image is no error and gives no text; whole images give their last record; a size that
  // is not a whole number of 36-byte records, 36 + 4 or 35 bytes, is a short read with no text.
  const Case cases[] = {
      {"", 0, ""},
      {first, 0, "01011900xFirst"},
      {first + second, 0, "02021902xSecond"},
      {first + "abcd", kErrorShortRead, ""},  // the 40-byte file: no text to use
      {first.substr(0, 35), kErrorShortRead, ""},
  };
  for (const Case& c : cases) {
    const RecordImage r = LastRecordFromImage(c.image);
    EXPECT_EQ(r.error, c.error) << c.image.size();
    EXPECT_EQ(r.text, c.text) << c.image.size();
  }
}

// The parser over a source that fails or comes up short, as a file can.
TEST(ReadLastRecord, SourceErrorsAndShortReadsEndTheRead) {
  // A source that reports a chosen size, remembers the position asked for, fills at most `gives`
  // bytes with '7', sets the length byte to 3 and returns the chosen error, so a whole read gives
  // the text "777".
  struct Source : RecordBytesSource {
    uint64_t size;
    int error;
    std::size_t gives;
    uint64_t asked_at = 0;
    Source(uint64_t s, int e, std::size_t g) : size(s), error(e), gives(g) {}
    uint64_t Size() const override { return size; }
    int ReadAt(uint64_t pos, uint8_t* data, std::size_t n, std::size_t& got) override {
      asked_at = pos;
      got = std::min(n, gives);
      std::fill_n(data, got, uint8_t{'7'});
      data[0] = 3;
      return error;
    }
  };
  Source huge(36ull * 30000000000ull, 0, 36);  // about a terabyte: only its last record is read
  const RecordImage last = ReadLastRecord(huge);
  EXPECT_EQ(last.error, 0);
  EXPECT_EQ(last.text, "777");
  // The read starts one record before the end, so the last record is found from the size alone
  // without reading what precedes it.
  EXPECT_EQ(huge.asked_at, 36ull * 30000000000ull - 36);
  Source failing(72, 162, 0);
  EXPECT_EQ(ReadLastRecord(failing).error, 162);
  Source shrunk(72, 0, 20);  // cut short while read
  // 20 bytes of a 36-byte record give kErrorShortRead even though the source reports no error.
  EXPECT_EQ(ReadLastRecord(shrunk).error, kErrorShortRead);
}

TEST(ComposeRecordText, FieldsSeparatorAndName) {
  // Month, day, year, the 'x' separator and the name; 9 characters of fields and separator plus 26
  // of name make 35, and a longer name is cut to keep 35.
  EXPECT_EQ(ComposeRecordText("05", "05", "1960", "Sample Name"), "05051960xSample Name");
  const std::string name26(26, 'N');
  EXPECT_EQ(ComposeRecordText("01", "02", "0000", name26).size(), 35u);
  EXPECT_EQ(ComposeRecordText("01", "02", "0000", name26 + "extra").size(), 35u);
}

}  // namespace
}  // namespace qv
