// SPDX-License-Identifier: MIT
#include "platform/files/memory_record.h"

#include "common/record.h"

namespace qv {

MemoryRecord MemoryRecord::WithText(std::string_view text) { return MemoryRecord(RecordFileImage(text)); }

// Missing bytes take precedence over a FailWith error, which takes precedence over parsing;
// segment and offset stay 0 in every case.
RecordRead MemoryRecord::Read() {
  RecordRead r;
  if (!bytes_) {
    r.error = 2;  // vanished after the presence check
  } else if (error_ != 0) {
    r.error = error_;
  } else {
    // Any error from parsing the bytes is passed on together with the text the parse gave.
    const RecordImage image = LastRecordFromImage(*bytes_);
    r.error = image.error;
    r.text = image.text;
  }
  return r;
}

}  // namespace qv
