// SPDX-License-Identifier: MIT
#pragma once
// iCalendar files (RFC 5545) of all-day events, made with libical in a module
// of its own (qv-ical.so) that is loaded only when a calendar file is
// written: libical brings the glib and ICU libraries, which the report modes
// must not load.
#include <string>
#include <vector>

namespace qv {

struct CalendarEvent {
  int year = 0, month = 0, day = 0;  // an all-day event on this day
  std::string uid;                   // the same for the same event in every file
  std::string summary;               // UTF-8
  std::string description;           // UTF-8
  // Not empty: a reminder (a display alarm) with this text, at
  // `alarm_minutes` from the start of the day (negative: before it).
  std::string alarm;  // UTF-8
  int alarm_minutes = 0;
};

struct CalendarDocument {
  std::string product;  // PRODID, e.g. "-//Quorvale//qvchart 2.2//EN"
  std::string stamp;    // DTSTAMP of the events, UTC: "19930610T120000Z"
  std::vector<CalendarEvent> events;
};

class CalendarModule {
 public:
  virtual ~CalendarModule() = default;
  // The document as iCalendar text: lines end in CR LF and are folded at 75
  // octets without splitting a character, text values are escaped. Empty,
  // with `error` set, when it cannot be made.
  virtual std::string Format(const CalendarDocument& document, std::string* error) = 0;
};

// The module, loaded at the first call; nothing when it or libical cannot be
// loaded (`error` says why).
CalendarModule* LoadCalendarModule(std::string* error = nullptr);

}  // namespace qv

// The module's one entry point.
extern "C" qv::CalendarModule* qv_ical_module();
