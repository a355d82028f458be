// SPDX-License-Identifier: MIT
#pragma once
// The journal: how a person felt on each day, kept apart from the chart.
// One entry per person (name and birth date) and day, with the three
// ratings and when they were written; rating a day again replaces its
// entry. The interface, the SQLite backend (sqlite_journal_store.h) and the
// headless twin held in memory (memory_journal_store.h) sit side by side.
#include <string>
#include <vector>

namespace qv {

// Who the entries belong to: the name as UTF-8 and the birth date as the
// record holds it, "YYYY-MM-DD".
struct JournalPerson {
  std::string name;
  std::string birth;
  bool operator==(const JournalPerson&) const = default;
};

// One rated day: the day "YYYY-MM-DD", body, mood and mind 1 to 5, and when
// it was written (UTC, "YYYY-MM-DDTHH:MM:SSZ").
struct JournalEntry {
  std::string day;
  int body = 0;
  int mood = 0;
  int mind = 0;
  std::string written;
  bool operator==(const JournalEntry&) const = default;
};

// What a call came to: ok, or a sentence that says what went wrong.
struct JournalResult {
  bool ok = true;
  std::string error;
  static JournalResult Failed(std::string why) { return {false, std::move(why)}; }
};

class JournalStore {
 public:
  virtual ~JournalStore() = default;
  // Keeps the entry, replacing an earlier one of the same person and day:
  // whole or not at all.
  virtual JournalResult Keep(const JournalPerson& person, const JournalEntry& entry) = 0;
  // The person's entries, in the order of their days.
  virtual JournalResult Entries(const JournalPerson& person, std::vector<JournalEntry>& out) = 0;
  // The entry of one day, when there is one (`found` tells).
  virtual JournalResult Find(const JournalPerson& person, const std::string& day, JournalEntry& out, bool& found) = 0;
};

}  // namespace qv
