// SPDX-License-Identifier: MIT
#pragma once
// Desktop notifications: one message for the person at the screen, shown by
// the desktop's notification service. The real backend talks to the
// freedesktop notification service on the session bus from a module of its
// own (qv-notify.so, loaded only when a notification is sent); the headless
// twin (recording_notifier.h) keeps what it is given.
#include <cstdint>
#include <string>

namespace qv {

struct Notification {
  enum class Urgency { kLow = 0, kNormal = 1, kCritical = 2 };
  std::string app_name;       // "Quorvale"
  std::string icon;           // an icon name of the icon theme ("quorvale") or an absolute file name
  std::string desktop_entry;  // the desktop entry's name without ".desktop" ("qvchart")
  std::string summary;        // UTF-8, one line, plain text
  std::string body;           // UTF-8, plain text; lines end in "\n"
  Urgency urgency = Urgency::kNormal;
};

struct NotifyResult {
  enum class Status { kSent, kNoBus, kNoService, kFailed };
  Status status = Status::kFailed;
  // Not kSent: why, in one line a person reads after "qvchart: ".
  std::string reason;
  uint32_t id = 0;  // kSent: the service's number for the notification
};

class Notifier {
 public:
  virtual ~Notifier() = default;
  // Shows `n`: kNoBus when there is no session bus to reach, kNoService
  // when no notification service is on it, kFailed when the service
  // refuses it.
  virtual NotifyResult Send(const Notification& n) = 0;
};

}  // namespace qv
