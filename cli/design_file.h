// cli/design_file.h - the design file: a whole project (its project
// record and every window, form and menu with their strings, function keys,
// fields and items) as plain UTF-8 text, for version control, review and
// hand editing.  docs/design-file.md describes the format for its users.
//
//   korvane design 1                  format version, always the first line
//   [project]                         the project record, then its defaults:
//   [window defaults] [form defaults] [form window defaults]
//   [menu defaults] [menu window defaults]
//   [window MAIN]                     one block per object, in index order:
//   [form EDIT]                       windows, then forms, then menus, each
//   [menu BAR]                        in name order
//   [string 0] [key 0]                sub-records follow their object, in
//   [field 0] [item 0]                ascending sequence number
//
// Inside a block, one "name = value" line per property (design_values.h
// gives the values); '#' starts a comment outside quotes.  What no
// property holds is derived or kept exactly:
//  - record keys come from the block headers; the string, key, field and
//    item counts from the sub-blocks; a "next ..." counter is written only
//    when it is not one more than the highest sequence number (after
//    deletions), and is read as at least that;
//  - every other byte (unused words and areas, a text's bytes after its
//    NUL, a stored kit handle, a count out of step) is written as
//    "bytes at OFFSET = hex ..." when it differs from what the properties
//    alone would give, so every record comes back byte for byte.  In form
//    and menu blocks "window bytes at" addresses the object's window
//    record; in [project] the offsets are those of the 384-byte record.
// A property left out of a hand-written block takes what the designer
// gives a new object: the project's defaults, or zero.  The project's
// directory is no part of a design (the same design gives the same text on
// every machine): it is never written, and the record read has the blank
// directory of a new project whatever an older file's line said.
// Names that the generated code writes as C (objects' names, functions,
// variables, buffers) are checked by the dialogs' rules, and no function,
// variable or buffer may have an object's name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/project_list.h"
#include "store/records.h"

namespace cli {

// One window, form or menu with all its records.
struct DesignObject {
    int16_t type = store::type_window;   // store::type_window, store::type_form or store::type_menu
    store::WindowRecord window{};        // type 0, or the window (1000, 2000) of the form or menu
    store::FormRecord form{};            // store::type_form only
    store::MenuRecord menu{};            // store::type_menu only
    std::vector<store::StringRecord> strings;   // ascending sequence number
    std::vector<store::FuncKeyRecord> keys;
    std::vector<store::FieldRecord> fields;     // store::type_form only
    std::vector<store::MenuItemRecord> items;   // store::type_menu only
};

struct Design {
    store::ProjectRecord project = store::default_project_record();
    std::vector<DesignObject> objects;   // windows, forms, menus in index order
};

inline constexpr int design_format_version = 1;
inline constexpr std::string_view design_suffix = ".kvd";

// The text of the design.  The same design always gives the same text.
std::string write_design(const Design& design);

// Reads a design file's text.  Answers "" when it was read whole into
// design, else "FILE:LINE: what is wrong" (design is then left as it was).
std::string read_design(std::string_view text, std::string_view file_name, Design& design);

}  // namespace cli
