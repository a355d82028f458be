#pragma once
// The one-line notice: shown in the chart's intro and footer, and as two rows
// of the set-up banner.
namespace qv {

inline constexpr const char* kNoticeLine = "Quorvale v2.2  (c) 2026 The Quorvale developers";
inline constexpr const char* kNoticeRows[2] = {
    "  A personal biorhythm reader.  (c) 2026 The Quorvale developers",
    "  Free software: share it, change it, keep this notice with it.",
};

}  // namespace qv
