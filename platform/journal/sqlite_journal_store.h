// SPDX-License-Identifier: MIT
#pragma once
// The journal in an SQLite file (Debian's libsqlite3): one table of days,
// written in transactions, so that a program killed in the middle of a
// write leaves the day as it was or as it was to be, never half of it. The
// file is made private to its user (mode 0600); its schema version is kept
// in PRAGMA user_version and its owner in PRAGMA application_id, so later
// versions can bring an older file up to date and no other program's
// database is ever taken for a journal. Writers that meet wait for each
// other up to a few seconds.
#include <memory>
#include <string>
#include <vector>

#include "platform/journal/journal_store.h"

struct sqlite3;

namespace qv {

// The file's name, beside the record.
inline constexpr const char* kJournalFileName = "journal.sqlite";
// The schema this program writes, and the owner mark of its files ("QVJN").
inline constexpr int kJournalSchemaVersion = 1;
inline constexpr int kJournalApplicationId = 0x51564A4E;
// How long a writer waits for another one, in milliseconds.
inline constexpr int kJournalBusyTimeoutMs = 5000;

// One step that brings a file of schema `from` to `from + 1`, run in the
// transaction that opens the file for writing. Each later schema adds its
// step to the table in sqlite_journal_store.cpp.
struct JournalMigration {
  int from;
  const char* sql;
};

class SqliteJournalStore : public JournalStore {
 public:
  enum class Access {
    kWrite,  // made when missing, brought up to date, written
    kRead,   // read only: a missing file is an empty journal, nothing is made or changed
  };
  // Opens the journal at `path`. Nothing, with `error` set to a sentence
  // that names the file, when it cannot be used: not a regular file, not an
  // SQLite database, damaged, another program's database, written by a
  // newer Quorvale, or not readable or writable. Such a file is left as it
  // was.
  static std::unique_ptr<SqliteJournalStore> Open(const std::string& path, Access access, std::string& error);
  ~SqliteJournalStore() override;
  SqliteJournalStore(const SqliteJournalStore&) = delete;
  SqliteJournalStore& operator=(const SqliteJournalStore&) = delete;

  JournalResult Keep(const JournalPerson& person, const JournalEntry& entry) override;
  JournalResult Entries(const JournalPerson& person, std::vector<JournalEntry>& out) override;
  JournalResult Find(const JournalPerson& person, const std::string& day, JournalEntry& out, bool& found) override;

 private:
  SqliteJournalStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
  // A sentence for the last failure of the database, naming the file and
  // what was being done.
  std::string Problem(const std::string& doing) const;

  sqlite3* db_;  // null: a missing file read as an empty journal
  std::string path_;
};

}  // namespace qv
