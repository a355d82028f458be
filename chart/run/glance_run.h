// SPDX-License-Identifier: MIT
#pragma once
// The day at a glance for status bars (--glance), and the desktop
// notification of a critical day and of the day before one (--notify).
#include <cstdio>
#include <functional>
#include <string>

#include "common/date.h"

namespace qv {

class Notifier;
class RecordSource;

// --glance: the one line (or with `json` its JSON object) on `out`. The
// record fails as in the day's report. Returns the exit code.
int RunGlance(RecordSource& record, const Date& today, bool json, std::FILE* out, std::FILE* err);

// Gives the notifier, or nothing with `error` set; called only when there
// is something to tell.
using NotifierSource = std::function<Notifier*(std::string* error)>;

// The icon and desktop entry the notifications name: those installed.
inline constexpr const char* kNotifyAppName = "Quorvale";
inline constexpr const char* kNotifyIcon = "quorvale";
inline constexpr const char* kNotifyDesktopEntry = "qvchart";

// --notify: on a critical day and on the day before one, one notification;
// on other days nothing, exit code 0. The record fails as in the day's
// report; no notifier, no session bus or no notification service give one
// line on `err` and exit code 1.
int RunNotify(RecordSource& record, const Date& today, const NotifierSource& notifier, std::FILE* err);

}  // namespace qv
