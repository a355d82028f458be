// SPDX-License-Identifier: MIT
#include "platform/sound/square_wave.h"

#include <cmath>

namespace qv {

// A negative frequency counts as silence; no samples are made until Elapse.
void SquareWaveSpeaker::Sound(int hz) { hz_ = hz > 0 ? hz : 0; }

void SquareWaveSpeaker::NoSound() {
  hz_ = 0;
  Flush();
}

void SquareWaveSpeaker::Elapse(int ms) {
  if (ms <= 0 || !sink_) return;
  const size_t queued = buffer_.size() + sink_->Queued();
  if (hz_ == 0 && queued <= trailing_silence_) return;  // nothing left to keep in time
  const bool idle = queued == 0;
  const size_t lead = sink_->BufferSamples();
  if (idle) buffer_.assign(lead, 0);
  Emit(ms);
  Flush();
  // Blocks until the device has played down to the lead, so a Delay lasts as long as its tone; the
  // default sink returns at once.
  sink_->WaitUntilQueuedAtMost(lead);
}

void SquareWaveSpeaker::Emit(double ms) {
  owed_ += ms * kRate / 1000.0;
  const auto count = static_cast<size_t>(owed_);
  owed_ -= static_cast<double>(count);
  const double step = static_cast<double>(hz_) / kRate;
  for (size_t i = 0; i < count; ++i) {
    int16_t s = 0;
    if (hz_ != 0) {
      s = phase_ < 0.5 ? kAmplitude : static_cast<int16_t>(-kAmplitude);
      phase_ += step;
      phase_ -= std::floor(phase_);
    }
    buffer_.push_back(s);
  }
  // Any tone resets the count to 0; Elapse compares it with what is queued, to stop adding silence
  // once nothing but silence remains.
  trailing_silence_ = hz_ == 0 ? trailing_silence_ + count : 0;
  if (buffer_.size() >= 2048) Flush();
}

void SquareWaveSpeaker::Flush() {
  if (sink_ && !buffer_.empty()) sink_->Queue(buffer_.data(), buffer_.size());
  buffer_.clear();
}

}  // namespace qv
