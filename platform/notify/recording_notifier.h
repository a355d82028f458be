// SPDX-License-Identifier: MIT
#pragma once
// The headless twin of the notification service: keeps each notification
// it is given, and answers as told (sent, or no bus, or no service).
#include <vector>

#include "platform/notify/notifier.h"

namespace qv {

class RecordingNotifier : public Notifier {
 public:
  NotifyResult Send(const Notification& n) override {
    NotifyResult r;
    r.status = answer;
    if (answer == NotifyResult::Status::kSent) {
      sent.push_back(n);
      r.id = static_cast<uint32_t>(sent.size());
    } else {
      r.reason = reason;
    }
    return r;
  }
  std::vector<Notification> sent;
  NotifyResult::Status answer = NotifyResult::Status::kSent;
  std::string reason = "no notification service";
};

}  // namespace qv
