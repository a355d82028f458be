// SPDX-License-Identifier: MIT
// qvchart --notify on a private session bus (dbus-run-session) with a
// recording notification service that the bus starts on the first call
// (tests/notify_service.cpp), and on a bus without one, and without a bus.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <unistd.h>
#include <csignal>
#include <cstring>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/notify/notify_module.h"
#include "support/program_test.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

using test::Slurp;

struct Result {
  int code = -1;
  std::string out, err;
  std::vector<nlohmann::json> sent;  // what the service was given
};

class NotifyOnABus : public test::ProgramTest {
 protected:
  void SetUp() override {
    if (std::system("command -v dbus-run-session >/dev/null 2>&1") != 0) GTEST_SKIP() << "no dbus-run-session";
    ASSERT_TRUE(scratch_.ok());
    fs::create_directory(dir_ / "run");
    WriteRecord("05051960xSample Name");
  }
  // qvchart with `args`; `bus` is "service" (a bus whose notification
  // service is started on demand), "empty" (a bus without one) or "none".
  Result Run(const std::string& args, const std::string& bus = "service", const std::string& caps = "body",
             const std::string& env = "") const {
    fs::remove(dir_ / "sent.log");
    const std::string qvchart = std::string("'" QVCHART_PATH "' ") + args + " </dev/null >out.txt 2>err.txt";
    std::string cmd = "cd '" + dir_.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY " +
                      (bus == "none" ? "-u DBUS_SESSION_BUS_ADDRESS " : "") + "XDG_RUNTIME_DIR='" +
                      (dir_ / "run").string() + "' QV_NOTIFY_LOG='" + (dir_ / "sent.log").string() +
                      "' QV_NOTIFY_CAPS='" + caps + "' " + env;
    if (bus == "none") {
      cmd += " " + qvchart;
    } else {
      const char* conf = bus == "service" ? QV_BUS_WITH_SERVICE : QV_BUS_WITHOUT_SERVICE;
      // The bus's own exit status is qvchart's; the bus's lines go apart.
      cmd += std::string(" dbus-run-session --config-file='") + conf + "' -- sh -c \"" + qvchart + "\" 2>bus.txt";
    }
    const int status = std::system(cmd.c_str());
    Result r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(dir_ / "out.txt");
    r.err = Slurp(dir_ / "err.txt");
    std::istringstream lines(Slurp(dir_ / "sent.log"));
    for (std::string line; std::getline(lines, line);) r.sent.push_back(nlohmann::json::parse(line));
    return r;
  }
};

TEST_F(NotifyOnABus, TheServiceIsToldOfCriticalDaysAndTheirEves) {
  struct Case {
    const char* date;
    const char* summary;  // "" for none
    int urgency;
  };
  const Case cases[] = {
      {"2026-12-13", "", 0},
      {"2026-12-16", "Sample Name: single critical day tomorrow (emotional)", 1},
      {"2026-12-17", "Sample Name: single critical day today (emotional)", 1},
      {"2027-05-06", "Sample Name: double critical day today (physical, emotional)", 2},
      {"2038-04-07", "Sample Name: triple critical day tomorrow (physical, emotional, intellectual)", 2},
  };
  for (const Case& c : cases) {
    const Result r = Run(std::string("--notify --date ") + c.date);
    EXPECT_EQ(r.code, 0) << c.date << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.date;
    EXPECT_EQ(r.err, "") << c.date;
    if (*c.summary == '\0') {
      EXPECT_TRUE(r.sent.empty()) << c.date;
      continue;
    }
    ASSERT_EQ(r.sent.size(), 1u) << c.date;
    const nlohmann::json& n = r.sent[0];
    EXPECT_EQ(n["app_name"], "Quorvale");
    EXPECT_EQ(n["app_icon"], "quorvale");
    EXPECT_EQ(n["summary"], c.summary);
    EXPECT_EQ(n["hints"]["urgency"], c.urgency) << c.date;
    EXPECT_EQ(n["hints"]["desktop-entry"], "qvchart");
    EXPECT_EQ(n["replaces_id"], 0);
    EXPECT_EQ(n["expire_timeout"], -1);
    EXPECT_EQ(n["actions"], 0);
  }
  const Result r = Run("--notify --date 2026-12-17");
  EXPECT_EQ(r.sent.at(0)["body"],
            "Today, Thursday, 2026-12-17: The emotional rhythm crosses the zero line. Physical -33%, emotional 0%, "
            "intellectual 63%.");
}

// A service that shows no body gets none.
TEST_F(NotifyOnABus, NoBodyForAServiceThatShowsNone) {
  const Result r = Run("--notify --date 2026-12-17", "service", "actions");
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(r.sent.size(), 1u);
  EXPECT_EQ(r.sent[0]["body"], "");
  EXPECT_EQ(r.sent[0]["summary"], "Sample Name: single critical day today (emotional)");
}

