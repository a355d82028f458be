// SPDX-License-Identifier: MIT
#pragma once
// The screen a form program runs on, assembled in one place for qvsetup and
// qvjournal: the terminal it was started from, or, started without one (from
// a desktop menu) but with a display, an 80 x 25 text screen in a window of
// its own, where closing the window ends the input like a closed terminal;
// the key hub, the square-wave speaker and the real clock.
#include <memory>
#include <string>

#include "form/form.h"

namespace qv {

class FormHost {
 public:
  // Opens the terminal or the window; nothing, with `problem` set to the
  // line to say (exit code 1), when there is neither. `program` names the
  // program in messages; `input_ended` is what the end of the input before
  // the work is done is reported as (exit code 1).
  static std::unique_ptr<FormHost> Open(const std::string& program, const std::string& input_ended,
                                        std::string& problem);
  ~FormHost();
  FormHost(const FormHost&) = delete;
  FormHost& operator=(const FormHost&) = delete;

  FormDevices& Devices();
  ProgramControl& Control();

  // After the run: silences the speaker, keeps a window's last message until
  // it is read, puts the terminal back, says the control's message on
  // stderr. Gives `code`.
  int Finish(int code);

 private:
  struct Parts;
  explicit FormHost(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
};

}  // namespace qv
