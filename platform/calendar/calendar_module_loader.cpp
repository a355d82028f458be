// SPDX-License-Identifier: MIT
#include "platform/calendar/calendar_module.h"
#include "platform/modules/module_loader.h"

namespace qv {

// Passes the module file, its entry symbol and `error` straight to LoadModuleOnce.
CalendarModule* LoadCalendarModule(std::string* error) {
  return LoadModuleOnce<CalendarModule>("qv-ical.so", "qv_ical_module", error);
}

}  // namespace qv
