// lists_test.cpp - the pick list, the line reader and the help window,
// run headless.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "form_fixture.h"

namespace kit::form::test {
namespace {

const char *const kNames[] = {"Alpha", "Beta", "Gamma", nullptr};
int opened = 0;
void count_open() {
  ++opened;
  Wshadow(8);
}

class ListTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    opened = 0;
  }
};

TEST_F(ListTest, PickByArrowsWithTheKitChoosingTheWidth) {
  script({[&] {
    // Box from column 20, width: "Gamma" plus a blank each side and the frame.
    EXPECT_EQ(screen(5, 20, 9), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(screen(7, 21, 7), " Beta  ");
    EXPECT_EQ(headless::cell(7, 22).attr, 0x70);  // the bar starts on Beta
    EXPECT_EQ(headless::cell(6, 22).attr, 0x1E);
    headless::push_keys({kDown, kDown, kDown, kUp, kEnter});
  }});
  EXPECT_EQ(PickList(5, 20, 9, -1, BOX_SNG, 0x1F, 0x1E, 0x70, kNames, 1, count_open), 1);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(Wactive(), window_);  // the list's window is gone
  EXPECT_EQ(headless::cell(5, 20).ch, ' ');
}

TEST_F(ListTest, EscAndFirstLetter) {
  headless::push_key(kEsc);
  EXPECT_EQ(PickList(5, 20, 9, -1, BOX_SNG, 0x1F, 0x1E, 0x70, kNames, 0, nullptr), -1);
  headless::push_keys({'g', kEnter});
  EXPECT_EQ(PickList(5, 20, 9, -1, BOX_SNG, 0x1F, 0x1E, 0x70, kNames, 0, nullptr), 2);
  EXPECT_EQ(PickList(5, 20, 9, -1, BOX_SNG, 0x1F, 0x1E, 0x70, nullptr, 0, nullptr), -1);
  EXPECT_EQ(KitError(), ERR_ARG);
}

TEST_F(ListTest, ScrollsLongLists) {
  const char *const many[] = {"n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9", nullptr};
  script({
      [&] {
        EXPECT_EQ(screen(6, 11, 3), " n9");  // started on n9: it shows last
        EXPECT_EQ(screen(4, 11, 3), " n7");
        headless::push_keys({kHome});
      },
      [&] {
        EXPECT_EQ(screen(4, 11, 3), " n0");
        headless::push_keys({kPgDn, kEnter});
      },
  });
  EXPECT_EQ(PickList(3, 10, 7, 30, BOX_SNG, 0x1F, 0x1E, 0x70, many, 9, nullptr), 3);
}

TEST_F(ListTest, LineReaderEchoesEditsAndStops) {
  char buf[8] = "old";
  Wgoto(1, 4);
  headless::push_text("hi");
  headless::push_keys({kBackspace, 0x3B00});  // F1 is no character
  headless::push_text("ey there");
  headless::push_key(kEnter);
  EXPECT_EQ(LinRead(buf, 5), 5);
  EXPECT_STREQ(buf, "hey t");
  EXPECT_EQ(screen(4, 7, 6), "hey t ");
  std::strcpy(buf, "old");
  headless::push_text("xy");
  headless::push_key(kEsc);
  EXPECT_EQ(LinRead(buf, 5), -1);
  EXPECT_STREQ(buf, "old");
  headless::push_key(kEnter);
  EXPECT_EQ(LinRead(buf, 5), 0);
  EXPECT_STREQ(buf, "");
}

class HelpTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    path_ = std::filesystem::temp_directory_path() / ("kvhelp-" + std::to_string(::getpid()) + ".hlp");
    std::ofstream(path_) << "comment line\n@5 Saving\nF10 saves the object.\r\n\tIndented.\n@6\nother\n";
  }
  void TearDown() override {
    std::filesystem::remove(path_);
    KitTest::TearDown();
  }
  // Presses F1 while a key is read and answers what the screen showed.
  std::string shown_on_f1() {
    std::string dump;
    script({[&] {
              dump = headless::dump();
              headless::push_key(kEsc);
            },
            [] { headless::push_key('x'); }});
    headless::push_key(kF1);
    EXPECT_EQ(KeyGet(), 'x');  // help read on after showing
    return dump;
  }
  std::filesystem::path path_;
};

TEST_F(HelpTest, ShowsTheCurrentCategory) {
  ASSERT_EQ(HlpDef(path_.c_str(), kF1, 0x21, 0x21, 0x2F, 0x1F, 0x1F, BOX_DBL, count_open), 0);
  opened = 0;
  HlpCat(5);
  std::string dump = shown_on_f1();
  EXPECT_NE(dump.find(" Saving "), std::string::npos);
  EXPECT_NE(dump.find("F10 saves the object. "), std::string::npos);
  EXPECT_NE(dump.find("        Indented."), std::string::npos);
  EXPECT_EQ(dump.find("other"), std::string::npos);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(Wactive(), window_);
}

