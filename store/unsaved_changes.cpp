// store/unsaved_changes.cpp - the question before leaving with unsaved
// changes, and saving them all.
#include "store/unsaved_changes.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "kvkit.h"
#include "runtime/window_opener.h"
#include "store/current.h"
#include "store/object_store.h"
#include "store/project_list.h"
#include "krvnkeys.def"

namespace store {

namespace {

// Objects named one per line; more are counted on one last line.
constexpr std::size_t listed_limit = 10;

// kind 2 is a form, 1 a menu and anything else a window, and the name comes from that object's own
// record. The three words are padded to eight characters so that the names line up. The owner
// field has a fixed width, so its size is passed along.
std::string label(const OpenDesign& d)
{
    const int kind = d.kind();
    const RecordKey& key = kind == 2 ? d.form->record->key : kind == 1 ? d.menu->record->key : d.window->record->key;
    const char* word = kind == 2 ? "form    " : kind == 1 ? "menu    " : "window  ";
    return std::string("   ") + word + trimmed(key.owner, sizeof key.owner);
}

// The box with the objects and the three answers; 'S', 'L' or 0 for Esc.
int ask_what_to_do(const std::vector<OpenDesign>& changed, const char* leave, const char* stay)
{
    std::vector<std::string> lines{"Changes to these objects are not saved:"};
    for (std::size_t i = 0; i < changed.size() && i < listed_limit; ++i)
        lines.push_back(label(changed[i]));
    // With 13 changed objects ten are named and this line reads "and 3 more"; with exactly ten it
    // is left out.
    if (changed.size() > listed_limit)
        lines.push_back("   and " + std::to_string(changed.size() - listed_limit) + " more");
    lines.push_back("");
    lines.push_back(std::string("S or Enter  save them all, then ") + leave);
    lines.push_back(std::string("L           ") + leave + " without saving them");
    lines.push_back(std::string("Esc         ") + stay);
    std::size_t longest = 0;
    for (const std::string& line : lines)
        longest = std::max(longest, line.size());
    // One changed object makes six lines and so a height of 7. The width follows the longest line,
    // which may be an answer holding the caller's words.
    const int width = static_cast<int>(longest) + 3;
    const int height = static_cast<int>(lines.size()) + 1;
    // A box that cannot be opened counts as Esc: the caller stays and nothing is dropped unasked.
    if (WpopUp(CNT_CNT, 0, 0, height, width, BOX_DBL, 0x4F, 0x4F) == -1)
        return 0;
    runtime::standard_shadow();
    for (std::size_t i = 0; i < lines.size(); ++i)
        Wprts(static_cast<int>(i), 1, i == 0 ? 0x4E : 0x4F, lines[i].c_str());
    KeyFlush();
    int answer = -1;
    while (answer < 0) {
        const int key = KeyGet();
        // Comparing the low byte alone keeps toupper's argument within 0 to 255; small letters are
        // accepted too.
        const int c = std::toupper(key & 0xFF);
        if (key == KEY_ENTER || c == 'S')
            answer = 'S';
        else if (c == 'L')
            answer = 'L';
        else if (key == KEY_ESC)
            answer = 0;
    }
    Wclose();
    return answer;
}

}  // namespace

std::vector<OpenDesign> changed_designs()
{
    Current& c = current();
    std::vector<OpenDesign> changed;
    // Forms and menus are also judged by the changed mark of their window, which is why the loops
    // below skip those without one.
    const auto add = [&](const OpenDesign& d) {
        if (d && d.window->changed != 0)
            changed.push_back(d);
    };
    for (const auto& w : c.open_windows)
        if (w)
            add(design_of(*w));
    for (const auto& f : c.open_forms)
        if (f && f->window)
            add(design_of(*f));
    for (const auto& m : c.open_menus)
        if (m && m->window)
            add(design_of(*m));
    return changed;
}

bool may_leave(const char* leave, const char* stay)
{
    const std::vector<OpenDesign> changed = changed_designs();
    if (changed.empty())
        return true;
    switch (ask_what_to_do(changed, leave, stay)) {
    case 'L':
        return true;
    case 'S':
        // The first save that fails has told the user why; staying keeps
        // that object and the ones after it, still unsaved.
        for (const OpenDesign& d : changed)
            if (save_object(d) < 0)
                return false;
        return true;
    // 0 arrives here, from Esc or from a box that did not open.
    default:
        return false;
    }
}

}  // namespace store
