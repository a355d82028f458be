// SPDX-License-Identifier: MIT
#pragma once
// A kitty graphics command as a test's model of the terminal reads it: the
// keys before the ';' (a=t,i=3,...) and their numbers.
#include <cstdint>
#include <map>
#include <string>

namespace qv::test {

struct KittyCommand {
  std::map<std::string, std::string> keys;

  // `command` is what stands between ESC _ G and ESC \.
  explicit KittyCommand(const std::string& command) {
    const std::string head = command.substr(0, command.find(';'));
    for (size_t at = 0; at < head.size();) {
      const size_t comma = std::min(head.find(',', at), head.size());
      const std::string kv = head.substr(at, comma - at);
      keys[kv.substr(0, kv.find('='))] = kv.substr(kv.find('=') + 1);
      at = comma + 1;
    }
  }
  bool Has(const char* key) const { return keys.count(key) != 0; }
  std::string Text(const char* key, const std::string& absent = "") const {
    const auto it = keys.find(key);
    return it == keys.end() ? absent : it->second;
  }
  uint32_t Number(const char* key) const {
    const auto it = keys.find(key);
    return it == keys.end() ? 0u : static_cast<uint32_t>(std::stoul(it->second));
  }
};

}  // namespace qv::test
