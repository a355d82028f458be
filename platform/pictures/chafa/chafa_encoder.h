#pragma once
// The picture encoders made with libchafa (kitty graphics, sixel, iTerm2
// inline images), and what the environment says about the terminal. Linked
// into the module qv-chafa.so, and into the tests and benchmarks.
#include <memory>

#include "platform/pictures/terminal_pictures.h"

namespace qv {

std::unique_ptr<PictureEncoder> NewChafaEncoder(PictureProtocol protocol);

// The protocols that the environment (TERM, TERM_PROGRAM, KITTY_WINDOW_ID,
// ...) names, as ProtocolBit bits. `envp` is a null-terminated list.
unsigned ChafaEnvironmentProtocols(char** envp);

}  // namespace qv
