// SPDX-License-Identifier: MIT
#include "platform/modules/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#ifndef QV_MODULE_RELDIR
#error "QV_MODULE_RELDIR must name the module folder relative to the program's folder"
#endif

namespace qv {

std::string ModuleDir() {
  // An empty QV_MODULE_DIR counts as unset.
  if (const char* dir = std::getenv("QV_MODULE_DIR"); dir != nullptr && *dir != '\0') return dir;
  std::vector<char> buf(4096);
  // readlink writes no terminator, so its count n gives the length; on failure the relative folder
  // is used from the current directory.
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return QV_MODULE_RELDIR;
  std::string exe(buf.data(), static_cast<size_t>(n));
  const auto slash = exe.rfind('/');
  // "/usr/bin/qv" gives "/usr/bin/" followed by the relative folder; without a slash the result
  // begins with "/".
  return exe.substr(0, slash == std::string::npos ? 0 : slash) + "/" + QV_MODULE_RELDIR;
}

void* LoadModuleSymbol(const std::string& file, const char* symbol, std::string* error) {
  const std::string path = ModuleDir() + "/" + file;
  // RTLD_NOW resolves everything at load, so a missing system library fails here with dlerror's
  // text; the handle is never closed.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    if (error) *error = dlerror();
    return nullptr;
  }
  void* address = dlsym(handle, symbol);
  if (address == nullptr && error) *error = path + ": no " + symbol;
  return address;
}

}  // namespace qv
