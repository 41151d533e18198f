// store/unsaved_changes.h - leaving the design screen (ending KORVANE,
// closing the project) while open objects have changes that are not
// saved: they are listed, and the user says whether to save them all, to
// leave them unsaved, or to stay.  No change is lost without the user
// saying so.
#pragma once

#include <vector>

#include "store/history.h"

namespace store {

// The open objects whose changes are not saved, in the order of the open
// lists: windows, forms, menus.
std::vector<OpenDesign> changed_designs();

// With changed objects open, shows them and waits for S (or Enter): save
// them all, L: leave them unsaved, Esc: stay.  `leave` names what happens
// next ("leave KORVANE", "close the project"), `stay` the way back ("stay
// in KORVANE").  True when the caller may go on: nothing was unsaved, every
// save worked, or the user chose to leave the changes; false to stay (also
// after a save that failed, whose message the user has seen).
bool may_leave(const char* leave, const char* stay);

}  // namespace store
