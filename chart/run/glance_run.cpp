// SPDX-License-Identifier: MIT
#include "chart/run/glance_run.h"

#include "chart/core/glance.h"
#include "chart/core/glance_report.h"
#include "chart/run/run.h"
#include "platform/files/record_source.h"
#include "platform/notify/notifier.h"

namespace qv {

// Loads today's chart, then writes either the glance as JSON or the glance as one line ending in a
// newline. The exit code comes from WriteChartOutput, or from ReportLoadFailure when the record
// cannot be loaded.
int RunGlance(RecordSource& record, const Date& today, bool json, std::FILE* out, std::FILE* err) {
  const ChartLoad load = LoadChart(record, today);
  if (load.status != ChartLoad::Status::kOk) return ReportLoadFailure(load, record, err);
  const Glance glance = ComputeGlance(load.data);
  return WriteChartOutput(json ? GlanceJson(load.data, glance) : GlanceLine(load.data, glance) + "\n", out, err);
}

// Returns 0 and sends nothing on a day with no critical notice. Returns 1 when no notifier can be
// had or the send is not reported as sent.
int RunNotify(RecordSource& record, const Date& today, const NotifierSource& notifier, std::FILE* err) {
  const ChartLoad load = LoadChart(record, today);
  if (load.status != ChartLoad::Status::kOk) return ReportLoadFailure(load, record, err);
  const std::optional<Notice> notice = CriticalNotice(load.data, ComputeGlance(load.data));
  if (!notice) return 0;

  std::string error;
  // The notifier source is only called once a notice exists, so ordinary days never load it. A
  // null result leaves `error` with the reason.
  Notifier* to = notifier(&error);
  if (to == nullptr) {
    std::fprintf(err, "qvchart: cannot send desktop notifications here: %s\n", error.c_str());
    return 1;
  }
  Notification n;
  n.app_name = kNotifyAppName;
  n.icon = kNotifyIcon;
  n.desktop_entry = kNotifyDesktopEntry;
  n.summary = notice->summary;
  n.body = notice->body;
  // Double and triple critical days ask for more attention.
  n.urgency = notice->critical >= 2 ? Notification::Urgency::kCritical : Notification::Urgency::kNormal;
  const NotifyResult sent = to->Send(n);
  if (sent.status != NotifyResult::Status::kSent) {
    std::fprintf(err, "qvchart: %s\n", sent.reason.c_str());
    return 1;
  }
  return 0;
}

}  // namespace qv
