// SPDX-License-Identifier: MIT
#pragma once
// The run-time error report both programs write when a file operation
// fails: "Runtime error NNN at SSSS:OOOO." (no line end). The location names
// the call site; each call site passes its own.
#include <cstdint>
#include <string>

namespace qv {

std::string RuntimeErrorReport(int code, uint16_t segment, uint16_t offset);

}  // namespace qv
