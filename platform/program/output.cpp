// SPDX-License-Identifier: MIT
#include "platform/program/output.h"

#include <cerrno>
#include <cstring>

namespace qv {

int WriteOutput(std::string_view text, std::FILE* out, std::FILE* err, std::string_view program) {
  // Cleared first so a failure that leaves errno unset reports "write error", not some earlier
  // cause.
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // The flush runs even after a short write, so buffered bytes still go out.
  if (std::fflush(out) == 0 && written) return 0;
  const int cause = errno;
  std::fprintf(err, "%.*s: cannot write the output: %s\n", static_cast<int>(program.size()), program.data(),
               cause != 0 ? std::strerror(cause) : "write error");
  return 1;
}

}  // namespace qv
