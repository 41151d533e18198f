// form_state.h - what the form part of the kit remembers between calls:
// the form being defined, the forms running (a field function may run a
// form of its own), and the help facility's settings.
//
// It is one member of the kit's program-wide state (kit_state.h), so it
// starts fresh with every start of the kit.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "form/picture.h"
#include "kvkit.h"

namespace kit::form {

// One field as EntFld, FldFun and FldKey defined it.
struct Field {
  int row = 0, col = 0;          // first cell, in the interior of the form's window
  char *buffer = nullptr;        // the caller's: width characters and a NUL
  Picture pic;                   // parsed picture (valid, width >= 1)
  int flags = 0;                 // FLD_ bits
  int number = 0;                // the caller's field number (FldCur, EntGet)
  int mode = FLD_INI;            // FLD_INI, FLD_CHG, FLD_CND
  KVVALID validate = nullptr;    // when the cursor leaves the field or the form is accepted
  int help = 0;                  // help category while the cursor is in the field
  KVFN before = nullptr;         // when the cursor enters the field
  KVFN after = nullptr;          // when the cursor leaves it
  int hot_key = 0;               // FldKey: moves the cursor here; 0 none
};

// A form between EntDef and EntGet.
struct FormDef {
  int window = 0;                // handle of the window active at EntDef
  int window_attr = 0x07;        // literal text of the pictures
  int field_attr = 0x70;         // input positions
  int disabled_attr = 0x07;      // input positions of FLD_DIS fields (EntDis)
  int declared = 0;              // field count given to EntDef
  std::vector<Field> fields;     // in definition order: the order Tab follows
  std::string separators = " ";  // EntSep: word separators for Ctrl-Left/Right
  KVGETKEY get_key = nullptr;    // EntKey: reads the keys instead of KeyGet
  int *terminator = nullptr;     // EntKey: receives the key that ended the form
  bool insert = false;           // EntOpt: insert mode when the form starts
  bool updown = false;           // EntOpt: Up/Down go to the field above/below
};

class Runner;  // a running form (entry.cpp)

struct HelpSetup {
  std::string file;              // help file; empty: HlpDef not called
  int border_attr = 0x07, text_attr = 0x07, title_attr = 0x0F;
  int bar_attr = 0x70, heading_attr = 0x0F;
  int options = 0;               // HLP_ bits (kvkit.h)
  KVFN open_fn = nullptr;        // runs once the help window is drawn
};

struct State {
  std::optional<FormDef> defining;  // EntDef .. EntGet
  std::vector<Runner *> running;    // running forms, innermost last
  HelpSetup help;
};

}  // namespace kit::form
