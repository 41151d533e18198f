// Menu source: the menu tree with depth-first tags, items in position
// order, and submenus from the open menus or the object database.
#include <gtest/gtest.h>

#include "codegen/menu_source.h"
#include "fixtures.h"
#include "krvnkeys.def"
#include "store/current.h"

using namespace fixtures;

namespace {

// The item list starts out empty and callers append to it. The type number picks the constant in
// MnuEnd: in the expected texts below, 0 gives MNU_HOR, 1 gives MNU_VER and 3 gives MNU_PUL.
std::unique_ptr<store::MenuObject> menu_object(std::string_view name, int type, int top, int left,
                                               int bottom, int right)
{
    auto m = std::make_unique<store::MenuObject>();
    m->window = window_object(window_record(name, top, left, bottom, right, store::type_menu_window));
    m->record = std::make_unique<store::MenuRecord>(menu_record(name, type));
    return m;
}

// A bar with File (pulling down FILEMENU) and Edit, entered Edit first.
std::unique_ptr<store::MenuObject> bar_menu()
{
    auto bar = menu_object("MAIN", 0, 0, 0, 2, 79);
    // Edit is item 0 but sits in column 10, File is item 1 but sits in column 1. Output in entry
    // order would put Edit first, so this bar also checks the sorting by position.
    append(bar->items, item_record("MAIN", 0, 0, 10, "Edit", 'E'));
    append(bar->items, item_record("MAIN", 1, 0, 1, "File", 'F', "FILEMENU"));
    bar->record->item_count = 2;
    return bar;
}

std::unique_ptr<store::MenuObject> file_menu()
{
    auto sub = menu_object("FILEMENU", 1, 1, 1, 4, 20);
    store::MenuItemRecord open = item_record("FILEMENU", 0, 0, 0, "Open", 'O');
    put(open.select_fn, "open_file");
    append(sub->items, open);
    sub->record->item_count = 1;
    return sub;
}

// The expected text is cut right after the File item, because whatever the writer puts out for
// FILEMENU goes between this and bar_tail.
const std::string bar_head =
    "    ret = MnuDef(0, 0, 2, 79, BOX_SNG, WHITE|_BLUE, YELLOW|_BLUE, NULL, 2);\n\n"
    "    if (ret)\n        return (ret);\n\n"
    "    MnuItm(0, 1, \"File\", 'F', 0, ITM_NOR, NULL, KEY_NONE, 0);\n";
// Tags run on through the tree: File took 0, so Open gets 1 and Edit, written after this block,
// gets 2. MnuEnd starts with 1 here as well, and with 0 for the bar, whose first item has tag 0.
const std::string file_block =
    "    ret = MnuDef(1, 1, 4, 20, BOX_SNG, WHITE|_BLUE, YELLOW|_BLUE, NULL, 1);\n\n"
    "    if (ret)\n        return (ret);\n\n"
    "    MnuItm(0, 0, \"Open\", 'O', 1, ITM_NOR, open_file, KEY_NONE, 0);\n"
    "    MnuEnd(1, MNU_VER, 10, 2, WHITE|_BLUE, YELLOW|_BLUE, LGREY|_BLUE, BLACK|_LGREY);\n";
const std::string bar_tail =
    "    MnuItm(0, 10, \"Edit\", 'E', 2, ITM_NOR, NULL, KEY_NONE, 0);\n"
    "    MnuEnd(0, MNU_HOR, 10, 2, WHITE|_BLUE, YELLOW|_BLUE, LGREY|_BLUE, BLACK|_LGREY);\n";

std::string body_of(store::MenuObject& menu, codegen::SubmenuSource source)
{
    return capture([&](std::FILE* out) { codegen::MenuWriter(out, source).write_body(menu); });
}

}  // namespace

TEST(MenuSource, OpenSubmenuIsNestedAfterItsItemWithDepthFirstTags)
{
    codegen::OpenMenus open;
    open.append(file_menu());
    auto bar = bar_menu();
    EXPECT_EQ(body_of(*bar, {.open_menus = &open}), bar_head + file_block + bar_tail);
}

TEST(MenuSource, StoredSubmenuIsReadFromTheDatabaseBetweenBlankLines)
{
    Database data("menu");
    ASSERT_GE(data.file(), 0);
    auto sub = file_menu();
    // The submenu is stored as separate menu, window and item records, so the writer has to put it
    // together again from the three.
    ASSERT_GE(data.add(*sub->record), 0);
    ASSERT_GE(data.add(*sub->window->record), 0);
    ASSERT_GE(data.add(**sub->items.begin()), 0);

    codegen::OpenMenus open;  // FILEMENU is not open
    auto bar = bar_menu();
    // The writer is handed no database; it finds the file and index through the global
    // store::current().
    store::current().database = data.file();
    store::current().index = data.index();
    const std::string text = body_of(*bar, {.open_menus = &open});
    // The global would outlive this test and leave its handles behind for later ones, so it is
    // reset as soon as the text is taken.
    store::current() = store::Current{};
    EXPECT_EQ(text, bar_head + "\n\n" + file_block + "\n\n" + bar_tail);
}

TEST(MenuSource, MissingSubmenuLeavesACommentAndGoesOn)
{
    auto bar = bar_menu();
    std::string tail = bar_tail;
    // Without Open the numbering goes File 0, Edit 1.
    tail.replace(tail.find("'E', 2"), 6, "'E', 1");  // no submenu item took tag 1
    EXPECT_EQ(body_of(*bar, {}),
              bar_head + "\n/* =====  Could not find submenu FILEMENU ====*/\n\n" + tail);

    // A name typed with the end of a comment in it does not end this one.
    for (auto& item : bar->items)
        if (item->submenu[0] != '\0')
            put(item->submenu, "A*/B");
    const std::string text = body_of(*bar, {});
    EXPECT_NE(text.find("\n/* =====  Could not find submenu A* /B ====*/\n\n"), std::string::npos) << text;
}

