// SPDX-License-Identifier: MIT
#pragma once
// The picture encoders: sixel made with libchafa (which picks the colours),
// kitty images compressed with zlib, iTerm2 pictures as PNG; and what the
// environment says about the terminal (libchafa's list of terminals).
// Linked into the module qv-chafa.so, and into the tests and benchmarks.
#include <memory>

#include "platform/pictures/terminal_pictures.h"

namespace qv {

std::unique_ptr<PictureEncoder> NewChafaEncoder(PictureProtocol protocol);

// The protocols that the environment (TERM, TERM_PROGRAM, KITTY_WINDOW_ID,
// ...) names, as ProtocolBit bits. `envp` is a null-terminated list.
unsigned ChafaEnvironmentProtocols(char** envp);

}  // namespace qv
