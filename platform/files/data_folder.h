// SPDX-License-Identifier: MIT
#pragma once
// Where the programs keep the record when started from a desktop menu: there
// the working folder is the home folder, so the record goes to the person's
// data folder instead, $XDG_DATA_HOME/quorvale (by default
// ~/.local/share/quorvale). Started from a shell, the programs use the
// current folder as they always did.
#include <string>
#include <vector>

namespace qv {

// The folder for these values of XDG_DATA_HOME and HOME (either may be
// null). A relative or empty XDG_DATA_HOME is ignored, as the XDG rules ask;
// then $HOME/.local/share is used, and without HOME the user's home folder
// from the password database. Empty when no absolute folder can be found.
std::string DesktopDataFolder(const char* xdg_data_home, const char* home);

// Makes the data folder (new folders with mode 0700) and makes it the
// current folder. The relative paths in `keep` (other files named on the
// command line) are first made absolute from the folder the program was
// started in, so that they still name what the person meant. Empty on
// success, else a message for the person (naming `program`).
std::string EnterDesktopDataFolder(const std::string& program, const std::vector<std::string*>& keep = {});

}  // namespace qv