// The module itself, in this process, on a bus of its own: a plain-text
// body reaches a service that reads markup escaped, and one that does not
// as it is; the summary is never markup.
TEST(NotifyModule, PlainTextStaysPlainForAServiceThatReadsMarkup) {
  if (std::system("command -v dbus-daemon >/dev/null 2>&1") != 0) GTEST_SKIP() << "no dbus-daemon";
  const fs::path log = fs::temp_directory_path() / ("qvnotify-module-" + std::to_string(getpid()) + ".log");
  const std::string cmd = std::string("dbus-daemon --config-file='") + QV_BUS_WITH_SERVICE +
                          "' --fork --print-address=1 --print-pid=1 2>/dev/null";
  setenv("QV_NOTIFY_LOG", log.c_str(), 1);
  setenv("QV_NOTIFY_CAPS", "body,body-markup", 1);
  std::FILE* daemon = popen(cmd.c_str(), "r");
  ASSERT_NE(daemon, nullptr);
  char address[512] = {}, pid[32] = {};
  const bool started = std::fgets(address, sizeof address, daemon) && std::fgets(pid, sizeof pid, daemon);
  pclose(daemon);
  ASSERT_TRUE(started);
  address[std::strcspn(address, "\n")] = '\0';
  setenv("DBUS_SESSION_BUS_ADDRESS", address, 1);
  setenv("QV_MODULE_DIR", QV_MODULE_DIR, 1);

  std::string error;
  Notifier* notifier = LoadDesktopNotifier(&error);
  ASSERT_NE(notifier, nullptr) << error;
  Notification n;
  n.app_name = "Quorvale";
  n.summary = "Tom & Jerry <3";
  n.body = "Tom & Jerry <3: a line\nand another";
  n.urgency = Notification::Urgency::kLow;
  const NotifyResult sent = notifier->Send(n);
  kill(static_cast<pid_t>(std::atoi(pid)), SIGTERM);
  EXPECT_EQ(sent.status, NotifyResult::Status::kSent) << sent.reason;
  EXPECT_GT(sent.id, 0u);
  std::istringstream lines(Slurp(log));
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  const auto j = nlohmann::json::parse(line);
  EXPECT_EQ(j["summary"], "Tom & Jerry <3");
  EXPECT_EQ(j["body"], "Tom &amp; Jerry &lt;3: a line\nand another");
  EXPECT_EQ(j["hints"]["urgency"], 0);
  EXPECT_FALSE(j["hints"].contains("desktop-entry"));
  fs::remove(log);
}

TEST_F(NotifyOnABus, NoServiceOrNoBusEndsWithOneAndALine) {
  Result r = Run("--notify --date 2026-12-17", "empty");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "qvchart: no desktop notification sent: no notification service on the session bus\n");
  r = Run("--notify --date 2026-12-17", "none");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err.rfind("qvchart: no desktop notification sent: no session bus (", 0), 0u) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  // With nothing to tell, neither matters.
  for (const char* bus : {"empty", "none"}) {
    r = Run("--notify --date 2026-12-13", bus);
    EXPECT_EQ(r.code, 0) << bus << ": " << r.err;
    EXPECT_EQ(r.err, "") << bus;
  }
}

// The module is loaded only to send: without it, a day with nothing to
// tell still ends well, a critical day says what is missing.
TEST_F(NotifyOnABus, OnlyANotificationLoadsItsModule) {
  Result r = Run("--notify --date 2026-12-13", "service", "body", "QV_MODULE_DIR=/nonexistent");
  EXPECT_EQ(r.code, 0) << r.err;
  r = Run("--notify --date 2026-12-17", "service", "body", "QV_MODULE_DIR=/nonexistent");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err.rfind("qvchart: cannot send desktop notifications here: ", 0), 0u) << r.err;
  EXPECT_TRUE(r.sent.empty());
}

TEST_F(NotifyOnABus, TheRecordIsReadAsEverywhere) {
  fs::create_directories(dir_ / "home");
  const std::string home = "HOME='" + (dir_ / "home").string() + "' XDG_DATA_HOME='" + (dir_ / "data").string() + "'";
  Result r = Run("--notify --desktop --date 2026-12-17", "service", "body", home);
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("no QV_CYC.CFG"), std::string::npos) << r.err;
  fs::copy_file(dir_ / "QV_CYC.CFG", dir_ / "data" / "quorvale" / "QV_CYC.CFG");
  r = Run("--notify --desktop --date 2026-12-17", "service", "body", home);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.sent.size(), 1u);
  r = Run("--notify --file nobody.cfg --date 2026-12-17");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("no nobody.cfg"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace qv
