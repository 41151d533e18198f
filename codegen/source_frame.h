// codegen/source_frame.h - the frame that every generated source function
// shares (banner comment, function head, tail) and the window body: the
// calls that open and dress a window, written for a stand-alone window and
// for the window of a form.
//
// The writers work on an open std::FILE* and the in-memory objects, so they
// run without the dialogs; the source command (source_command.h) supplies
// the file, the names and the time.
#pragma once

#include <cstdio>
#include <ctime>
#include <string_view>

#include "store/records.h"

namespace codegen {

// What the banner and function head name.
struct SourceFrame {
    std::string_view path;      // the output path as typed
    std::string_view function;  // the function name (right-trimmed when written)
    bool append = false;        // the file is added to: "Updated", two blank lines first
    std::tm when{};             // date and time of the banner
};

// What the tail says the function returns.
enum class SourceKind { window, form, menu };

void write_banner(std::FILE* out, const SourceFrame& frame);
void write_function_head(std::FILE* out, const SourceFrame& frame);
void write_tail(std::FILE* out, const SourceFrame& frame, SourceKind kind);

// Wopen or WpopUp, the failure test, shadow, open function, title, strings
// and key bindings of the window object, in list order.
void write_window_body(std::FILE* out, const store::WindowObject& window);

// The whole function for a stand-alone window.
void write_window_source(std::FILE* out, const SourceFrame& frame,
                         const store::WindowObject& window);

}  // namespace codegen