TEST_F(HelpTest, MissingCategoryOrFileGivesANotice) {
  ASSERT_EQ(HlpDef(path_.c_str(), kF1, 0x21, 0x21, 0x2F, 0x1F, 0x1F, BOX_SNG, nullptr), 0);
  HlpCat(7);
  EXPECT_NE(shown_on_f1().find("No help is available for this topic."), std::string::npos);
  ASSERT_EQ(HlpDef("/nonexistent/KORVANE.HLP", kF1, 0x21, 0x21, 0x2F, 0x1F, 0x1F, BOX_SNG, nullptr), 0);
  EXPECT_NE(shown_on_f1().find("The help file cannot be read."), std::string::npos);
}

// A FIFO (with no writer: opening it for reading would wait for one) or a
// directory in the help file's place is refused at once.
TEST_F(HelpTest, AHelpFileThatIsNoRegularFileCannotBeRead) {
  std::filesystem::remove(path_);
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  ASSERT_EQ(HlpDef(path_.c_str(), kF1, 0x21, 0x21, 0x2F, 0x1F, 0x1F, BOX_SNG, nullptr), 0);
  HlpCat(5);
  EXPECT_NE(shown_on_f1().find("The help file cannot be read."), std::string::npos);
  std::filesystem::remove(path_);
  std::filesystem::create_directory(path_);
  EXPECT_NE(shown_on_f1().find("The help file cannot be read."), std::string::npos);
  std::filesystem::remove(path_);
}

// A help file of 17 MiB (a hole: nothing is written) is refused unread.
TEST_F(HelpTest, AHugeHelpFileIsTooLargeToBeRead) {
  std::filesystem::resize_file(path_, 17 << 20);
  ASSERT_EQ(HlpDef(path_.c_str(), kF1, 0x21, 0x21, 0x2F, 0x1F, 0x1F, BOX_SNG, nullptr), 0);
  HlpCat(5);
  EXPECT_NE(shown_on_f1().find("The help file is too large to be read."), std::string::npos);
}

// Where a text shows on the screen: {row, column}, or {-1, -1}.
std::pair<int, int> find_on_screen(const std::string &text) {
  for (int r = 0; r < 25; ++r)
    if (auto c = headless::row_text(r).find(text); c != std::string::npos) return {r, static_cast<int>(c)};
  return {-1, -1};
}

// A text taller than the screen scrolls; each part of the window has its
// colour: frame, text, title, key hint, and the lines shown in the bar's.
TEST_F(HelpTest, LongTextScrollsInItsColours) {
  {
    std::ofstream out(path_);
    out << "@9 Long\n";
    for (int i = 1; i <= 30; ++i) out << (i < 10 ? "line 0" : "line ") << i << "\n";
  }
  ASSERT_EQ(HlpDef(path_.c_str(), kF1, 0x21, 0x2E, 0x2F, 0x4F, 0x1F, BOX_DBL, nullptr), 0);
  HlpCat(9);
  auto attr_at = [](std::pair<int, int> at, int shift = 0) {
    return at.first < 0 ? -1 : headless::cell(at.first, at.second + shift).attr;
  };
  script({[&] {
            // 25 rows leave 21 for the text inside the frame.
            EXPECT_EQ(attr_at(find_on_screen("line 01")), 0x2E);
            EXPECT_NE(find_on_screen("line 21").first, -1);
            EXPECT_EQ(find_on_screen("line 22").first, -1);
            EXPECT_EQ(attr_at(find_on_screen(" Long ")), 0x2F);
            EXPECT_EQ(attr_at(find_on_screen(" Long "), -1), 0x21);  // the frame
            EXPECT_EQ(attr_at(find_on_screen("PgUp")), 0x1F);
            EXPECT_EQ(attr_at(find_on_screen(" 1-21 of 30 ")), 0x4F);
            headless::push_key(kPgDn);
          },
          [&] {
            EXPECT_EQ(find_on_screen("line 09").first, -1);
            EXPECT_NE(find_on_screen("line 30").first, -1);
            EXPECT_EQ(attr_at(find_on_screen(" 10-30 of 30 ")), 0x4F);
            headless::push_key(kUp);
          },
          [&] {
            EXPECT_NE(find_on_screen(" 9-29 of 30 ").first, -1);
            headless::push_key('q');  // any other key closes the help
          },
          [] { headless::push_key('x'); }});
  headless::push_key(kF1);
  EXPECT_EQ(KeyGet(), 'x');
  EXPECT_EQ(find_on_screen("line").first, -1);
  EXPECT_EQ(Wactive(), window_);
}

TEST_F(HelpTest, FieldHelpInAForm) {
  ASSERT_EQ(HlpDef(path_.c_str(), kF1, 0x21, 0x21, 0x2F, 0x1F, 0x1F, BOX_SNG, nullptr), 0);
  char a[3] = "  ";
  ASSERT_EQ(EntDef(0x1E, 0x70, 1), ERR_NUL);
  ASSERT_EQ(EntFld(0, 0, a, "XX", FLD_NUL, 0, FLD_CND, nullptr, 6), ERR_NUL);
  std::string dump;
  script({[&] {
            dump = headless::dump();
            headless::push_key(kEsc);
          },
          [] { headless::push_keys({'o', 'k', kEnter}); }});
  headless::push_key(kF1);
  EXPECT_EQ(EntGet(0), 0);
  EXPECT_NE(dump.find("other"), std::string::npos);
  EXPECT_STREQ(a, "ok");
}

}  // namespace
}  // namespace kit::form::test
