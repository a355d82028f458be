// SPDX-License-Identifier: MIT
#pragma once
// Runs a built program as a script runs it, without a shell: in a folder,
// with these arguments and environment changes, input from /dev/null (or a
// given text), and its exit code and both outputs gathered.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qv::test {

struct ProgramResult {
  int code = -1;  // the exit code; 128 + the signal when one ended it
  std::string out, err;
};

struct ProgramSetup {
  std::filesystem::path dir = ".";
  std::vector<std::pair<std::string, std::string>> env;  // set in the child
  std::vector<std::string> unset = {"DISPLAY", "WAYLAND_DISPLAY"};
  std::string input;  // on standard input (a pipe), else /dev/null
  bool has_input = false;
};

// Splits a command line as a shell would for plain words and '...'
// quoting: "--snapshot 'a b.png' --days 3" gives four words.
inline std::vector<std::string> SplitArgs(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false, quoted = false;
  for (char c : line) {
    if (quoted) {
      if (c == '\'') {
        quoted = false;
      } else {
        word += c;
      }
    } else if (c == '\'') {
      quoted = in_word = true;
    } else if (c == ' ') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

// "NAME=value NAME2='a value'" as (name, value) pairs for ProgramSetup::env.
inline std::vector<std::pair<std::string, std::string>> EnvPairs(const std::string& line) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const std::string& word : SplitArgs(line)) {
    const auto eq = word.find('=');
    if (eq != std::string::npos) pairs.emplace_back(word.substr(0, eq), word.substr(eq + 1));
  }
  return pairs;
}

inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                                const ProgramSetup& setup = {}) {
  int out[2], err[2], in[2] = {-1, -1};
  ProgramResult r;
  if (pipe(out) != 0 || pipe(err) != 0 || (setup.has_input && pipe(in) != 0)) return r;
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(setup.dir.c_str()) != 0) _exit(126);
    for (const std::string& name : setup.unset) unsetenv(name.c_str());
    for (const auto& [name, value] : setup.env) setenv(name.c_str(), value.c_str(), 1);
    const int input = setup.has_input ? in[0] : open("/dev/null", O_RDONLY);
    dup2(input, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {out[0], out[1], err[0], err[1], in[0], in[1]})
      if (fd > 2) close(fd);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  if (setup.has_input) {
    close(in[0]);
    // Small inputs: the pipe holds them whole.
    [[maybe_unused]] const ssize_t n = write(in[1], setup.input.data(), setup.input.size());
    close(in[1]);
  }
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&r.out, &r.err};
  int open_fds = 2;
  while (open_fds > 0 && poll(fds, 2, -1) > 0) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

}  // namespace qv::test
