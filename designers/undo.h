// designers/undo.h - undo and redo of the changes to the designs (Alt-U,
// Alt-R), the recorder that keeps a step for every command of the main
// loop, and setting aside an object closed with unsaved changes.
//
// Undo and redo act on the object under the cursor (the current object of
// the hit test); when that has nothing to undo or redo, or the cursor is on
// no object, on the most recent step of all, which may bring back an object
// that was closed or whose making was undone.  The bottom line names what
// was undone or redone ("Undone: move text"), or says "Nothing to undo".
// The histories themselves are store/history.h.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "store/history.h"

namespace designers {

// Made before a command of the main loop runs and finished after it: keeps
// the current object's records, then records what the command changed in
// them as one step, and the making of any object that is new.  When steps
// of the object were recorded while the command ran (the commands of a
// property menu, which stays open between them, are steps of their own),
// the command adds none.
class ChangeRecorder {
public:
    ChangeRecorder();
    void finish();

private:
    store::OpenDesign target_;                        // the current object, if any
    store::ObjectImage before_;
    uint16_t before_changed_ = 0;
    uint64_t started_ = 0;                            // the history clock then
    std::vector<const store::WindowObject *> present_;  // every open object
};

// A property menu's select function: the command as one step of its own.
template <void (*Command)()>
void as_step()
{
    ChangeRecorder recorder;
    Command();
    recorder.finish();
}

void undo_command();   // Alt-U
void redo_command();   // Alt-R

// The close commands' last step: a closed object that still has unsaved
// changes (answered N or Escape) is set aside as the step "close ..." so
// that undo can bring it back; any other is freed.  Its window is closed.
void let_go(std::unique_ptr<store::WindowObject> window);
void let_go(std::unique_ptr<store::FormObject> form);
void let_go(std::unique_ptr<store::MenuObject> menu);

}  // namespace designers
