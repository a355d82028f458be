// SPDX-License-Identifier: MIT
// The journal's store: the SQLite file and its headless twin follow the
// same rules; the file is private, versioned and never harmed when it is
// not a journal; a writer killed in the middle of a transaction leaves a
// valid database with every day whole; writers that meet wait for each
// other.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/journal/memory_journal_store.h"
#include "platform/journal/sqlite_journal_store.h"
#include "support/scratch_dir.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

using test::Slurp;

void WriteBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Runs SQL on a file with SQLite itself; the first column of the first row.
std::string Query(const fs::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
    sqlite3_exec(
        db, sql.c_str(),
        [](void* o, int, char** values, char**) {
          auto* s = static_cast<std::string*>(o);
          if (s->empty() && values[0]) *s = values[0];
          return 0;
        },
        &out, nullptr);
  }
  sqlite3_close(db);
  return out;
}

class JournalStoreTest : public ::testing::Test {
 protected:

  std::unique_ptr<SqliteJournalStore> Open(SqliteJournalStore::Access access = SqliteJournalStore::Access::kWrite) {
    error_.clear();
    return SqliteJournalStore::Open(path_.string(), access, error_);
  }

  test::ScratchDir scratch_{"qvjournal_store"};
  const fs::path& dir_ = scratch_.path();
  const fs::path path_ = dir_ / kJournalFileName;
  std::string error_;
};

const JournalPerson kSam{"Sample Name", "1960-05-05"};
const JournalPerson kAnna{"Anna Exämple", "1971-03-14"};

// The rules both stores keep: a day rated again replaces the entry, people
// are kept apart, entries come in the order of their days.
void KeepsTheRules(JournalStore& store) {
  ASSERT_TRUE(store.Keep(kSam, {"2026-12-02", 3, 3, 3, "2026-12-02T21:00:00Z"}).ok);
  ASSERT_TRUE(store.Keep(kSam, {"2026-12-01", 1, 2, 3, "2026-12-01T21:00:00Z"}).ok);
  ASSERT_TRUE(store.Keep(kAnna, {"2026-12-01", 5, 5, 5, "2026-12-01T08:00:00Z"}).ok);
  ASSERT_TRUE(store.Keep(kSam, {"2026-12-02", 4, 5, 1, "2026-12-03T07:00:00Z"}).ok);  // rated again
  std::vector<JournalEntry> sam;
  ASSERT_TRUE(store.Entries(kSam, sam).ok);
  EXPECT_EQ(sam, (std::vector<JournalEntry>{{"2026-12-01", 1, 2, 3, "2026-12-01T21:00:00Z"},
                                            {"2026-12-02", 4, 5, 1, "2026-12-03T07:00:00Z"}}));
  std::vector<JournalEntry> anna;
  ASSERT_TRUE(store.Entries(kAnna, anna).ok);
  EXPECT_EQ(anna.size(), 1u);
  std::vector<JournalEntry> nobody;
  ASSERT_TRUE(store.Entries({"Sample Name", "1960-05-06"}, nobody).ok);
  EXPECT_TRUE(nobody.empty());
  JournalEntry found;
  bool there = false;
  ASSERT_TRUE(store.Find(kSam, "2026-12-02", found, there).ok);
  EXPECT_TRUE(there);
  EXPECT_EQ(found.body, 4);
  ASSERT_TRUE(store.Find(kSam, "2026-12-03", found, there).ok);
  EXPECT_FALSE(there);
}

TEST_F(JournalStoreTest, BothStoresKeepTheSameRules) {
  MemoryJournalStore memory;
  KeepsTheRules(memory);
  auto file = Open();
  ASSERT_TRUE(file) << error_;
  KeepsTheRules(*file);
  file.reset();
  // And the file still holds them when opened again.
  auto again = Open(SqliteJournalStore::Access::kRead);
  ASSERT_TRUE(again) << error_;
  std::vector<JournalEntry> sam;
  ASSERT_TRUE(again->Entries(kSam, sam).ok);
  EXPECT_EQ(sam.size(), 2u);
  EXPECT_EQ(Query(path_, "SELECT count(*) FROM days"), "3");
}

