#pragma once
// The key buffer both programs read from. Plain keys give their character
// code; an extended key (function or cursor key) gives 0 first and its scan
// code at the next read, as the old keyboard services did.
#include <cstdint>
#include <cstddef>
#include <deque>
#include <vector>

namespace qv {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // True while a key is waiting. Never blocks; takes nothing.
  virtual bool KeyPressed() = 0;
  // Waits for a key and takes one code.
  virtual uint8_t ReadKey() = 0;
  // Sleeps until a key is waiting or `ms` milliseconds have passed; returns
  // KeyPressed(). Lets polling loops sleep instead of spin.
  virtual bool WaitForKey(int ms) = 0;
};

// A plain queue of key codes. Backends (terminal, window) push into it; the
// headless twin is just this queue with keys pushed by a test.
class KeyQueue {
 public:
  void Push(uint8_t code) { codes_.push_back(code); }
  void PushExtended(uint8_t scan) {
    codes_.push_back(0);
    codes_.push_back(scan);
  }
  bool Empty() const { return codes_.empty(); }
  uint8_t Pop() {
    uint8_t c = codes_.front();
    codes_.pop_front();
    return c;
  }
  void Clear() { codes_.clear(); }
  size_t Size() const { return codes_.size(); }

 private:
  std::deque<uint8_t> codes_;
};

}  // namespace qv

namespace qv {

// Something that delivers keys: the terminal, a window.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Moves every key that has arrived into `queue`; never blocks.
  virtual void Poll(KeyQueue& queue) = 0;
  // A descriptor to sleep on until keys may have arrived, or -1.
  virtual int WaitFd() const { return -1; }
};

// The real keyboard: one queue fed by every source. Sleeps between polls.
class InputHub : public Keyboard {
 public:
  void AddSource(KeySource* source);
  void RemoveSource(KeySource* source);
  bool KeyPressed() override;
  uint8_t ReadKey() override;
  bool WaitForKey(int ms) override;
  KeyQueue& Queue() { return queue_; }

 private:
  void PollAll();
  std::vector<KeySource*> sources_;
  KeyQueue queue_;
};

}  // namespace qv
