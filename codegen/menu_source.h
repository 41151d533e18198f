// codegen/menu_source.h - the body of a generated menu function: MnuDef,
// the items in position order with their tags numbered depth first through
// the whole tree, each submenu's block nested right after the item that
// pulls it down, and MnuEnd.
//
// A submenu is taken from the menus open in the designer first, else read
// from the project's object database; a menu that is already being written
// further up the same tree is not written again (a comment line stands in
// its place), so a menu that is its own submenu cannot recurse forever.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/source_frame.h"
#include "runtime/object_list.h"
#include "store/records.h"

namespace codegen {

using OpenMenus = runtime::ObjectList<std::unique_ptr<store::MenuObject>>;

// Where submenus come from: the designer's open menus (may be null), then
// the open project's object database through the object store's loader.
struct SubmenuSource {
    OpenMenus* open_menus = nullptr;
};

class MenuWriter {
public:
    MenuWriter(std::FILE* out, SubmenuSource source) : out_(out), source_(source) {}

    // Sorts the menu's item list by position in place and writes its block
    // and those of its submenus; tags continue from the last block written.
    void write_body(store::MenuObject& menu);

    int next_tag() const { return tag_; }

private:
    void write_submenu(std::string_view name);

    std::FILE* out_;
    SubmenuSource source_;
    int tag_ = 0;                     // the tag the next item gets
    std::vector<std::string> path_;   // names of the menus being written, outermost first
};

// The whole function for a menu tree, starting with tag 0.
void write_menu_source(std::FILE* out, const SourceFrame& frame, store::MenuObject& menu,
                       SubmenuSource source);

}  // namespace codegen