TEST(MenuSource, MenuThatIsItsOwnSubmenuIsNotWrittenAgain)
{
    codegen::OpenMenus open;
    open.append(file_menu());
    auto& sub = **open.begin();
    // The chain is MAIN, FILEMENU, MAIN. The bar is not in the list of open menus, so the writer
    // has to recognise it as a menu it has already begun.
    put(sub.items.begin()->get()->submenu, "MAIN");  // FILEMENU pulls down MAIN again
    auto bar = bar_menu();
    const std::string text = body_of(*bar, {.open_menus = &open});
    EXPECT_NE(text.find("\n/* =====  Submenu MAIN is already written above ====*/\n\n"),
              std::string::npos);
    // The second search starts one character past the first match, so npos means that the bar's
    // MnuDef occurs once.
    EXPECT_EQ(text.find("MnuDef(0, 0, 2, 79", text.find("MnuDef(0, 0, 2, 79") + 1), std::string::npos);
}

// Sorting goes by row, then column: entered as (2,1), (0,5), (0,1), the items come out as (0,1),
// (0,5), (2,1) with tags 0, 1, 2.
TEST(MenuSource, ItemsFollowPositionAndBlankSelectCharIsNul)
{
    auto m = menu_object("POP", 1, 5, 5, 10, 30);
    append(m->items, item_record("POP", 0, 2, 1, "Third"));
    append(m->items, item_record("POP", 1, 0, 5, "Second", 'S'));
    // The trailing blanks go first and then the closing quote, which leaves First. The apostrophe
    // as select character must be escaped to form a valid C literal.
    append(m->items, item_record("POP", 2, 0, 1, "First\"  ", '\''));
    // Nothing in this test sets item_count, so the 3 in MnuDef comes from the length of the item
    // list.
    EXPECT_EQ(body_of(*m, {}),
              "    ret = MnuDef(5, 5, 10, 30, BOX_SNG, WHITE|_BLUE, YELLOW|_BLUE, NULL, 3);\n\n"
              "    if (ret)\n        return (ret);\n\n"
              "    MnuItm(0, 1, \"First\", '\\'', 0, ITM_NOR, NULL, KEY_NONE, 0);\n"
              "    MnuItm(0, 5, \"Second\", 'S', 1, ITM_NOR, NULL, KEY_NONE, 0);\n"
              "    MnuItm(2, 1, \"Third\", '\\0', 2, ITM_NOR, NULL, KEY_NONE, 0);\n"
              "    MnuEnd(0, MNU_VER, 10, 2, WHITE|_BLUE, YELLOW|_BLUE, LGREY|_BLUE, BLACK|_LGREY);\n");
}

TEST(MenuSource, TextLinesFunctionsAndExplodingWindow)
{
    auto m = menu_object("POP", 3, 5, 5, 10, 30);
    // The 1 gives BOX_DBL and the 0x80 adds BOX_EXP.
    m->window->record->box_type = 0x81;
    put(m->window->record->open_fn, "grey_items");
    m->record->text_row = 24;
    m->record->text_col = 1;
    // The high four bits are the background and the low four the text colour, so 0x70 becomes
    // BLACK|_LGREY.
    m->record->text_attr = 0x70;
    store::MenuItemRecord i = item_record("POP", 0, 0, 0, "Say \"x\" now", 'x');
    // The trailing blanks are dropped, but the final quote stays and is escaped, unlike the
    // closing quote of an item's name.
    put(i.text_line, "Says \"x\"   ");
    put(i.before_fn, "before_x");
    i.options = 0x0006;
    i.hot_key = KEY_F5;
    i.help = 12;
    append(m->items, i);
    EXPECT_EQ(body_of(*m, {}),
              "    ret = MnuDef(5, 5, 10, 30, BOX_DBL|BOX_EXP, WHITE|_BLUE, YELLOW|_BLUE, grey_items, 1);\n\n"
              "    if (ret)\n        return (ret);\n\n"
              "    MnuTxt(24, 1, BLACK|_LGREY);\n\n"
              "    MnuItm(0, 0, \"Say \\\"x\\\" now\", 'x', 0, ITM_NSL|ITM_AFT, NULL, KEY_F5, 12);\n"
              "    ItmFun(before_x, NULL);\n"
              "    ItmTxt(\"Says \\\"x\\\"\");\n"
              "    MnuEnd(0, MNU_PUL, 10, 2, WHITE|_BLUE, YELLOW|_BLUE, LGREY|_BLUE, BLACK|_LGREY);\n");
}

// The menu has no items, yet MnuEnd is still written. The comparison starts there and runs to the
// end of the function, leaving banner and head to the window tests.
TEST(MenuSource, WholeFunctionRunsTheTreeAndSaysItReturnsMnuGet)
{
    auto m = menu_object("POP", 1, 5, 5, 10, 30);
    const codegen::SourceFrame frame{.path = "m.c", .function = "RunPop", .when = fixed_time()};
    const std::string text =
        capture([&](std::FILE* out) { codegen::write_menu_source(out, frame, *m, {}); });
    EXPECT_NE(text.find("    MnuEnd(0, MNU_VER, 10, 2, WHITE|_BLUE, YELLOW|_BLUE, LGREY|_BLUE, "
                        "BLACK|_LGREY);\n\n    ret = MnuGet();\n\n    return (ret);  /* Returns "
                        "MnuGet return */\n\n}  /* ---------------------  end of RunPop  "
                        "--------------------- */\n\n"),
              std::string::npos);
}
