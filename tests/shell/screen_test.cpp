// Tests of screen lines and video mode: the items their menus offer on
// each kind of display, and the switches themselves.
#include <ostream>
#include <string>

#include "kvkit.h"
#include "runtime/menu_runner.h"
#include "shell/screen.h"
#include "shell_fixture.h"
#include "store/current.h"

namespace shell_test {
namespace {

constexpr int dim = 0x38;

// Opens mIsc > Screen lines (or Video mode) with a project open and notes
// which of its items are greyed and which one the bar is on.
struct Offered {
    bool lines25 = false, lines43 = false, lines50 = false, mono = false, colour = false;
    int bar_row = -1;
};

int attr_in_menu(const std::string &text, int from_col)
{
    for (int row = 2; row < 12; ++row) {
        const int col = find_in_row(row, text);
        if (col >= from_col)
            return hl::cell(row, col).attr;
    }
    ADD_FAILURE() << text << " not shown";
    return -1;
}

Offered look(int submenu_quick)
{
    store::current().current_project = 0;
    Offered seen;
    hl::push_keys({'i', submenu_quick});
    hl::on_idle([&seen] {
        if (find_row("25 lines") != -1) {
            seen.lines25 = attr_in_menu("25 lines", 60) != dim;
            seen.lines43 = attr_in_menu("43 lines", 60) != dim;
            seen.lines50 = attr_in_menu("50 lines", 60) != dim;
        } else {
            seen.mono = attr_in_menu("Mono", 60) != dim;
            seen.colour = attr_in_menu("Color", 60) != dim;
        }
        for (int row = 2; row < 12; ++row)
            if (find_in_row(row, "lines") >= 60 &&
                hl::cell(row, find_in_row(row, "lines")).attr == 0x4F)
                seen.bar_row = row;
        hl::push_keys({key_esc, key_esc, key_esc});
        hl::on_idle({});
    });
    runtime::run_menu(0);
    return seen;
}

struct Display {
    int max_rows;
    int colours;
    int rows;
    int adapter;  // the code the kit gives such a display
};

// Shown by GoogleTest for the parameter of a case.
void PrintTo(const Display &d, std::ostream *out)
{
    *out << d.max_rows << " rows, " << d.colours << " colours, adapter " << d.adapter;
}

class ScreenLines : public Shell, public ::testing::WithParamInterface<Display> {
protected:
    hl::Options options() const override
    {
        return {.rows = GetParam().rows, .max_rows = GetParam().max_rows,
                .colours = GetParam().colours};
    }
};

TEST_P(ScreenLines, OffersWhatTheAdapterCanShow)
{
    const int adapter = VidAdapter();
    ASSERT_EQ(adapter, GetParam().adapter);
    const Offered lines = look('s');
    EXPECT_TRUE(lines.lines25);
    EXPECT_EQ(lines.lines43, adapter == 6 || adapter == 9) << "adapter " << adapter;
    EXPECT_EQ(lines.lines50, adapter == 11) << "adapter " << adapter;
    const Offered video = look('v');
    EXPECT_TRUE(video.mono);
    EXPECT_EQ(video.colour, adapter >= 7) << "adapter " << adapter;
}

// Names the cases after the display, e.g. "colour_43_rows_adapter_9".
std::string display_name(const ::testing::TestParamInfo<Display> &info)
{
    const Display &d = info.param;
    return std::string(d.colours ? "colour_" : "mono_") + std::to_string(d.max_rows) +
           "_rows_adapter_" + std::to_string(d.adapter);
}

INSTANTIATE_TEST_SUITE_P(Displays, ScreenLines,
                         ::testing::Values(Display{25, 16, 25, 7}, Display{43, 16, 25, 9},
                                           Display{50, 16, 25, 11}, Display{25, 0, 25, 1},
                                           Display{43, 0, 25, 6}),
                         display_name);

class FiftyLines : public Shell {
protected:
    hl::Options options() const override { return {.rows = 50, .max_rows = 50}; }
};

TEST_F(FiftyLines, BarStartsOnTheCurrentSetting)
{
    ASSERT_EQ(VidRows(), 50);
    EXPECT_EQ(look('s').bar_row, 4 + 1 + 2);  // the third item, "50 lines"
}

using Switch = FiftyLines;

TEST_F(Switch, LinesAndVideoModeChangeAndTheDesktopIsRepainted)
{
    store::current().open_project.desktop_fill = 0xB0;
    store::current().open_project.desktop_attr = 0x17;
    shell::switch_screen(2, 25);
    EXPECT_EQ(VidRows(), 25);
    EXPECT_EQ(hl::cell(24, 79).ch, 0xB0);
    EXPECT_EQ(hl::cell(24, 79).attr, 0x17);
    shell::switch_screen(1, 0);
    EXPECT_EQ(VidFlags() & VID_MONO, VID_MONO);
    shell::switch_screen(1, 1);
    EXPECT_EQ(VidFlags() & VID_MONO, 0);
    shell::switch_screen(2, 50);
    EXPECT_EQ(VidRows(), 50);
    EXPECT_EQ(hl::cell(49, 0).ch, 0xB0);
}

}  // namespace
}  // namespace shell_test