TEST_F(JournalStoreTest, ANewFileIsPrivateVersionedAndMarkedAsAJournal) {
  ::umask(022);
  ASSERT_TRUE(Open()) << error_;
  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Query(path_, "PRAGMA user_version"), std::to_string(kJournalSchemaVersion));
  EXPECT_EQ(Query(path_, "PRAGMA application_id"), std::to_string(kJournalApplicationId));
  EXPECT_EQ(Query(path_, "PRAGMA integrity_check"), "ok");
}

TEST_F(JournalStoreTest, ReadingAMissingFileIsAnEmptyJournalAndMakesNothing) {
  auto store = Open(SqliteJournalStore::Access::kRead);
  ASSERT_TRUE(store) << error_;
  std::vector<JournalEntry> entries;
  EXPECT_TRUE(store->Entries(kSam, entries).ok);
  EXPECT_TRUE(entries.empty());
  EXPECT_FALSE(store->Keep(kSam, {"2026-12-01", 1, 1, 1, "x"}).ok);
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(JournalStoreTest, FilesThatAreNoJournalAreRefusedAndLeftAsTheyWere) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* says;
  };
  const Case cases[] = {
      {"text", [](const fs::path& p) { WriteBytes(p, "my diary, not a database\n"); }, "not an SQLite database"},
      {"record",
       [](const fs::path& p) {
         WriteBytes(p, std::string(1, '\x14') + "05051960xSample Name" + std::string(15, '\0'));
       },
       "not an SQLite database"},
      {"another_programs_database",
       [](const fs::path& p) { Query(p, "CREATE TABLE notes (t TEXT); INSERT INTO notes VALUES ('mine');"); },
       "an SQLite database of another program"},
      {"newer_journal",
       [](const fs::path& p) {
         Query(p, "PRAGMA application_id = " + std::to_string(kJournalApplicationId) +
                      "; PRAGMA user_version = 7; CREATE TABLE days (x);");
       },
       "written by a newer Quorvale (schema 7; this one knows 1)"},
      {"damaged",
       [](const fs::path& p) {
         Query(p, "PRAGMA application_id = " + std::to_string(kJournalApplicationId) +
                      "; PRAGMA user_version = 1; CREATE TABLE days (name TEXT, birth TEXT, day TEXT, body INT, "
                      "mood INT, mind INT, written TEXT, PRIMARY KEY (name, birth, day));"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                      "INSERT INTO days SELECT 'P' || i, '1960-05-05', '2026-01-01', 1, 1, 1, 'w' FROM n;");
         // Scribble over the second page, a page of the table's tree.
         std::string bytes = Slurp(p);
         for (size_t i = 4096 + 8; i < 4096 + 200 && i < bytes.size(); ++i) bytes[i] = '\x5a';
         WriteBytes(p, bytes);
       },
       "damaged"},
      {"a_folder", [](const fs::path& p) { fs::create_directory(p); }, "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(path_);
    c.make(path_);
    const std::string before = fs::is_regular_file(path_) ? Slurp(path_) : "";
    for (auto access : {SqliteJournalStore::Access::kWrite, SqliteJournalStore::Access::kRead}) {
      EXPECT_FALSE(Open(access));
      EXPECT_NE(error_.find(c.says), std::string::npos) << error_;
      EXPECT_NE(error_.find(path_.string()), std::string::npos) << error_;
    }
    if (fs::is_regular_file(path_)) {
      EXPECT_EQ(Slurp(path_), before);
    }
    EXPECT_FALSE(fs::exists(path_.string() + "-journal"));
  }
}

TEST_F(JournalStoreTest, AReadOnlyFileIsReadButNotWritten) {
  {
    auto store = Open();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->Keep(kSam, {"2026-12-01", 2, 2, 2, "w"}).ok);
  }
  chmod(path_.c_str(), 0400);
  EXPECT_FALSE(Open());
  EXPECT_NE(error_.find("read-only"), std::string::npos) << error_;
  auto reader = Open(SqliteJournalStore::Access::kRead);
  ASSERT_TRUE(reader) << error_;
  std::vector<JournalEntry> entries;
  EXPECT_TRUE(reader->Entries(kSam, entries).ok);
  EXPECT_EQ(entries.size(), 1u);
}

