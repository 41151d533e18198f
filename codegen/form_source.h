// codegen/form_source.h - the body of a generated form function: the form's
// window, the EntDef definition with its options, one EntFld per field in
// natural (row, column) or custom order, and EntGet.
#pragma once

#include <cstdio>

#include "codegen/source_frame.h"
#include "store/records.h"

namespace codegen {

// Sorts the form's field list in place (custom order number when the form
// asks for it, else row and column; ties keep their order) and writes the
// calls.
void write_form_body(std::FILE* out, store::FormObject& form);

// The whole function for a form.
void write_form_source(std::FILE* out, const SourceFrame& frame, store::FormObject& form);

}  // namespace codegen
