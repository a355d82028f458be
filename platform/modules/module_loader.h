// SPDX-License-Identifier: MIT
#pragma once
// Backends that need large system libraries (the window and sound library,
// the terminal picture encoder, the calendar writer) live in modules that are
// loaded only when they are used, so that a one-line report starts like a
// small tool and works where those libraries are not installed.
#include <string>

namespace qv {

// Loads `file` (for example "qv-sdl.so") from the program's module folder
// and gives the address of `symbol` in it, or nothing with `error` set. A
// module once loaded stays loaded.
void* LoadModuleSymbol(const std::string& file, const char* symbol, std::string* error);

// The object a module gives through its entry point `symbol` (a function
// without arguments), loaded at the first call; later calls give the same
// object, or nothing with the same `error`.
template <typename Module>
Module* LoadModuleOnce(const char* file, const char* symbol, std::string* error) {
  static Module* module = nullptr;
  static std::string load_error;
  static bool tried = false;
  if (!tried) {
    tried = true;
    using Entry = Module* (*)();
    if (auto entry = reinterpret_cast<Entry>(LoadModuleSymbol(file, symbol, &load_error))) module = entry();
  }
  if (!module && error) *error = load_error;
  return module;
}

// The module folder: beside the program, at the path the build and the
// installation both use; QV_MODULE_DIR overrides it.
std::string ModuleDir();

}  // namespace qv
