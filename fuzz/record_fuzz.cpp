// Feeds arbitrary bytes to the record reader as a file image, and to the
// field conversion, the split and the whole chart computation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "chart/core/calendar.h"
#include "chart/core/compute.h"
#include "chart/core/report.h"
#include "common/cp437.h"
#include "common/record.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The bytes as a whole record file.
  const qv::RecordImage image = qv::LastRecordFromImage(bytes);
  Check(image.text.size() <= qv::kRecordTextMax);
  Check(image.error == 0 || image.error == qv::kErrorShortRead);
  Check((image.error != 0) == (size % qv::kRecordSize != 0));

  // The first bytes as a field, as the split sees them.
  const auto value = qv::ConvertField(bytes.substr(0, 4));
  (void)value;
  qv::ConvertField(bytes);

  // The bytes as a record text, and the record image's text, on a few days.
  static const qv::Date kDays[] = {qv::MakeDate(1993, 6, 10), qv::MakeDate(2000, 2, 29),
                                   qv::MakeDate(1, 1, 1), qv::MakeDate(9999, 12, 31)};
  for (const std::string_view text : {bytes.substr(0, qv::kRecordTextMax),
                                      std::string_view(image.text)}) {
    const auto person = qv::SplitBirthRecord(text);
    if (person) Check(person->name.size() <= qv::kNameMax);
    for (const qv::Date& today : kDays) {
      const qv::ChartOutcome out = qv::ComputeChartFromRecord(text, today);
      if (out.ok) {
        Check(out.data.day.days_alive >= 0);
        Check(out.data.rhythms.code.size() == 3);
        for (int i = 0; i < 4; ++i) Check(!out.data.reading.lines[i].empty());
        Check(!qv::FormatJson(out.data).empty());
        Check(!qv::FormatReport(out.data).empty());
      } else {
        Check(out.exit_code == 1 && !out.failure_lines.empty());
      }
    }
  }

  // Record bytes survive a trip through a record.
  const qv::RecordBytes rec = qv::RecordBytesFromText(bytes);
  Check(qv::RecordTextFromBytes(rec) == bytes.substr(0, qv::kRecordTextMax));

  // Code page 437 text always comes back from UTF-8.
  const std::string utf8 = qv::Cp437ToUtf8(bytes);
  const auto back = qv::Utf8ToCp437(utf8);
  Check(back && *back == bytes);
  return 0;
}
