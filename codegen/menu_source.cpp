// codegen/menu_source.cpp - the menu body of generated source.
#include "codegen/menu_source.h"

#include <algorithm>
#include <cstring>

#include "codegen/code_text.h"
#include "dialogs/names.h"
#include "store/object_store.h"

namespace codegen {

namespace {

// Turns a menu tree into the C calls that rebuild it, by recursion. write_menu_source supplies the
// frame; write_body writes one menu and hands each item that names a submenu to write_submenu,
// which finds that menu and calls write_body again. All levels share the writer's tag_ and path_:
// tag_ only grows, while path_ grows and shrinks with the nesting.
constexpr int exploding = 0x80;  // window box type bit of menu windows

using ItemPtr = std::unique_ptr<store::MenuItemRecord>;

// The path check, the search of the open menus and the database key all use this one form of a
// name, so that they compare alike.
std::string padded(std::string_view name)
{
    std::string text(name);
    names::fill_to_length(text, store::name_length);
    return text;
}

// Gives a negative, zero or positive number, not a true/false "less": row 2, column 9 against row
// 3, column 1 gives -1, so the row decides before the column.
int by_position(const ItemPtr& a, const ItemPtr& b)
{
    return a->row != b->row ? a->row - b->row : a->col - b->col;
}

}  // namespace

void MenuWriter::write_body(store::MenuObject& menu)
{
    const store::MenuRecord& m = *menu.record;
    const store::WindowRecord& w = *menu.window->record;
    // Saved before the items advance tag_, since submenus draw from the same counter. With three
    // items, the second pulling down a submenu of two, the tags run 0, 1, then 2 and 3 inside the
    // submenu, then 4; the inner MnuEnd gets 2 and the outer one 0.
    const int first_tag = tag_;
    // Must come before the items are written, so that an item naming this very menu is caught in
    // write_submenu.
    path_.push_back(padded(field(m.key.owner)));

    // The low three bits choose the border and the exploding bit is added as text: 0x82 gives
    // border_name(2) followed by |BOX_EXP.
    std::string box(border_name(w.box_type & 0x07));
    if (w.box_type & exploding)
        box += "|BOX_EXP";
    std::fprintf(out_, "%4sret = MnuDef(%d, %d, %d, %d, %s, %s, %s, %s, %d);\n\n", blank, w.top,
                 w.left, w.bottom, w.right, box.c_str(),
                 names::colour_expression(w.border_attr).c_str(),
                 names::colour_expression(w.window_attr).c_str(),
                 name_or_null(field(w.open_fn)).c_str(), static_cast<int>(menu.items.size()));
    std::fprintf(out_, "%4sif (ret)\n%8sreturn (ret);\n\n", blank, blank);

    const bool has_text_lines = std::any_of(menu.items.begin(), menu.items.end(), [](const ItemPtr& i) {
        return !names::is_blank(field(i->text_line));
    });
    if (has_text_lines)
        std::fprintf(out_, "%4sMnuTxt(%d, %d, %s);\n\n", blank, m.text_row, m.text_col,
                     names::colour_expression(m.text_attr).c_str());

    // Has to precede the loop, because tags are handed out in list order.
    menu.items.sort(by_position);
    for (const auto& i : menu.items) {
        // A blank or NUL select character is written as the escape \0 between the quotes, which
        // stands for no character.
        const std::string quick =
            i->select_char == ' ' || i->select_char == '\0' ? "\\0" : char_constant(i->select_char);
        std::fprintf(out_, "%4sMnuItm(%d, %d, \"%s\", '%s', %d, %s, %s, %s, %d);\n", blank, i->row,
                     i->col, escaped_string(field(i->string)).c_str(), quick.c_str(), tag_++,
                     names::item_flag_expression(static_cast<uint16_t>(i->options)).c_str(),
                     name_or_null(field(i->select_fn)).c_str(),
                     names::key_name(static_cast<uint16_t>(i->hot_key)).data(), i->help);
        if (!names::is_blank(field(i->before_fn)) || !names::is_blank(field(i->after_fn)))
            std::fprintf(out_, "%4sItmFun(%s, %s);\n", blank, name_or_null(field(i->before_fn)).c_str(),
                         name_or_null(field(i->after_fn)).c_str());
        if (!names::is_blank(field(i->text_line)))
            std::fprintf(out_, "%4sItmTxt(\"%s\");\n", blank,
                         literal_body(trimmed(field(i->text_line))).c_str());
        // Recursing last keeps the item's own ItmFun and ItmTxt directly behind its MnuItm, ahead
        // of the submenu's calls.
        if (!names::is_blank(field(i->submenu)))
            write_submenu(field(i->submenu));
    }

    // Names passed with data() are read by %s up to a NUL, so their views must be terminated where
    // they end.
    std::fprintf(out_, "%4sMnuEnd(%d, %s, %d, %d, %s, %s, %s, %s);\n", blank, first_tag,
                 menu_type_name(m.menu_type).data(), m.item_width, m.item_gap,
                 names::colour_expression(m.item_attr).c_str(),
                 names::colour_expression(m.select_attr).c_str(),
                 names::colour_expression(m.dim_attr).c_str(),
                 names::colour_expression(m.bar_attr).c_str());
    path_.pop_back();
}

void MenuWriter::write_submenu(std::string_view name)
{
    const std::string wanted = padded(name);
    // Only the menus enclosing this one are in path_. A submenu named in two separate branches is
    // therefore written twice, with new tags each time.
    if (std::find(path_.begin(), path_.end(), wanted) != path_.end()) {
        std::fprintf(out_, "\n/* =====  Submenu %s is already written above ====*/\n\n",
                     comment_text(trimmed(name)).c_str());
        return;
    }
    if (source_.open_menus) {
        for (auto& open : *source_.open_menus) {
            if (open && open->record && padded(field(open->record->key.owner)) == wanted) {
                write_body(*open);
                return;
            }
        }
    }
    store::RecordKey key{};
    key.type = store::type_menu;
    std::memcpy(key.owner, wanted.c_str(), sizeof key.owner);
    auto loaded = std::make_unique<store::MenuObject>();
    // Any answer but 1 leaves a comment in the output and the rest of the tree is still written.
    if (store::load_menu(key, *loaded) != 1) {
        std::fprintf(out_, "\n/* =====  Could not find submenu %s ====*/\n\n",
                     comment_text(trimmed(name)).c_str());
        return;
    }
    std::fputs("\n\n", out_);
    write_body(*loaded);
    std::fputs("\n\n", out_);
}

void write_menu_source(std::FILE* out, const SourceFrame& frame, store::MenuObject& menu,
                       SubmenuSource source)
{
    write_banner(out, frame);
    write_function_head(out, frame);
    MenuWriter writer(out, source);
    writer.write_body(menu);
    // One MnuGet serves the whole tree, after the outermost MnuEnd; the tail returns its result.
    std::fprintf(out, "\n%4sret = MnuGet();\n\n", blank);
    write_tail(out, frame, SourceKind::menu);
}

}  // namespace codegen
