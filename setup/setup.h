// SPDX-License-Identifier: MIT
#pragma once
// The set-up program: the banner, the four-field entry form, writing the
// birth record, the completion check and the outcome screens. It talks only
// to the console, speaker and clock it is given, so tests run it headless.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "form/form.h"
#include "platform/console/console.h"

namespace qv {

// The record file services the program uses; main.cpp hands in the real
// ones, tests their own.
struct SetupFiles {
  std::function<int(std::string_view text)> write_record;  // 0 or the error number
  std::function<std::string()> get_dir;
  std::function<std::string(std::string_view name, std::string_view dirs)> fsearch;
  std::string record_name = "QV_CYC.CFG";  // the name the completion check looks for
};

// The entry form's four fields, in the order they are asked.
enum class Field { kName, kMonth, kDay, kYear };

struct FieldLayout : FormField {
  Field field;
};
const FieldLayout& LayoutOf(Field field);

// The first test the value (already cut to the field's capacity) fails, or
// nothing when it passes.
std::optional<Refusal> CheckField(Field field, std::string_view value);

// Rows 1 to 15; the cursor ends at (1, 16).
void DrawBanner(Console& console);

// What the set-up program runs on.
using SetupDevices = FormDevices;

// Asks the four fields until each is valid and gives the record text; the
// cursor ends at (9, 23). Nothing when the program is to end (a break, the
// end of the input).
std::optional<std::string> RunEntryForm(SetupDevices& devices);

// The whole program after the console has started; gives the exit code. A
// break or the end of the input ends it at the next console read or write.
int RunSetup(SetupDevices& devices, const SetupFiles& files);

}  // namespace qv
