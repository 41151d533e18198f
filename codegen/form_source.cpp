// codegen/form_source.cpp - the form body of generated source.
#include "codegen/form_source.h"

#include <string>

#include "codegen/code_text.h"
#include "dialogs/names.h"

namespace codegen {

namespace {

constexpr uint16_t custom_order = 0x0001;  // form flags: the field order editor's order

using FieldPtr = std::unique_ptr<store::FieldRecord>;

int by_order(const FieldPtr& a, const FieldPtr& b) { return a->order - b->order; }

int by_position(const FieldPtr& a, const FieldPtr& b)
{
    return a->row != b->row ? a->row - b->row : a->col - b->col;
}

}  // namespace

// The window calls come first, then the definition, its options, the fields and finally EntGet.
// Both form.record and form.window must be set, as they are dereferenced unchecked. The caller's
// field list stays sorted afterwards.
void write_form_body(std::FILE* out, store::FormObject& form)
{
    const store::FormRecord& f = *form.record;
    write_window_body(out, *form.window);

    // The count is taken from the list of loaded fields, not from the record's stored field_count,
    // so it agrees with the number of EntFld calls written below.
    std::fprintf(out, "%4sret = EntDef(%s, %s, %d);\n\n", blank,
                 names::colour_expression(form.window->record->window_attr).c_str(),
                 names::colour_expression(f.input_attr).c_str(),
                 static_cast<int>(form.fields.size()));
    std::fprintf(out, "%4sif (ret != ERR_NUL)\n%8sreturn (ret);\n\n", blank, blank);
    std::fprintf(out, "%4sEntDis(%s);\n", blank, names::colour_expression(f.disable_attr).c_str());
    // Without a terminator variable the kit is told to store no key: a bare
    // "&" would not compile.
    if (!names::is_blank(field(f.get_key_fn))) {
        const std::string terminator = names::is_blank(field(f.terminator))
                                           ? std::string("NULL")
                                           : "&" + trimmed(field(f.terminator));
        std::fprintf(out, "%4sEntKey(%s, %s);\n", blank, trimmed(field(f.get_key_fn)).c_str(),
                     terminator.c_str());
    }
    // The two options share one call, so it is written when either is on and the other is then
    // passed as FALSE.
    if (f.global_insert || f.global_updown)
        std::fprintf(out, "%4sEntOpt(%s, %s);\n", blank, truth_name(f.global_insert).data(),
                     truth_name(f.global_updown).data());
    if (!names::is_blank(field(f.separators)))
        std::fprintf(out, "%4sEntSep(%s);\n", blank, separators_literal(field(f.separators)).c_str());
    std::fputs("\n", out);

    // Only this one bit is tested, so other form flags do not affect the choice. The sort has to
    // come before the loop below, which numbers fields by their place in the list.
    if (f.flags & custom_order)
        form.fields.sort(by_order);
    else
        form.fields.sort(by_position);

    const std::string_view mode = entry_mode_name(f.input_mode);
    // Fields are numbered from 0 in sorted order, independent of their stored sequence; it is a
    // long to match the %ld in the format.
    long number = 0;
    for (const auto& d : form.fields) {
        std::fprintf(out, "%4sEntFld(%d, %d, %s, \"%s\", %s, %ld, %s, %s, %d);\n", blank, d->row,
                     d->col, trimmed(field(d->buffer)).c_str(),
                     picture_literal(field(d->picture)).c_str(), field_flags(d->options).c_str(),
                     number++, mode.data(), name_or_null(field(d->validate_fn)).c_str(), d->help);
        // Follows the field's own EntFld line and is indented under it; a key of 0 means none and
        // writes no call.
        if (d->hot_key != 0)
            std::fprintf(out, "%8sFldKey(%s);\n", blank,
                         names::key_name(static_cast<uint16_t>(d->hot_key)).data());
        // One function is enough to need the call; the blank one is written as NULL by
        // name_or_null.
        if (!names::is_blank(field(d->before_fn)) || !names::is_blank(field(d->after_fn)))
            std::fprintf(out, "%8sFldFun(%s, %s);\n", blank,
                         name_or_null(field(d->before_fn)).c_str(),
                         name_or_null(field(d->after_fn)).c_str());
    }
    std::fprintf(out, "\n%4sret = EntGet(%d);\n\n", blank, f.first_field);
}

// The four parts are written strictly in the order they appear in the output; the form body
// supplies only the statements between head and tail.
void write_form_source(std::FILE* out, const SourceFrame& frame, store::FormObject& form)
{
    write_banner(out, frame);
    write_function_head(out, frame);
    write_form_body(out, form);
    write_tail(out, frame, SourceKind::form);
}

}  // namespace codegen
