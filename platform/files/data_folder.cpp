// SPDX-License-Identifier: MIT
#include "platform/files/data_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace qv {

namespace {

bool Absolute(const char* path) { return path != nullptr && path[0] == '/'; }

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Makes `path` and its missing parents; each new one with `mode`.
int MakeFolders(const std::string& path, mode_t mode) {
  // Calls mkdir on each prefix ending before a slash, skipping the leading one, and then on the
  // whole path. A folder that already exists (EEXIST) is passed over, so for /a/b it makes /a,
  // then /a/b.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) return 0;
  }
}

}  // namespace

std::string DesktopDataFolder(const char* xdg_data_home, const char* home) {
  // Trailing slashes are dropped, so "/x/" gives "/x/quorvale".
  if (Absolute(xdg_data_home)) return WithoutTrailingSlashes(xdg_data_home) + "/quorvale";
  std::string base;
  if (Absolute(home)) {
    base = home;
  } else if (const passwd* pw = getpwuid(getuid()); pw != nullptr && Absolute(pw->pw_dir)) {
    base = pw->pw_dir;
  } else {
    return {};
  }
  base = WithoutTrailingSlashes(base);
  // A base of "/" becomes empty so the result does not start with "//". A home of "/" gives
  // "/.local/share/quorvale".
  return (base == "/" ? "" : base) + "/.local/share/quorvale";
}

std::string EnterDesktopDataFolder(const std::string& program, const std::vector<std::string*>& keep) {
  for (std::string* path : keep) {
    // Relative paths are made absolute here, before chdir changes what they are relative to. Empty
    // and absolute ones stay as they are.
    if (path->empty() || path->front() == '/') continue;
    char* here = getcwd(nullptr, 0);
    if (here == nullptr) return program + ": cannot tell the current folder for " + *path + ": " + std::strerror(errno);
    const std::string base = here;
    std::free(here);
    *path = (base == "/" ? base : base + "/") + *path;
  }
  const std::string folder = DesktopDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (folder.empty()) return program + ": cannot find the home folder for the record";
  // Returns the errno of the first mkdir that failed for a reason other than EEXIST. Every new
  // folder is made with mode 0700.
  if (const int err = MakeFolders(folder, 0700); err != 0) {
    return program + ": cannot make the folder " + folder + ": " + std::strerror(err);
  }
  if (chdir(folder.c_str()) != 0) {
    return program + ": cannot use the folder " + folder + ": " + std::strerror(errno);
  }
  return {};
}

}  // namespace qv
