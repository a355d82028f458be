// SPDX-License-Identifier: MIT
#pragma once
// Counted texts with a fixed capacity: assigning a longer value keeps the
// first characters that fit.
#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

inline std::string Cut(std::string_view text, std::size_t capacity) { return std::string(text.substr(0, capacity)); }

}  // namespace qv
