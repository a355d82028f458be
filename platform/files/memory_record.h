// SPDX-License-Identifier: MIT
#pragma once
// The record source's headless twin: a record held in memory.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/files/record_source.h"

namespace qv {

// A record file held in memory: missing, or these bytes; or a read that
// fails with an error number.
class MemoryRecord : public RecordSource {
 public:
  MemoryRecord() = default;  // missing
  explicit MemoryRecord(std::string bytes, std::string name = "QV_CYC.CFG")
      : bytes_(std::move(bytes)), name_(std::move(name)) {}
  // A record of this text, as the set-up program writes it.
  static MemoryRecord WithText(std::string_view text);
  void FailWith(int error) { error_ = error; }
  std::string Name() const override { return name_; }
  bool Present() override { return bytes_.has_value(); }
  RecordRead Read() override;

 private:
  std::optional<std::string> bytes_;
  std::string name_ = "QV_CYC.CFG";
  int error_ = 0;
};

}  // namespace qv