// A child that writes in a loop until it is killed: each transaction sets
// every one of 200 days to the same new rating.
[[noreturn]] void WriteUntilKilled(const std::string& path, int start) {
  std::string error;
  auto store = SqliteJournalStore::Open(path, SqliteJournalStore::Access::kWrite, error);
  if (!store) _exit(3);
  // One transaction for all the days, through the store's own connection:
  // the whole change or none of it must survive a kill.
  for (int generation = start;; ++generation) {
    const int rating = 1 + generation % 5;
    std::string sql = "BEGIN IMMEDIATE;";
    for (int d = 1; d <= 200; ++d) {
      char day[16];
      std::snprintf(day, sizeof day, "2026-%02d-%02d", 1 + (d - 1) / 28, 1 + (d - 1) % 28);
      sql += "INSERT INTO days VALUES ('Sample Name', '1960-05-05', '" + std::string(day) + "', " +
             std::to_string(rating) + ", " + std::to_string(rating) + ", " + std::to_string(rating) + ", 'g" +
             std::to_string(generation) +
             "') ON CONFLICT (name, birth, day) DO UPDATE SET body = "
             "excluded.body, mood = excluded.mood, mind = excluded.mind, written = excluded.written;";
    }
    sql += "COMMIT;";
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // And one day through the store, as the program keeps it.
    store->Keep(kSam, {"2026-12-31", rating, rating, rating, "g" + std::to_string(generation)});
  }
}

TEST_F(JournalStoreTest, AWriterKilledAnywhereLeavesAValidJournalWithWholeDays) {
  ASSERT_TRUE(Open()) << error_;
  int killed_with_a_write_left = 0;
  for (int round = 0; round < 40; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) WriteUntilKilled(path_.string(), round * 1000);
    usleep(static_cast<useconds_t>(3000 + (round * 7919) % 40000));  // somewhere in a write
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own: " << status;
    if (fs::exists(path_.string() + "-journal")) ++killed_with_a_write_left;
    // The next opening rolls back what the killed one left.
    auto store = Open();
    ASSERT_TRUE(store) << round << ": " << error_;
    store.reset();
    ASSERT_EQ(Query(path_, "PRAGMA integrity_check"), "ok") << round;
    const std::string days = Query(path_, "SELECT count(*) FROM days WHERE day < '2026-12-31'");
    if (days == "0") continue;  // killed before the first commit
    EXPECT_EQ(days, "200") << round;
    // One transaction's days: all with the same rating and generation.
    EXPECT_EQ(Query(path_, "SELECT count(DISTINCT written || body || mood || mind) FROM days WHERE day < '2026-12-31'"),
              "1")
        << round;
    EXPECT_EQ(Query(path_, "SELECT count(*) FROM days WHERE body != mood OR mood != mind"), "0") << round;
  }
  // Most kills land in the middle of a write: the loop tests what it means to.
  EXPECT_GT(killed_with_a_write_left, 5);
}

TEST_F(JournalStoreTest, WritersThatMeetWaitForEachOther) {
  ASSERT_TRUE(Open()) << error_;
  std::vector<pid_t> children;
  for (int w = 0; w < 4; ++w) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::string error;
      auto store = SqliteJournalStore::Open(path_.string(), SqliteJournalStore::Access::kWrite, error);
      if (!store) _exit(3);
      for (int d = 1; d <= 25; ++d) {
        const JournalPerson person{"Writer " + std::to_string(w), "1960-05-05"};
        char day[16];
        std::snprintf(day, sizeof day, "2026-01-%02d", d);
        if (!store->Keep(person, {day, 1 + d % 5, 2, 3, "w"}).ok) _exit(4);
      }
      _exit(0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  EXPECT_EQ(Query(path_, "SELECT count(*) FROM days"), "100");
}

}  // namespace
}  // namespace qv
