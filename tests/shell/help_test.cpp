// Tests of the designer's help file, shell/KORVANE.HLP: every help number
// of the menu items and dialog fields has its category, every line fits the
// help window, and F1 on a menu item shows that item's text.
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "dialogs/dialog_tables.h"
#include "runtime/menu_runner.h"
#include "shell/menu_tables.h"
#include "shell_fixture.h"

namespace shell_test {
namespace {

constexpr const char *help_file = KORVANE_HELP_FILE;
constexpr int key_f1 = 0x3B00;

// Category number -> its "@n title" line, read the way the kit reads the
// file: a line starting with "@" and a number starts a category.
struct ParsedHelp {
    std::map<int, std::string> categories;
    std::vector<std::string> lines;
};

ParsedHelp read_help_file()
{
    ParsedHelp file;
    std::ifstream in(help_file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        file.lines.push_back(line);
        if (line.size() > 1 && line[0] == '@')
            file.categories[std::stoi(line.substr(1))] = line;
    }
    return file;
}

TEST(HelpFile, EveryMenuItemAndFieldHasItsCategory)
{
    const ParsedHelp file = read_help_file();
    ASSERT_FALSE(file.lines.empty()) << help_file;
    for (int i = 0; i < shell::menu_item_rows; ++i) {
        if (shell::menu_item[i].text) {
            EXPECT_TRUE(file.categories.count(shell::menu_item[i].help))
                << "menu item " << i << " \"" << shell::menu_item[i].text << "\" help "
                << shell::menu_item[i].help;
        }
    }
    for (int i = 0; i < dialogs::field_rows; ++i) {
        if (dialogs::field[i].picture) {
            EXPECT_TRUE(file.categories.count(dialogs::field[i].help))
                << "field " << i << " help " << dialogs::field[i].help;
        }
    }
}

// The help window is at most 76 columns inside; 60 leaves it room on every
// screen.  The terminal shows code page 437, so only ASCII is plain text.
TEST(HelpFile, LinesFitTheHelpWindowAndAreAscii)
{
    const ParsedHelp file = read_help_file();
    for (std::size_t n = 0; n < file.lines.size(); ++n) {
        const std::string &line = file.lines[n];
        EXPECT_LE(line.size(), 60u) << "line " << n + 1 << ": " << line;
        for (unsigned char ch : line)
            EXPECT_TRUE(ch >= 32 && ch < 127) << "line " << n + 1 << ": " << line;
    }
}

using Help = Shell;

// The bar on "Open" of the Project menu, F1: the help window shows the
// item's title and text; Esc closes it and the menu is still there.
TEST_F(Help, F1OnProjectOpenShowsItsText)
{
    HlpDef(help_file, key_f1, 0x21, 0x21, 0x21, 0x2F, 0x1F, BOX_DBL, nullptr);
    enum { to_open, in_help, after_help, done } step = to_open;
    bool titled = false, texted = false, menu_back = false;
    int downs = 0;
    hl::push_key('p');
    hl::on_idle([&] {
        switch (step) {
        case to_open: {
            const int row = find_row("Open");
            const int col = row < 0 ? -1 : find_in_row(row, "Open");
            if (row > 0 && hl::cell(row, col).attr == 0x4F) {
                hl::push_key(key_f1);
                step = in_help;
            } else if (++downs <= 6) {
                hl::push_key(key_down);
            } else {
                hl::push_keys({key_esc, key_esc});
                step = done;
            }
            break;
        }
        case in_help:
        {
            // The title stands on the top border, right above the text.
            const int text_row = find_row("Opens a project");
            titled = text_row > 0 && find_in_row(text_row - 1, " Open ") != -1;
        }
            texted = find_row("Only one project can be open: close it first.") != -1;
            hl::push_key(key_esc);
            step = after_help;
            break;
        case after_help:
            menu_back = find_row("Opens a project") == -1 && find_row("cReate") > 0;
            hl::push_keys({key_esc, key_esc});
            step = done;
            break;
        case done:
            break;
        }
    });
    runtime::run_menu(shell::menu_bar);
    EXPECT_TRUE(titled);
    EXPECT_TRUE(texted);
    EXPECT_TRUE(menu_back);
}

}  // namespace
}  // namespace shell_test
