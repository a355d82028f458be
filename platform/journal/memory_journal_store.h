// SPDX-License-Identifier: MIT
#pragma once
// The journal held in memory, for tests: the same rules as the file, and a
// failure that can be switched on to act out a disk that refuses.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/journal/journal_store.h"

namespace qv {

class MemoryJournalStore : public JournalStore {
 public:
  JournalResult Keep(const JournalPerson& person, const JournalEntry& entry) override;
  JournalResult Entries(const JournalPerson& person, std::vector<JournalEntry>& out) override;
  JournalResult Find(const JournalPerson& person, const std::string& day, JournalEntry& out, bool& found) override;

  // From now on every call fails with this sentence (empty: none fails).
  void FailWith(std::string why) { failure_ = std::move(why); }
  // How many entries are kept, of everybody.
  size_t Size() const { return entries_.size(); }

 private:
  using Key = std::pair<std::pair<std::string, std::string>, std::string>;  // (name, birth), day
  std::map<Key, JournalEntry> entries_;
  std::string failure_;
};

}  // namespace qv
