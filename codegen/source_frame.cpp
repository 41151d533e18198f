// codegen/source_frame.cpp - banner, function head and tail of generated
// source functions, and the window body.
//
// The format strings are those of the generated files byte for byte.
#include "codegen/source_frame.h"

#include <string>

#include "codegen/code_text.h"
#include "dialogs/names.h"

namespace codegen {

namespace {

// Writes the parts of a generated C function in a fixed order: banner, head, body, tail. The head
// declares ret and opens the brace, the body assigns ret, and the tail returns it and closes the
// brace, so none of the three can be left out or moved. write_window_source runs the whole
// sequence for a window; other generators call the shared parts around a body of their own.
// Nothing here checks for write errors, which stay in the stream's error flag.
const char* returns_text(SourceKind kind)
{
    switch (kind) {
    case SourceKind::form:
        return "Returns EntGet return";
    case SourceKind::menu:
        return "Returns MnuGet return";
    case SourceKind::window:
        break;
    }
    return "Returns window handle";
}

}  // namespace

void write_banner(std::FILE* out, const SourceFrame& frame)
{
    const std::string path = comment_text(frame.path);
    // The date goes out as month-day-year. tm_mon counts from 0 and tm_year from 1900, so 0, 5 and
    // 124 print as 01-05-2024.
    std::fprintf(out,
                 "%s/*  File: %s\n\n%4s%s by KORVANE (from Quorvex).\n\n%4sDate: %02d-%02d-%d\n\n"
                 "%4sTime: %2d:%02d\n\n*/\n\n\n",
                 frame.append ? "\n\n" : "", path.c_str(), blank,
                 frame.append ? "Updated" : "Created", blank, frame.when.tm_mon + 1,
                 frame.when.tm_mday, frame.when.tm_year + 1900, blank, frame.when.tm_hour,
                 frame.when.tm_min);
}

void write_function_head(std::FILE* out, const SourceFrame& frame)
{
    std::fprintf(out, "int %s(void)\n{\n  int ret;\n\n", trimmed(frame.function).c_str());
}

// The kind changes only the wording of the comment beside the return statement, not the code.
void write_tail(std::FILE* out, const SourceFrame& frame, SourceKind kind)
{
    std::fprintf(out,
                 "%4sreturn (ret);  /* %s */\n\n}  /* ---------------------  end of %s  "
                 "--------------------- */\n\n",
                 blank, returns_text(kind), trimmed(frame.function).c_str());
}

void write_window_body(std::FILE* out, const store::WindowObject& window)
{
    const store::WindowRecord& w = *window.record;
    const std::string border = names::colour_expression(w.border_attr);
    const std::string text = names::colour_expression(w.window_attr);
    const std::string box(border_name(w.box_type));
    // Centre values 1 to 3 select WpopUp with a centring name; anything else, 0 included, gives a
    // plain Wopen. Both take the same corners, box and colours.
    if (w.centre >= 1 && w.centre <= 3)
        std::fprintf(out, "%4sret = WpopUp(%s, %d, %d, %d, %d, %s, %s, %s);\n\n", blank,
                     centring_name(w.centre).data(), w.top, w.left, w.bottom, w.right, box.c_str(),
                     border.c_str(), text.c_str());
    else
        std::fprintf(out, "%4sret = Wopen(%d, %d, %d, %d, %s, %s, %s);\n\n", blank, w.top, w.left,
                     w.bottom, w.right, box.c_str(), border.c_str(), text.c_str());
    // The generated test must directly follow the opening call, before later calls work on a
    // window that did not open. Here -1 means failure, whereas the menu body treats any nonzero
    // ret as one.
    std::fprintf(out, "%4sif (ret == -1)\n%8sreturn (ret);  /* Open failed */\n\n", blank, blank);

    // -1 marks a window without a shadow; 0 is an attribute like any other and is written.
    if (w.shadow_attr != -1)
        std::fprintf(out, "%4sWshadow(%s);\n\n", blank,
                     names::colour_expression(w.shadow_attr).c_str());
    if (!names::is_blank(field(w.open_fn))) {
        std::fputs("  /* Open function you designated for this window */\n", out);
        std::fprintf(out, "%4s%s();\n\n", blank, trimmed(field(w.open_fn)).c_str());
    }
    if (!names::is_blank(field(w.title)))
        std::fprintf(out, "%4sWtitle(\"%s\", %s, %s);\n\n", blank, escaped_string(field(w.title)).c_str(),
                     title_position_name(w.title_pos).data(),
                     names::colour_expression(w.title_attr).c_str());

    if (!window.strings.empty()) {
        for (const auto& s : window.strings) {
            const std::string attr = names::colour_expression(s->attr);
            const std::string str = literal_body(field(s->text));
            // A centred string is written without its column, so the stored col has no effect on
            // it.
            if (s->centred)
                std::fprintf(out, "%4sWprtCen(%d, %s, \"%s\");\n", blank, s->row, attr.c_str(),
                             str.c_str());
            else
                std::fprintf(out, "%4sWprts(%d, %d, %s, \"%s\");\n", blank, s->row, s->col,
                             attr.c_str(), str.c_str());
        }
        std::fputs("\n", out);
    }
    if (!window.func_keys.empty()) {
        // The casts keep the low 16 bits, so a code held as a negative number is looked up by its
        // unsigned pattern, -1 as 65535.
        for (const auto& k : window.func_keys)
            std::fprintf(out, "%4sret = KbndSet(%s, %s, %s);\n", blank,
                         names::key_name(static_cast<uint16_t>(k->key_code)).data(),
                         name_or_null(field(k->function)).c_str(),
                         names::key_name(static_cast<uint16_t>(k->pass_key)).data());
        std::fputs("\n", out);
    }
}

void write_window_source(std::FILE* out, const SourceFrame& frame,
                         const store::WindowObject& window)
{
    write_banner(out, frame);
    write_function_head(out, frame);
    write_window_body(out, window);
    write_tail(out, frame, SourceKind::window);
}

}  // namespace codegen
