// SPDX-License-Identifier: MIT
// The module qv-ical.so: iCalendar text made with libical behind the
// interface of platform/calendar/calendar_module.h.
#include <libical/ical.h>

#include <cstdlib>
#include <memory>

#include "platform/calendar/calendar_module.h"

namespace qv {

namespace {

// Lets a unique_ptr own the VCALENDAR tree: freeing the root also frees the events and alarms
// added under it, so the raw pointers made in Format need no owners of their own once they are
// added.
struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// Starting from libical's null date and setting is_date makes the value a DATE with no time part,
// the form an all-day event needs.
icaltimetype DateOnly(int year, int month, int day) {
  icaltimetype t = icaltime_null_date();
  t.year = year;
  t.month = month;
  t.day = day;
  t.is_date = 1;
  return t;
}

// A duration of whole minutes, either way: PT8H, -PT5H30M, -P1DT16H.
icaldurationtype Minutes(int minutes) {
  // Worked example: -330 gives is_neg 1, total 330, days 0, hours 5, minutes 30 (-PT5H30M); -2400
  // gives days 1, hours 40 % 24 = 16, minutes 0 (-P1DT16H).
  icaldurationtype d = icaldurationtype_null_duration();
  d.is_neg = minutes < 0 ? 1 : 0;
  // The sign lives only in is_neg, so days, hours and minutes are built from the absolute value
  // and stay non-negative.
  const unsigned total = static_cast<unsigned>(minutes < 0 ? -minutes : minutes);
  d.days = total / (24 * 60);
  d.hours = total / 60 % 24;
  d.minutes = total % 60;
  return d;
}

// A display alarm, relative to the event's start (its day's midnight, in the
// time of the calendar that shows it).
icalcomponent* DisplayAlarm(const CalendarEvent& e) {
  icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
  icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
  // A trigger from 0 carries no absolute time, so setting its duration makes it relative to the
  // event's start.
  icaltriggertype trigger = icaltriggertype_from_int(0);
  trigger.duration = Minutes(e.alarm_minutes);
  icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
  icalcomponent_add_property(alarm, icalproperty_new_description(e.alarm.c_str()));
  return alarm;
}

class Module : public CalendarModule {
 public:
  std::string Format(const CalendarDocument& doc, std::string* error) override {
    // Clears libical's error number so that the icalerrno read after a failed print reflects this
    // call only.
    icalerror_clear_errno();
    const icaltimetype stamp = icaltime_from_string(doc.stamp.c_str());
    // A stamp that does not parse, or one without the UTC form, gives an empty result and the
    // reason in `error`; nothing is built.
    if (icaltime_is_null_time(stamp) || !icaltime_is_utc(stamp)) {
      if (error) *error = "not a UTC time stamp: " + doc.stamp;
      return {};
    }
    Component cal(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(cal.get(), icalproperty_new_prodid(doc.product.c_str()));
    icalcomponent_add_property(cal.get(), icalproperty_new_calscale("GREGORIAN"));
    for (const CalendarEvent& e : doc.events) {
      icalcomponent* ev = icalcomponent_new(ICAL_VEVENT_COMPONENT);
      icalcomponent_add_property(ev, icalproperty_new_uid(e.uid.c_str()));
      icalcomponent_add_property(ev, icalproperty_new_dtstamp(stamp));
      const icaltimetype start = DateOnly(e.year, e.month, e.day);
      icaltimetype end = start;
      // DTEND is the following day, and it is exclusive, so the event covers exactly one day;
      // icaltime_adjust carries over month and year ends, e.g. 1993-12-31 ends on 1994-01-01.
      icaltime_adjust(&end, 1, 0, 0, 0);
      icalcomponent_add_property(ev, icalproperty_new_dtstart(start));
      icalcomponent_add_property(ev, icalproperty_new_dtend(end));
      icalcomponent_add_property(ev, icalproperty_new_summary(e.summary.c_str()));
      icalcomponent_add_property(ev, icalproperty_new_description(e.description.c_str()));
      // TRANSPARENT keeps these events from marking the day as busy.
      icalcomponent_add_property(ev, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
      if (!e.alarm.empty()) icalcomponent_add_component(ev, DisplayAlarm(e));
      icalcomponent_add_component(cal.get(), ev);
    }
    // The _r form returns a heap copy that the caller owns, hence the free once it has been copied
    // into `out`.
    char* text = icalcomponent_as_ical_string_r(cal.get());
    if (text == nullptr) {
      if (error) *error = icalerror_strerror(icalerrno);
      return {};
    }
    std::string out(text);
    std::free(text);
    return out;
  }
};

}  // namespace

}  // namespace qv

// One function-local instance, made on the first call; every call returns the same pointer.
extern "C" qv::CalendarModule* qv_ical_module() {
  static qv::Module module;
  return &module;
}
