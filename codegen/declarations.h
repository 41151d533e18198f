// codegen/declarations.h - the companion declarations header of a project:
// an include guard, the kit's record types and key names (the generated
// sources name keys), the #define of every window, form and menu (the same
// lines as the header file's), extern declarations of the seven tables with
// their row counts, and the prototype of every function and the
// declaration of every variable and buffer that the tables and the
// generated sources name.
//
// The header file itself (header_file.h) defines the tables and names the
// program's functions without declaring them; including this one first
// lets it compile, lets other files of the program reach the tables, and
// makes the compiler check the program's functions against the kit's
// function types.  It carries no date, so it changes only with the design.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace codegen {

// Writes the declarations of the objects stored in the database, guarded by
// `guard`.  Answers "" or, writing nothing, why no compiler would take
// them: a name that is no C identifier, or one name given two meanings (an
// open function and a validate function, a function and a buffer).
std::string write_declarations(std::FILE* out, int database, int index, std::string_view guard);

// A C identifier: a letter or '_', then letters, digits and '_'.
bool is_c_name(std::string_view name);

// An include guard made of a file name or project name: upper case, every
// other character an underscore, "_H" at the end.
std::string guard_name(std::string_view name);

}  // namespace codegen
