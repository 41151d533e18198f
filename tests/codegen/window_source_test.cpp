// Window source: the frame (banner, head, tail) and the window body, byte
// for byte.
#include <gtest/gtest.h>

#include "codegen/source_frame.h"
#include "fixtures.h"
#include "krvnkeys.def"

using namespace fixtures;

namespace {

// The hour is padded with a blank to two places, hence the two blanks before 9:05. Date and time
// must stay in step with fixed_time().
const std::string open_main_function =
    "/*  File: /p/out.c\n\n"
    "    Created by KORVANE (from Quorvex).\n\n"
    "    Date: 03-07-2026\n\n"
    "    Time:  9:05\n\n"
    "*/\n\n\n"
    "int OpenMain(void)\n{\n  int ret;\n\n"
    "    ret = Wopen(5, 10, 15, 60, BOX_DBL, WHITE|_BLUE, YELLOW|_BLUE);\n\n"
    "    if (ret == -1)\n        return (ret);  /* Open failed */\n\n"
    "    return (ret);  /* Returns window handle */\n\n"
    "}  /* ---------------------  end of OpenMain  --------------------- */\n\n";

// The fixture's own box type comes out as BOX_SNG in the menu tests, so 1 is set here to get
// BOX_DBL.
store::WindowRecord open_main_record()
{
    store::WindowRecord r = window_record("MAIN", 5, 10, 15, 60);
    r.box_type = 1;
    return r;
}

// Leaves out the banner, function head and final return, so the expected texts need no path, name
// or time.
std::string body_of(const store::WindowObject& w)
{
    return capture([&](std::FILE* out) { codegen::write_window_body(out, w); });
}

}  // namespace

TEST(WindowSource, PlainWindowIsOpenCallAndFailureTestOnly)
{
    auto w = window_object(open_main_record());
    // The blanks after OpenMain must not reach the generated code: both the function head and the
    // closing comment expect the trimmed name.
    const codegen::SourceFrame frame{.path = "/p/out.c", .function = "OpenMain  ", .when = fixed_time()};
    EXPECT_EQ(capture([&](std::FILE* out) { codegen::write_window_source(out, frame, *w); }),
              open_main_function);
}

TEST(WindowSource, CentredWindowPopsUp)
{
    store::WindowRecord r = open_main_record();
    // A centre of 3 turns Wopen into WpopUp with CNT_CNT in front; the four coordinates are still
    // written.
    r.centre = 3;
    EXPECT_EQ(body_of(*window_object(r)),
              "    ret = WpopUp(CNT_CNT, 5, 10, 15, 60, BOX_DBL, WHITE|_BLUE, YELLOW|_BLUE);\n\n"
              "    if (ret == -1)\n        return (ret);  /* Open failed */\n\n");
}

TEST(WindowSource, DressedWindowWritesEveryPartInOrder)
{
    store::WindowRecord r = open_main_record();
    r.shadow_attr = 0x08;
    put(r.open_fn, "draw_logo   ");
    // Blanks are trimmed before the closing quote is dropped, which leaves Help.
    put(r.title, "Help\"   ");
    r.title_pos = 2;
    // High four bits 4 give _RED, low four bits F give WHITE. In the same way the shadow's 0x08
    // becomes DGREY|_BLACK.
    r.title_attr = 0x4F;
    auto w = window_object(r);
    append(w->strings, string_record("MAIN", 0, 1, 2, "Say \"hi\", it's me"));
    // The final true selects WprtCen, which is given the row 3 but no column.
    append(w->strings, string_record("MAIN", 1, 3, 0, "Centred", true));
    append(w->func_keys, key_record("MAIN", 0, KEY_F1, "show_help"));
    // A function name of blanks counts as none and becomes NULL. KEY_ESC ends up as the third
    // argument of KbndSet, where the key before it has KEY_NONE.
    append(w->func_keys, key_record("MAIN", 1, KEY_F2, "    ", KEY_ESC));

    EXPECT_EQ(body_of(*w),
              "    ret = Wopen(5, 10, 15, 60, BOX_DBL, WHITE|_BLUE, YELLOW|_BLUE);\n\n"
              "    if (ret == -1)\n        return (ret);  /* Open failed */\n\n"
              "    Wshadow(DGREY|_BLACK);\n\n"
              "  /* Open function you designated for this window */\n"
              "    draw_logo();\n\n"
              "    Wtitle(\"Help\", TTL_CNT, WHITE|_RED);\n\n"
              "    Wprts(1, 2, YELLOW|_BLUE, \"Say \\\"hi\\\", it\\'s me\");\n"
              "    WprtCen(3, YELLOW|_BLUE, \"Centred\");\n\n"
              "    ret = KbndSet(KEY_F1, show_help, KEY_NONE);\n"
              "    ret = KbndSet(KEY_F2, NULL, KEY_ESC);\n\n");
}

TEST(WindowSource, TitlePositionOutsideOneToThreeCountsAsLeft)
{
    store::WindowRecord r = open_main_record();
    put(r.title, "T");
    // The two values lie just outside the range, one on either side.
    for (int pos : {0, 4}) {
        r.title_pos = static_cast<int16_t>(pos);
        EXPECT_NE(body_of(*window_object(r)).find("Wtitle(\"T\", TTL_LFT, WHITE|_BLUE);"),
                  std::string::npos);
    }
}

// A quote inside a title would end the C string early: it is escaped like
// the texts' quotes, after the one closing quote is dropped.
TEST(WindowSource, QuotesInsideATitleAreEscaped)
{
    store::WindowRecord r = open_main_record();
    // Of the two quotes at the end just the last is dropped, so the pair around x survives and is
    // escaped.
    put(r.title, "Say \"x\"\"");
    EXPECT_NE(body_of(*window_object(r)).find("Wtitle(\"Say \\\"x\\\"\", TTL_LFT, WHITE|_BLUE);"),
              std::string::npos)
        << body_of(*window_object(r));
}

TEST(WindowSource, AppendingTwiceGivesUpdatedBannerAfterTwoBlankLines)
{
    auto w = window_object(open_main_record());
    codegen::SourceFrame frame{.path = "/p/out.c", .function = "OpenMain", .when = fixed_time()};
    // Both writes go into one capture, so the blank lines that the second puts before its banner
    // show up in the text.
    const std::string text = capture([&](std::FILE* out) {
        codegen::write_window_source(out, frame, *w);
        frame.append = true;
        codegen::write_window_source(out, frame, *w);
    });
    std::string second = open_main_function;
    // Apart from this one word in the banner, the appended function must equal the first.
    second.replace(second.find("Created"), 7, "Updated");
    EXPECT_EQ(text, open_main_function + "\n\n" + second);
}
