// SPDX-License-Identifier: MIT
#include "platform/journal/sqlite_journal_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qv {

namespace {

// The CHECKs reject ratings outside 1 to 5, so Keep fails at its step for such an entry; the
// primary key is the conflict target of Keep's upsert.
constexpr const char* kCreateSchema =
    "CREATE TABLE days ("
    " name TEXT NOT NULL,"
    " birth TEXT NOT NULL,"
    " day TEXT NOT NULL,"
    " body INTEGER NOT NULL CHECK (body BETWEEN 1 AND 5),"
    " mood INTEGER NOT NULL CHECK (mood BETWEEN 1 AND 5),"
    " mind INTEGER NOT NULL CHECK (mind BETWEEN 1 AND 5),"
    " written TEXT NOT NULL,"
    " PRIMARY KEY (name, birth, day));";

// The steps from each older schema to the next; none yet, as schema 1 is
// the first.
constexpr JournalMigration kMigrations[] = {{0, nullptr}};

// A prepared statement, finalized when it goes.
class Statement {
 public:
  // A failed prepare is kept in rc_ for Ok(); finalizing a null statement in the destructor does
  // nothing.
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool Ok() const { return rc_ == SQLITE_OK; }
  void Bind(int i, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the string may go before Step; the explicit
    // length keeps embedded NUL bytes.
    sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void Bind(int i, int value) { sqlite3_bind_int(stmt_, i, value); }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return rc_ = sqlite3_step(stmt_); }
  int Int(int column) const { return sqlite3_column_int(stmt_, column); }
  std::string Text(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    // A NULL column gives an empty string.
    return text ? reinterpret_cast<const char*>(text) : "";
  }
  int Code() const { return rc_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

// One whole-number PRAGMA; false when the database would not answer.
bool PragmaInt(sqlite3* db, const char* sql, int& value) {
  Statement s(db, sql);
  if (!s.Ok() || s.Step() != SQLITE_ROW) return false;
  value = s.Int(0);
  return true;
}

bool Exec(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// What a failure code means to a person.
std::string Meaning(sqlite3* db, int code) {
  // Masking an extended code leaves its primary code, so every kind of busy falls in one case;
  // with 5000 ms the message says 5 seconds.
  switch (code & 0xff) {
    case SQLITE_NOTADB: return "it is not an SQLite database (it was left as it is)";
    case SQLITE_CORRUPT: return "it is damaged (it was left as it is)";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "another program has held it for more than " + std::to_string(kJournalBusyTimeoutMs / 1000) +
             " seconds; try again";
    case SQLITE_FULL: return "the disk is full";
    case SQLITE_READONLY: return "it may not be written (read-only)";
    case SQLITE_PERM:
    case SQLITE_AUTH: return "access denied";
    case SQLITE_CANTOPEN: return "it cannot be opened";
    // With a connection its own last message, otherwise the generic text of the code.
    default: return db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  }
}

}  // namespace

std::string SqliteJournalStore::Problem(const std::string& doing) const {
  // Reads the connection's extended code, so it is meaningful only right after a failed call on
  // db_.
  return "cannot " + doing + " the journal " + path_ + ": " + Meaning(db_, sqlite3_extended_errcode(db_));
}

std::unique_ptr<SqliteJournalStore> SqliteJournalStore::Open(const std::string& path, Access access,
                                                             std::string& error) {
  const bool write = access == Access::kWrite;
  const std::string doing = write ? "write" : "read";
  auto fail = [&](const std::string& why) {
    error = "cannot " + doing + " the journal " + path + ": " + why;
    return nullptr;
  };
  struct stat st {};
  // A missing file in read mode becomes a store without a connection: an empty journal, and
  // nothing is made.
  if (stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return fail(std::strerror(errno));
    if (!write) return std::unique_ptr<SqliteJournalStore>(new SqliteJournalStore(nullptr, path));
    // Made private to its user before SQLite opens it; its journal files
    // take the same mode.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0 && errno != EEXIST) return fail(std::strerror(errno));
    if (fd >= 0) close(fd);
  } else if (!S_ISREG(st.st_mode)) {
    return fail("it is not a regular file");
  }

  // Read as well through a read-write connection when the file may be
  // written, so that a write that a killed program left is rolled back.
  // A file without its owner's write bit is read-only, also for root, as
  // the record is.
  const bool writable =
      ::access(path.c_str(), W_OK) == 0 && (stat(path.c_str(), &st) != 0 || (st.st_mode & S_IWUSR) != 0);
  if (write && !writable) return fail("it may not be written (read-only)");
  sqlite3* db = nullptr;
  // The connection is opened read-write whenever the file is writable, even for Access::kRead.
  const int rc = sqlite3_open_v2(path.c_str(), &db, writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, nullptr);
  // Made before the open result is checked, so every later failure returns through the store's
  // destructor, which closes the connection SQLite may hand back even after a failed open.
  std::unique_ptr<SqliteJournalStore> store(new SqliteJournalStore(db, path));
  if (rc != SQLITE_OK) return fail(Meaning(db, rc));
  // Extended codes let Meaning and Problem see the precise error; Meaning masks them again.
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kJournalBusyTimeoutMs);

  // What the file is, read before anything is written to it.
  int application = 0, version = 0, tables = 0;
  // All three read zero only for a file that holds nothing yet, such as the one just made above.
  if (!PragmaInt(db, "PRAGMA application_id", application) || !PragmaInt(db, "PRAGMA user_version", version) ||
      !PragmaInt(db, "SELECT count(*) FROM sqlite_schema", tables)) {
    return fail(Meaning(db, sqlite3_extended_errcode(db)));
  }
  {
    Statement check(db, "PRAGMA quick_check");
    if (!check.Ok() || check.Step() != SQLITE_ROW) return fail(Meaning(db, sqlite3_extended_errcode(db)));
    // quick_check answers a single row "ok" when it finds nothing wrong.
    if (check.Text(0) != "ok") return fail("it is damaged (it was left as it is)");
  }
  const bool empty = application == 0 && version == 0 && tables == 0;
  // A database with tables but application id 0 is refused here too, since the journal's id is not
  // zero.
  if (!empty && application != kJournalApplicationId) {
    return fail("it is an SQLite database of another program (it was left as it is)");
  }
  if (version > kJournalSchemaVersion) {
    return fail("it was written by a newer Quorvale (schema " + std::to_string(version) + "; this one knows " +
                std::to_string(kJournalSchemaVersion) + ")");
  }
  if (!write) {
    if (empty) {  // nothing rated yet
      // db_ is cleared before the close, so the destructor does not close the connection a second
      // time; Entries and Find then give an empty journal and Keep refuses.
      store->db_ = nullptr;
      sqlite3_close(db);
    }
    // Reading never migrates, so an older file can only be read after a write opened it.
    if (!empty && version < kJournalSchemaVersion) {
      return fail("it is of an older schema; rate a day to bring it up to date");
    }
    return store;
  }
  if (version == kJournalSchemaVersion) return store;

  // A new file gets the schema, an older one the steps up to this one: all
  // in one transaction, looked at again once it is held, since another
  // writer may have done it meanwhile.
  if (!Exec(db, "BEGIN IMMEDIATE")) return fail(Meaning(db, sqlite3_extended_errcode(db)));
  bool done =
      PragmaInt(db, "PRAGMA user_version", version) && PragmaInt(db, "SELECT count(*) FROM sqlite_schema", tables);
  // version is set to the current schema even when a step failed; done then sends the call to the
  // rollback below.
  if (done && version == 0 && tables == 0) {
    done = Exec(db, "PRAGMA application_id = " + std::to_string(kJournalApplicationId)) && Exec(db, kCreateSchema) &&
           Exec(db, "PRAGMA user_version = " + std::to_string(kJournalSchemaVersion));
    version = kJournalSchemaVersion;
  }
  // One pass in table order; each step that starts at the current version runs and advances it, so
  // consecutive steps chain, and the placeholder with no SQL is skipped.
  for (const JournalMigration& m : kMigrations) {
    if (done && m.sql != nullptr && m.from == version) {
      done = Exec(db, m.sql) && Exec(db, "PRAGMA user_version = " + std::to_string(m.from + 1));
      ++version;
    }
  }
  // A file of schema 0 that already has tables gets no schema and matches no step, so it stays at
  // 0 and is refused here with everything rolled back.
  if (done && version != kJournalSchemaVersion) {
    Exec(db, "ROLLBACK");
    return fail("its schema " + std::to_string(version) + " cannot be brought up to date");
  }
  if (!done || !Exec(db, "COMMIT")) {
    // Taken before ROLLBACK, which would replace the connection's last error.
    const std::string why = Meaning(db, sqlite3_extended_errcode(db));
    Exec(db, "ROLLBACK");
    return fail(why);
  }
  return store;
}

// Closing a null connection does nothing, so a store made for a missing file is fine too.
SqliteJournalStore::~SqliteJournalStore() { sqlite3_close(db_); }

JournalResult SqliteJournalStore::Keep(const JournalPerson& person, const JournalEntry& entry) {
  // A null connection means the file was missing or empty when opened for reading.
  if (!db_) return JournalResult::Failed("cannot write the journal " + path_ + ": it was opened for reading");
  // The row is written in its own write transaction, so it lands whole or not at all.
  if (!Exec(db_, "BEGIN IMMEDIATE")) return JournalResult::Failed(Problem("write"));
  // A second rating of the same person and day updates the three ratings and the time in place.
  Statement s(db_,
              "INSERT INTO days (name, birth, day, body, mood, mind, written) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) "
              "ON CONFLICT (name, birth, day) DO UPDATE SET body = excluded.body, mood = excluded.mood, "
              "mind = excluded.mind, written = excluded.written");
  bool ok = s.Ok();
  if (ok) {
    s.Bind(1, person.name);
    s.Bind(2, person.birth);
    s.Bind(3, entry.day);
    s.Bind(4, entry.body);
    s.Bind(5, entry.mood);
    s.Bind(6, entry.mind);
    s.Bind(7, entry.written);
    // Anything but SQLITE_DONE, such as a CHECK failure on a rating, leads to the rollback.
    ok = s.Step() == SQLITE_DONE;
  }
  if (!ok || !Exec(db_, "COMMIT")) {
    // Built before ROLLBACK so it reports the write's error, not the rollback's.
    JournalResult failed = JournalResult::Failed(Problem("write"));
    Exec(db_, "ROLLBACK");
    return failed;
  }
  return {};
}

JournalResult SqliteJournalStore::Entries(const JournalPerson& person, std::vector<JournalEntry>& out) {
  out.clear();
  // A missing or empty file read as an empty journal succeeds with no entries.
  if (!db_) return {};
  Statement s(db_, "SELECT day, body, mood, mind, written FROM days WHERE name = ?1 AND birth = ?2 ORDER BY day");
  if (!s.Ok()) return JournalResult::Failed(Problem("read"));
  s.Bind(1, person.name);
  s.Bind(2, person.birth);
  while (s.Step() == SQLITE_ROW) out.push_back({s.Text(0), s.Int(1), s.Int(2), s.Int(3), s.Text(4)});
  // The loop stops at DONE or at an error; after an error the rows read so far are dropped, so
  // `out` stays empty.
  if (s.Code() != SQLITE_DONE) {
    out.clear();
    return JournalResult::Failed(Problem("read"));
  }
  return {};
}

JournalResult SqliteJournalStore::Find(const JournalPerson& person, const std::string& day, JournalEntry& out,
                                       bool& found) {
  found = false;
  // No connection: nothing found, and not an error.
  if (!db_) return {};
  Statement s(db_, "SELECT day, body, mood, mind, written FROM days WHERE name = ?1 AND birth = ?2 AND day = ?3");
  if (!s.Ok()) return JournalResult::Failed(Problem("read"));
  s.Bind(1, person.name);
  s.Bind(2, person.birth);
  s.Bind(3, day);
  // The primary key allows at most one row, so a single step is enough.
  const int rc = s.Step();
  if (rc == SQLITE_ROW) {
    out = {s.Text(0), s.Int(1), s.Int(2), s.Int(3), s.Text(4)};
    found = true;
    return {};
  }
  if (rc != SQLITE_DONE) return JournalResult::Failed(Problem("read"));
  return {};
}

}  // namespace qv
