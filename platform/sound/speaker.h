// SPDX-License-Identifier: MIT
#pragma once
// The one-voice square-wave speaker.
namespace qv {

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void Sound(int hz) = 0;
  virtual void NoSound() = 0;
};

}  // namespace qv
