/*
 * Loads the calendar module from qv-ical.so through its qv_ical_module entry.
 */
#include "platform/calendar_module.h"
#include "platform/module_loader.h"

namespace qv {

CalendarModule* LoadCalendarModule(std::string* error) {
  return LoadModuleOnce<CalendarModule>("qv-ical.so", "qv_ical_module", error);
}

}  // namespace qv
