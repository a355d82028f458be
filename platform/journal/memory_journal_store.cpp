// SPDX-License-Identifier: MIT
#include "platform/journal/memory_journal_store.h"

namespace qv {

// The key puts name and birth before the day, so keeping the same person and day again overwrites
// the earlier entry; with a failure switched on, nothing is kept.
JournalResult MemoryJournalStore::Keep(const JournalPerson& person, const JournalEntry& entry) {
  if (!failure_.empty()) return JournalResult::Failed(failure_);
  entries_[{{person.name, person.birth}, entry.day}] = entry;
  return {};
}

JournalResult MemoryJournalStore::Entries(const JournalPerson& person, std::vector<JournalEntry>& out) {
  // Cleared before the failure check, so a failed call leaves `out` empty.
  out.clear();
  if (!failure_.empty()) return JournalResult::Failed(failure_);
  // The map sorts by name, birth, then day, so one person's entries come out in the order of their
  // days; every person's entries are visited.
  for (const auto& [key, entry] : entries_) {
    if (key.first.first == person.name && key.first.second == person.birth) out.push_back(entry);
  }
  return {};
}

JournalResult MemoryJournalStore::Find(const JournalPerson& person, const std::string& day, JournalEntry& out,
                                       bool& found) {
  // Set first, so a failure and a miss both leave it false.
  found = false;
  if (!failure_.empty()) return JournalResult::Failed(failure_);
  const auto it = entries_.find({{person.name, person.birth}, day});
  if (it == entries_.end()) return {};
  out = it->second;
  found = true;
  return {};
}

}  // namespace qv
