// SPDX-License-Identifier: MIT
#pragma once
// The one-line notice: shown in the chart's intro and footer, and as two rows
// of the set-up banner.
#include "common/version.h"

namespace qv {

inline constexpr const char* kNoticeLine = "Quorvale v" QV_VERSION_TEXT "  (c) 2026 The Quorvale developers";
inline constexpr const char* kNoticeRows[2] = {
    "Quorvale - a personal biorhythm reader",
    "(c) 2026 The Quorvale developers.  Free to share and change.",
};

}  // namespace qv
