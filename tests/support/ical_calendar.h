// SPDX-License-Identifier: MIT
#pragma once
// A calendar file of qvchart --ics read back with libical's parser, as a
// calendar program reads it: each event's UID, summary, description and
// days, each display alarm, and how many properties libical marks as
// errors. (The tests that include it link libical.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <libical/ical.h>

namespace qv::test {

struct CalendarAlarm {
  std::string event_summary;
  std::string description;
  int trigger_minutes = 0;  // from the event's start
};

struct ParsedCalendar {
  std::vector<std::string> uids, summaries, descriptions;
  std::vector<std::string> starts, ends;
  std::vector<CalendarAlarm> alarms;  // of every event, in order
  int problems = 0;                   // properties libical marks as errors
};

inline ParsedCalendar ParseCalendar(const std::string& text) {
  ParsedCalendar out;
  icalcomponent* cal = icalparser_parse_string(text.c_str());
  EXPECT_NE(cal, nullptr);
  if (cal == nullptr) return out;
  EXPECT_EQ(icalcomponent_isa(cal), ICAL_VCALENDAR_COMPONENT);
  icalrestriction_check(cal);
  for (icalcomponent* ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); ev != nullptr;
       ev = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
    out.uids.push_back(icalcomponent_get_uid(ev));
    out.summaries.push_back(icalcomponent_get_summary(ev));
    out.descriptions.push_back(icalcomponent_get_description(ev));
    const icaltimetype start = icalcomponent_get_dtstart(ev);
    const icaltimetype end = icalcomponent_get_dtend(ev);
    EXPECT_TRUE(start.is_date);
    EXPECT_TRUE(end.is_date);
    out.starts.push_back(icaltime_as_ical_string(start));
    out.ends.push_back(icaltime_as_ical_string(end));
    EXPECT_FALSE(icaltime_is_null_time(icalcomponent_get_dtstamp(ev)));
    out.problems += icalcomponent_count_errors(ev);
    for (icalcomponent* a = icalcomponent_get_first_component(ev, ICAL_VALARM_COMPONENT); a != nullptr;
         a = icalcomponent_get_next_component(ev, ICAL_VALARM_COMPONENT)) {
      out.problems += icalcomponent_count_errors(a);
      icalproperty* action = icalcomponent_get_first_property(a, ICAL_ACTION_PROPERTY);
      EXPECT_NE(action, nullptr);
      if (action) {
        EXPECT_EQ(icalproperty_get_action(action), ICAL_ACTION_DISPLAY);
      }
      icalproperty* trigger = icalcomponent_get_first_property(a, ICAL_TRIGGER_PROPERTY);
      EXPECT_NE(trigger, nullptr);
      CalendarAlarm alarm;
      alarm.event_summary = icalcomponent_get_summary(ev);
      alarm.description = icalcomponent_get_description(a);
      if (trigger) {
        const icaltriggertype t = icalproperty_get_trigger(trigger);
        EXPECT_TRUE(icaltime_is_null_time(t.time)) << "relative to the event's start";
        alarm.trigger_minutes = icaldurationtype_as_int(t.duration) / 60;
      }
      out.alarms.push_back(alarm);
    }
  }
  out.problems += icalcomponent_count_errors(cal);
  icalcomponent_free(cal);
  return out;
}

}  // namespace qv::test
