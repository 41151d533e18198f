// help.cpp - the help facility: HlpDef, HlpCat, HlpShow.
//
// The help file is plain text.  A line "@n" or "@n title" starts category
// n (a decimal number); the lines after it, up to the next line that starts
// with "@", are its text.  Lines before the first "@" line are comments.
// Tabs count to the next multiple of eight columns; a trailing CR is
// dropped, so files written on DOS read the same.  Only a regular file is
// read: anything else in its place "cannot be read", and one larger than
// any help file written by hand "is too large".
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <sstream>
#include <string>
#include <vector>

#include "core/kit_state.h"
#include "form/keycodes.h"

namespace kit::form {
namespace {

struct HelpText {
  std::string title;               // from the "@n title" line
  std::vector<std::string> lines;  // the category's text
};

std::string expand_tabs(const std::string &line) {
  std::string out;
  for (char ch : line) {
    if (ch == '\t') {
      do out.push_back(' ');
      while (out.size() % 8 != 0);
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

// A help file this large is damage or not one: read whole at F1, it would
// hold the program up and take many times its size in memory.
constexpr std::size_t max_help_size = 16 << 20;

enum class Reading { read, unreadable, too_large };

// The whole help file, when it is a regular file that can be read.  It is
// opened without blocking, so a FIFO or a device in its place is refused
// at once instead of waiting for a writer.
Reading read_help_file(const std::string &file, std::string &text) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Reading::unreadable;
  struct stat st {};
  Reading result = Reading::unreadable;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    result = static_cast<std::size_t>(st.st_size) > max_help_size ? Reading::too_large : Reading::read;
    char block[4096];
    while (result == Reading::read) {
      const ssize_t n = ::read(fd, block, sizeof block);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) result = Reading::unreadable;
      if (n <= 0) break;
      text.append(block, static_cast<std::size_t>(n));
      if (text.size() > max_help_size) result = Reading::too_large;  // it grew while read
    }
  }
  ::close(fd);
  return result;
}

// The category's text; a short notice when the file or the category is
// missing.
HelpText load(const std::string &file, int category) {
  std::string text;
  switch (read_help_file(file, text)) {
    case Reading::unreadable: return {.title = " Help ", .lines = {"The help file cannot be read."}};
    case Reading::too_large: return {.title = " Help ", .lines = {"The help file is too large to be read."}};
    case Reading::read: break;
  }
  std::istringstream in(std::move(text));
  HelpText found;
  bool inside = false, seen = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '@') {
      if (inside) break;
      int n = -1;
      auto [end, ec] = std::from_chars(line.data() + 1, line.data() + line.size(), n);
      if (ec == std::errc() && n == category) {
        inside = seen = true;
        std::string title(end, static_cast<std::size_t>(line.data() + line.size() - end));
        std::size_t a = title.find_first_not_of(' ');
        found.title = a == std::string::npos ? std::string() : " " + title.substr(a) + " ";
      }
      continue;
    }
    if (inside) found.lines.push_back(expand_tabs(line));
  }
  while (!found.lines.empty() && found.lines.back().find_first_not_of(' ') == std::string::npos)
    found.lines.pop_back();
  if (!seen) return {.title = " Help ", .lines = {"No help is available for this topic."}};
  if (found.lines.empty()) found.lines.emplace_back();
  return found;
}

}  // namespace
}  // namespace kit::form

using namespace kit;

extern "C" {

int HlpDef(const char *file, int key, int border_attr, int text_attr, int title_attr, int bar_attr,
           int heading_attr, int options, KVFN open_fn) {
  if (need_running() < 0) return -1;
  for (int attr : {border_attr, text_attr, title_attr, bar_attr, heading_attr})
    if (attr < 0 || attr > 0xFF) return fail(ERR_ARG);
  if (!file || key < 0 || key > 0xFFFF || (options & ~BOX_EXP) < BOX_SNG || (options & ~BOX_EXP) > BOX_SPA)
    return fail(ERR_ARG);
  KitState &st = state();
  form::HelpSetup &h = st.form.help;
  h.file = file;
  h.border_attr = border_attr;
  h.text_attr = text_attr;
  h.title_attr = title_attr;
  h.bar_attr = bar_attr;
  h.heading_attr = heading_attr;
  h.options = options;
  h.open_fn = open_fn;
  st.help.key = key;
  st.help.show = [] { HlpShow(); };
  return 0;
}

int HlpCat(int category) {
  int old = state().help.category;
  state().help.category = category;
  return old;
}

int HlpShow(void) {
  if (need_running() < 0) return -1;
  const form::HelpSetup h = state().form.help;
  form::HelpText text = form::load(h.file, state().help.category);
  const KitState &st = state();
  const bool framed = (h.options & ~BOX_EXP) != BOX_SPA;
  const int count = static_cast<int>(text.lines.size());
  const int in_h = std::clamp(count, 1, st.rows - 4);
  const bool scrolls = count > in_h;
  const std::string hint = scrolls ? " \x18\x19 PgUp PgDn  Esc " : " Esc ";
  auto lines_shown = [count](int first, int last) {
    return " " + std::to_string(first) + "-" + std::to_string(last) + " of " + std::to_string(count) + " ";
  };
  std::size_t longest = text.title.size() + 2;
  for (const std::string &l : text.lines) longest = std::max(longest, l.size());
  // One blank column each side of the text, the frame around it; on the
  // bottom border the lines shown (from column 2) and the hint must both
  // fit, a blank apart.
  int in_w = static_cast<int>(longest) + 2;
  if (framed) in_w = std::max(in_w, 1 + static_cast<int>(lines_shown(count, count).size() + 1 + hint.size()));
  in_w = std::clamp(in_w, 24, st.cols - 4);
  const int w = in_w + (framed ? 2 : 0), ht = in_h + (framed ? 2 : 0);
  if (WpopUp(CNT_CNT, 0, 0, ht - 1, w - 1, h.options, h.border_attr, h.text_attr) < 0) return -1;
  const int handle = Wactive();
  if (framed) {
    if (!text.title.empty()) Wtitle(text.title.c_str(), TTL_CNT, h.title_attr);
    Wlabel(BRD_BOT, std::max(1, w - 1 - static_cast<int>(hint.size())), h.heading_attr, hint.c_str());
  }
  if (h.open_fn) h.open_fn();
  CurPush();
  CurHide();
  int first = 0;
  for (;;) {
    if (Wactive() != handle) Wactivate(handle);
    Wclear();
    for (int r = 0; r < in_h && first + r < count; ++r)
      Wprts(r, 1, h.text_attr, text.lines[static_cast<std::size_t>(first + r)].c_str());
    if (framed && scrolls)
      Wlabel(BRD_BOT, 2, h.bar_attr, lines_shown(first + 1, std::min(count, first + in_h)).c_str());
    int key = form::keys::normal(KeyGet());
    int last_first = std::max(0, count - in_h);
    if (key == form::keys::up) first = std::max(0, first - 1);
    else if (key == form::keys::down) first = std::min(last_first, first + 1);
    else if (key == form::keys::pgup) first = std::max(0, first - in_h);
    else if (key == form::keys::pgdn) first = std::min(last_first, first + in_h);
    else if (key == form::keys::home) first = 0;
    else if (key == form::keys::end) first = last_first;
    else break;  // any other key closes the help
  }
  if (Wactive() != handle) Wactivate(handle);
  Wclose();
  CurPop();
  return 0;
}

}  // extern "C"
