// codegen/source_command.h - the source command (F8, the Output menu's
// "Source code"): asks for the output file and function name in the
// " Source Code Output " dialog and appends to that file one C function
// that recreates the object being designed, from its in-memory state.
#pragma once

#include <cstdio>

#include "codegen/source_frame.h"
#include "store/current.h"

namespace codegen {

// Writes the function for the current object of `state` (its current_kind:
// 0 window, 1 menu, 2 form) to out.  Answers false, writing nothing, when
// that kind has no current object.
bool write_current_source(std::FILE* out, const SourceFrame& frame, store::Current& state);

// No object selected or Esc in the dialog: nothing is written and nothing
// is shown.  A blank function name, and a file that cannot be opened or
// written, are told in the message box; the file is then as it was.
void source_command();

}  // namespace codegen
