// SPDX-License-Identifier: MIT
// --notify on the headless twin of the notification service: what is sent
// on which day, and what a missing bus, service or module comes to.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "chart/run/glance_run.h"
#include "common/record.h"
#include "platform/files/memory_record.h"
#include "platform/notify/recording_notifier.h"

namespace qv {
namespace {

// Drives RunNotify in this process, with a RecordingNotifier in place of the desktop module and an
// in-memory record, to check which summary and urgency go out on which day and what exit codes and
// stderr lines follow a missing bus, service, module or record. Notify captures stderr in an
// open_memstream buffer and gives RunNotify a loader lambda that counts its calls. That count lets
// the tests assert the module is never asked for on a day with nothing to tell, or when the record
// fails. Each case builds a fresh notifier, so sent holds only that run's notifications.
struct Captured {
  int code = -1;
  std::string err;
};

// Runs --notify for the sample person on `day`; `asked` counts the calls for
// the notifier.
Captured Notify(RecordingNotifier& notifier, const Date& day, int* asked, bool module_there = true,
                MemoryRecord record = MemoryRecord::WithText("05051960xSample Name")) {
  // open_memstream allocates and grows this buffer; text and size are valid only after the fclose
  // below, which is why the copy comes after it.
  char* text = nullptr;
  size_t size = 0;
  std::FILE* err = open_memstream(&text, &size);
  Captured c;
  // RunNotify gets a loader callback rather than a Notifier, so loading stays lazy: the lambda
  // runs only when there is something to send.
  c.code = RunNotify(
      record, day,
      [&](std::string* error) -> Notifier* {
        ++*asked;
        // With module_there false the lambda sets error and returns null; the expected stderr line
        // is "cannot send desktop notifications here: " followed by this message.
        if (module_there) return &notifier;
        *error = "qv-notify.so: cannot open shared object file";
        return nullptr;
      },
      err);
  std::fclose(err);
  c.err.assign(text, size);
  // The open_memstream buffer is malloc'ed and belongs to the caller.
  std::free(text);
  return c;
}

TEST(Notify, OneNotificationOnACriticalDayAndOnItsEve) {
  struct Case {
    Date day;
    const char* summary;  // "" for none
    Notification::Urgency urgency;
  };
  // 13 December has nothing to tell and 16 December is the eve of the single emotional day on the
  // 17th. Singles go out at normal urgency, doubles and triples at critical, on the eve as on the
  // day itself.
  const Case cases[] = {
      {MakeDate(2026, 12, 13), "", Notification::Urgency::kNormal},
      {MakeDate(2026, 12, 16), "Sample Name: single critical day tomorrow (emotional)", Notification::Urgency::kNormal},
      {MakeDate(2026, 12, 17), "Sample Name: single critical day today (emotional)", Notification::Urgency::kNormal},
      {MakeDate(2027, 5, 5), "Sample Name: double critical day tomorrow (physical, emotional)",
       Notification::Urgency::kCritical},
      {MakeDate(2027, 5, 6), "Sample Name: double critical day today (physical, emotional)",
       Notification::Urgency::kCritical},
      {MakeDate(2038, 4, 8), "Sample Name: triple critical day today (physical, emotional, intellectual)",
       Notification::Urgency::kCritical},
  };
  for (const Case& c : cases) {
    RecordingNotifier notifier;
    int asked = 0;
    const Captured r = Notify(notifier, c.day, &asked);
    EXPECT_EQ(r.code, 0) << c.summary;
    EXPECT_EQ(r.err, "");
    if (*c.summary == '\0') {
      EXPECT_TRUE(notifier.sent.empty());
      EXPECT_EQ(asked, 0) << "nothing to tell: the module is not even loaded";
      continue;
    }
    ASSERT_EQ(notifier.sent.size(), 1u) << c.summary;
    const Notification& n = notifier.sent[0];
    EXPECT_EQ(n.summary, c.summary);
    EXPECT_EQ(n.urgency, c.urgency) << c.summary;
    EXPECT_EQ(n.app_name, "Quorvale");
    EXPECT_EQ(n.icon, "quorvale");
    EXPECT_EQ(n.desktop_entry, "qvchart");
    // Every body sent, eve or day, mentions the zero line.
    EXPECT_NE(n.body.find("the zero line"), std::string::npos) << n.body;
  }
}

TEST(Notify, NoBusNoServiceOrNoModuleEndWithOne) {
  // kNoBus and kNoService both end with exit 1 and the notifier's reason after "qvchart: ". The
  // reason is the same for both statuses, so only the status differs between the two runs.
  for (const NotifyResult::Status status : {NotifyResult::Status::kNoBus, NotifyResult::Status::kNoService}) {
    RecordingNotifier notifier;
    notifier.answer = status;
    notifier.reason = "no desktop notification sent: no notification service on the session bus";
    int asked = 0;
    const Captured r = Notify(notifier, MakeDate(2026, 12, 17), &asked);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "qvchart: no desktop notification sent: no notification service on the session bus\n");
  }
  RecordingNotifier notifier;
  int asked = 0;
  Captured r = Notify(notifier, MakeDate(2026, 12, 17), &asked, /*module_there=*/false);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "qvchart: cannot send desktop notifications here: qv-notify.so: cannot open shared object file\n");
  // On a day with nothing to tell, a missing module does not matter.
  r = Notify(notifier, MakeDate(2026, 12, 13), &asked, /*module_there=*/false);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
}

TEST(Notify, ARecordThatFailsFailsAsInTheReport) {
  RecordingNotifier notifier;
  int asked = 0;
  // A default MemoryRecord holds no record, so the missing QV_CYC.CFG ends with 2, as the report
  // does.
  Captured r = Notify(notifier, MakeDate(2026, 12, 17), &asked, true, MemoryRecord());
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "qvchart: no QV_CYC.CFG in the current folder; run qvsetup first\n");
  // A birth on 11 June 1993 lies after the chart day of 10 June, which ends with 1. asked stays 0
  // across both runs, so a failing record stops before the loader.
  r = Notify(notifier, MakeDate(1993, 6, 10), &asked, true, MemoryRecord::WithText("06111993xLater"));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("lies after"), std::string::npos) << r.err;
  EXPECT_TRUE(notifier.sent.empty());
  EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace qv
