// codegen/header_file.cpp - the header file generator: section files, the
// walk of the object database, the table rows and the join.
#include "codegen/header_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "codegen/code_text.h"
#include "codegen/output_file.h"
#include "dialogs/names.h"
#include "runtime/form_runner.h"
#include "shell/ui/message_box.h"
#include "shell/ui/table_rows.h"
#include "store/current.h"
#include "store/db/db.h"
#include "store/records.h"

namespace codegen {

namespace {

using store::FieldRecord;
using store::FormRecord;
using store::FuncKeyRecord;
using store::MenuItemRecord;
using store::MenuRecord;
using store::StringRecord;
using store::WindowRecord;

// The order is that of the output, with the defines ahead of the tables. The values also index
// section_info, the open files and the row counts, so section_count must stay last.
enum Section { defines, windows, strings, func_keys, forms, fields, menus, menu_items, section_count };

struct SectionInfo {
    const char* extension;
    const char* head;  // written before the section's first row
};

// Rows follow the order of Section. The defines have an empty head because they are plain lines
// and not an array.
constexpr std::array<SectionInfo, section_count> section_info = {{
    {.extension = "DEF", .head = ""},
    {.extension = "WIN", .head = "WINDOW window[] = {\n\n"},
    {.extension = "STR", .head = "WIN_STRING win_string[] = {\n\n"},
    {.extension = "FUN", .head = "FUNC_KEY func_key[] = {\n"},
    {.extension = "FRM", .head = "FORM form[] = {\n\n"},
    {.extension = "FLD", .head = "FIELD field[] = {\n\n"},
    {.extension = "MNU", .head = "MENU menu[] = {\n\n"},
    {.extension = "MIT", .head = "MENU_ITEM menu_item[] = {\n\n"},
}};

// The eight temporary section files.  Each is created exclusively under its
// name beside the output file and unlinked at once, so that it lives only as
// long as it is open: no way out of the program, a signal or a crash
// included, leaves one behind.
class SectionFiles {
public:
    SectionFiles() = default;
    // Not copyable, because a copy would close the same eight streams a second time.
    SectionFiles(const SectionFiles&) = delete;
    SectionFiles& operator=(const SectionFiles&) = delete;
    ~SectionFiles()
    {
        // Entries that create() never reached are still null, so a partly failed creation is
        // cleaned up here too.
        for (std::FILE* f : files_)
            if (f)
                std::fclose(f);
    }

    // Creates all eight, refusing to reuse a file that exists already.
    // false, with errno set, when one could not be made.
    bool create(std::string_view directory, long stamp)
    {
        // An empty directory adds no slash, so the names stay relative to the current directory.
        // With directory out and stamp 1700 the first file is out/1700.DEF.
        std::string base(directory);
        if (!base.empty() && base.back() != '/')
            base += '/';
        base += std::to_string(stamp) + ".";
        for (int i = 0; i < section_count; ++i) {
            const std::string name = base + section_info[i].extension;
            // O_EXCL makes an existing name an error instead of emptying that file, and mode 0600
            // keeps the section readable by the owner alone.
            const int fd =
                ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0)
                return false;
            ::unlink(name.c_str());
            // From here the stream owns the descriptor, and the destructor's fclose closes both.
            files_[i] = ::fdopen(fd, "w+");
            if (!files_[i]) {
                // close() may change errno, so the cause of the fdopen failure is put back for the
                // caller.
                const int error = errno;
                ::close(fd);
                errno = error;
                return false;
            }
        }
        return true;
    }

    std::FILE* operator[](int section) const { return files_[section]; }

private:
    std::array<std::FILE*, section_count> files_{};
};

// Large enough for every record of an object database.
using RecordBuffer = std::array<std::byte, sizeof(FieldRecord)>;

// Every typed read in this file goes through here. The texts are terminated in the copy, so the
// buffer keeps the bytes as they were read. Record may be no larger than the buffer.
template <class Record>
Record record_from(const RecordBuffer& buffer)
{
    Record record;
    std::memcpy(&record, buffer.data(), sizeof record);
    store::terminate_texts(record);
    return record;
}

// Works for a record of any type, because each one begins with its key.
store::RecordKey key_of(const RecordBuffer& buffer) { return record_from<store::RecordKey>(buffer); }

bool same_owner(const store::RecordKey& key, const char (&owner)[33])
{
    return std::memcmp(key.owner, owner, sizeof key.owner) == 0;
}

// Brings names to one length so that they can be compared as whole strings; submenu_column needs
// both sides padded the same way.
std::string padded(std::string_view name)
{
    std::string text(name);
    names::fill_to_length(text, store::name_length);
    return text;
}

// Writes the rows of all tables in one pass, each into its own section. Rows refer to each other
// by number, and these numbers are the current counts: an object's row is written first, holding
// the counts as the start of its sub-records, which must then follow before any other object is
// written.
class HeaderWriter {
public:
    HeaderWriter(const SectionFiles& files, int database, int index)
        : files_(files), database_(database), index_(index)
    {
    }

    void walk();
    // false, with errno set where known, when a section could not be
    // read back whole.
    bool join(std::FILE* out) const;

private:
    // with_define is false for the window of a form or menu, which is reached through its owner's
    // row and has no name of its own.
    void write_window(const WindowRecord& w, bool with_define);
    void write_form(const FormRecord& f);
    void write_menu(const MenuRecord& m);
    void write_define(const char (&name)[33], int row);
    void write_row_head(Section section);
    std::string submenu_column(std::string_view name) const;
    void write_window_of(int16_t type, const char (&owner)[33]);

    // Calls row(record) for every record of (type, owner, *) in key order.
    template <class Record, class Row>
    void for_each_sub_record(int16_t type, const char (&owner)[33], Row row);

    std::FILE* section(Section s) const { return files_[s]; }

    // Only a reference: the section files must outlive the writer.
    const SectionFiles& files_;
    int database_;
    int index_;
    // Each count is also the number of the next row, and zero means that the section's head is
    // still to be written.
    std::array<int, section_count> count_{};  // rows written per section
    std::vector<std::string> menu_names_;     // blank padded, in index order = menu[] row
};

// The callback must not read the database, since that would move the index under this loop; the
// callbacks here only write rows.
template <class Record, class Row>
void HeaderWriter::for_each_sub_record(int16_t type, const char (&owner)[33], Row row)
{
    const db::ObjectKey first = db::make_object_key(type, field(owner), 0);
    RecordBuffer buffer{};
    for (int16_t rc = db::rec_find_ge(database_, index_, db::key_bytes(first), buffer); rc >= 0;
         rc = db::rec_next(database_, index_, buffer)) {
        const store::RecordKey key = key_of(buffer);
        if (key.type != type || !same_owner(key, owner))
            break;
        row(record_from<Record>(buffer));
        // A shorter record would otherwise leave the tail of the one before it in the buffer.
        buffer.fill(std::byte{0});
    }
}

// Ignores the sequence: object records are told apart by type and name alone.
bool same_object(const store::RecordKey& a, const store::RecordKey& b)
{
    return a.type == b.type && std::memcmp(a.owner, b.owner, sizeof a.owner) == 0;
}

// Writing an object reads other records and moves the index, so the object
// records are gathered first, in index order, stepping only forward; then
// they are written.  An object whose type and name came already (two
// records with one key, in a damaged database) is written once, as the
// first of them, the one that loading it by name finds.
void HeaderWriter::walk()
{
    std::vector<RecordBuffer> objects;
    RecordBuffer buffer{};
    for (int16_t rc = db::rec_first(database_, index_, buffer); rc >= 0;
         rc = db::rec_next(database_, index_, buffer)) {
        const store::RecordKey key = key_of(buffer);
        if (key.type >= store::first_sub_record_type)
            break;
        // Comparing with the last object is enough, because equal keys stand next to each other in
        // the index.
        if (objects.empty() || !same_object(key_of(objects.back()), key))
            objects.push_back(buffer);
        buffer.fill(std::byte{0});
    }
    // All menu names are needed before the first menu is written, since an item may open a menu
    // that comes later in the list.
    for (const RecordBuffer& object : objects)
        if (key_of(object).type == store::type_menu)
            menu_names_.push_back(padded(field(key_of(object).owner)));
    for (const RecordBuffer& object : objects) {
        switch (key_of(object).type) {
        case store::type_window:
            write_window(record_from<WindowRecord>(object), true);
            break;
        case store::type_form:
            write_form(record_from<FormRecord>(object));
            break;
        case store::type_menu:
            write_menu(record_from<MenuRecord>(object));
            break;
        default:
            break;
        }
    }
}

// The caller passes the number of the row it is about to write, so this goes before the table's
// count is raised.
void HeaderWriter::write_define(const char (&name)[33], int row)
{
    std::fprintf(section(defines), "#define %-15.32s %3d\n", trimmed(field(name)).c_str(), row);
    ++count_[defines];
}

// Must be called before the section's count is raised; after that the head would be missing.
void HeaderWriter::write_row_head(Section s)
{
    if (count_[s] == 0)
        std::fputs(section_info[s].head, section(s));
}

// Writes the window's row and then its strings and function keys. With 5 strings already written
// and a string_count of 3, the row holds 5 and 3, and this window's strings become rows 5 to 7.
void HeaderWriter::write_window(const WindowRecord& w, bool with_define)
{
    if (with_define)
        write_define(w.key.owner, count_[windows]);
    write_row_head(windows);
    // Only the low seven bits of box_type choose the border, so 0x82 is looked up as 2. The
    // c_str() pointers stay valid because the temporary strings live until the whole call has
    // ended.
    std::fprintf(section(windows),
                 "{0, %s, %2d, %2d, %2d, %2d, %s, %s, %s, %s,  %2d, %2d, NULL, %2d, %2d, %s, %s, "
                 "\"%s\", %s, '%s'},\n",
                 centring_name(w.centre).data(), w.top, w.left, w.bottom, w.right,
                 border_name(w.box_type & 0x7F).data(), names::colour_expression(w.border_attr).c_str(),
                 names::colour_expression(w.window_attr).c_str(),
                 w.shadow_attr == -1 ? "-1" : names::colour_expression(w.shadow_attr).c_str(),
                 count_[func_keys], w.key_count, count_[strings], w.string_count,
                 title_position_name(w.title_pos).data(),
                 names::colour_expression(w.title_attr).c_str(), escaped_string(field(w.title)).c_str(),
                 name_or_null(field(w.open_fn)).c_str(), fill_constant(w.fill_char).c_str());
    ++count_[windows];

    // String texts go through literal_body and not escaped_string, so trailing blanks and a
    // closing quote that belong to the text are kept.
    for_each_sub_record<StringRecord>(store::type_string, w.key.owner, [&](const StringRecord& s) {
        write_row_head(strings);
        std::fprintf(section(strings), "{%2d, %2d, %2d, %s, \"%s\"},\n", s.centred ? 1 : 0, s.row,
                     s.col, names::colour_expression(s.attr).c_str(),
                     literal_body(field(s.text)).c_str());
        ++count_[strings];
    });
    for_each_sub_record<FuncKeyRecord>(store::type_func_key, w.key.owner, [&](const FuncKeyRecord& k) {
        write_row_head(func_keys);
        std::fprintf(section(func_keys), "{%s, %s, %s},\n",
                     names::key_name(static_cast<uint16_t>(k.key_code)).data(),
                     names::key_name(static_cast<uint16_t>(k.pass_key)).data(),
                     name_or_null(field(k.function)).c_str());
        ++count_[func_keys];
    });
}

// The window of a form or menu; a missing one still takes its row (the
// form's or menu's row names it), as a window without frame colours,
// shadow or title, so that later rows keep their numbers.
void HeaderWriter::write_window_of(int16_t type, const char (&owner)[33])
{
    const db::ObjectKey key = db::make_object_key(type, field(owner), 0);
    RecordBuffer buffer{};
    WindowRecord w{};
    // The key is checked as well as the result, so that another object's window is never written
    // under this owner.
    if (db::rec_find(database_, index_, db::key_bytes(key), buffer) >= 0 &&
        key_of(buffer).type == type && same_owner(key_of(buffer), owner)) {
        w = record_from<WindowRecord>(buffer);
    } else {
        // The record is otherwise all zero; write_window needs the owner in the key to look for
        // strings and function keys.
        std::memcpy(&w.key, &key, sizeof w.key);
        w.shadow_attr = -1;
        w.title_pos = 1;
        w.fill_char = ' ';
    }
    write_window(w, false);
}

// The row is written before the fields and the window, so it can hold only numbers that are known
// in advance: the next field row and the next window row. Writing fields adds no windows, so the
// window written last gets exactly the number given here.
void HeaderWriter::write_form(const FormRecord& f)
{
    // The first form also puts blank lines into the defines, setting the form names apart from the
    // window names.
    if (count_[forms] == 0) {
        write_row_head(forms);
        std::fputs("\n\n", section(defines));
    }
    write_define(f.key.owner, count_[forms]);
    ++count_[forms];

    const std::string key_var =
        names::is_blank(field(f.terminator)) ? "NULL" : "&" + trimmed(field(f.terminator));
    const std::string separators =
        names::is_blank(field(f.separators)) ? "NULL" : separators_literal(field(f.separators));
    // With 4 windows and 10 fields written so far, the row starts with 4 and gives 10 as its first
    // field, followed by the stored field count.
    std::fprintf(section(forms),
                 "{%2d, %s, %s, %s, %s, %s, %2d, %2d, %2d, %2d, %s, %s, %s, %s, %s, NULL},\n",
                 count_[windows], names::colour_expression(f.input_attr).c_str(),
                 names::colour_expression(f.disable_attr).c_str(),
                 entry_mode_name(f.input_mode).data(), truth_name(f.global_insert).data(),
                 truth_name(f.global_updown).data(), count_[fields], f.field_count, f.first_field,
                 f.help, key_var.c_str(), separators.c_str(), name_or_null(field(f.get_key_fn)).c_str(),
                 name_or_null(field(f.load_fn)).c_str(), name_or_null(field(f.unload_fn)).c_str());

    // The rows come in key order, by sequence, and are not sorted by position or custom order as
    // in the generated source.
    for_each_sub_record<FieldRecord>(store::type_field, f.key.owner, [&](const FieldRecord& d) {
        write_row_head(fields);
        std::fprintf(section(fields), "{%2d, %2d, %s, %2d, %6ld, %6ld, %s, %s, %s, %s, \"%s\"},\n",
                     d.row, d.col, field_flags(d.options).c_str(), d.help,
                     static_cast<long>(d.limit_low), static_cast<long>(d.limit_high),
                     names::key_name(static_cast<uint16_t>(d.hot_key)).data(),
                     name_or_null(field(d.validate_fn)).c_str(),
                     name_or_null(field(d.before_fn)).c_str(),
                     name_or_null(field(d.after_fn)).c_str(), picture_literal(field(d.picture)).c_str());
        ++count_[fields];
    });
    // Must stay the next window written after the form's row, or the window number in that row
    // would point to another window.
    write_window_of(store::type_form_window, f.key.owner);
}

// Gives the menu's name and not its number; the compiler turns it into the row through the #define
// that write_menu writes. A blank name, or one that no menu in the database has, becomes -1, so
// the header never uses an undefined name.
std::string HeaderWriter::submenu_column(std::string_view name) const
{
    if (names::is_blank(name))
        return "-1";
    // Both sides are blank padded, so a short name cannot match merely the beginning of a longer
    // one.
    const std::string wanted = padded(name);
    for (const std::string& menu : menu_names_) {
        if (menu == wanted)
            return trimmed(menu);
        if (menu > wanted)  // the list is in ascending name order
            break;
    }
    return "-1";
}

// Follows the same scheme as write_form: the row takes the next window and item numbers, then the
// items are written, and the menu's window comes last so that it receives the number already
// given.
void HeaderWriter::write_menu(const MenuRecord& m)
{
    // As with the first form, this separates the menu names from the defines before them.
    if (count_[menus] == 0) {
        write_row_head(menus);
        std::fputs("\n\n", section(defines));
    }
    write_define(m.key.owner, count_[menus]);
    ++count_[menus];

    std::fprintf(section(menus),
                 "{%2d, %s, %s, %s, %s, %s, %2d, %2d, %2d, %2d, %s, %2d, %2d, %2d},\n",
                 count_[windows], names::colour_expression(m.bar_attr).c_str(),
                 names::colour_expression(m.select_attr).c_str(),
                 names::colour_expression(m.dim_attr).c_str(),
                 names::colour_expression(m.item_attr).c_str(),
                 names::colour_expression(m.text_attr).c_str(), m.text_row, m.text_col, m.item_gap,
                 m.item_width, menu_type_name(m.menu_type).data(), count_[menu_items],
                 m.item_count, m.initial_item);

    for_each_sub_record<MenuItemRecord>(store::type_menu_item, m.key.owner, [&](const MenuItemRecord& i) {
        write_row_head(menu_items);
        // The quotes are part of the text built here, because a blank description has to appear as
        // a bare NULL and not as a string. The item's own string is always quoted by the format.
        const std::string description =
            names::is_blank(field(i.text_line)) ? "NULL" : "\"" + escaped_string(field(i.text_line)) + "\"";
        std::fprintf(section(menu_items),
                     "{%2d, %2d, '%s', %s, %s, %2d, %s, %s, %s, %s, %s, \"%s\"},\n", i.row, i.col,
                     quick_constant(i.select_char).c_str(), submenu_column(field(i.submenu)).c_str(),
                     names::key_name(static_cast<uint16_t>(i.hot_key)).data(), i.help,
                     description.c_str(),
                     names::item_flag_expression(static_cast<uint16_t>(i.options)).c_str(),
                     name_or_null(field(i.select_fn)).c_str(), name_or_null(field(i.before_fn)).c_str(),
                     name_or_null(field(i.after_fn)).c_str(), escaped_string(field(i.string)).c_str());
        ++count_[menu_items];
    });
    write_window_of(store::type_menu_window, m.key.owner);
}

// Copies the sections one after another into the output. It belongs after walk(), and reports only
// trouble with the sections themselves; it does not check the writes to out.
bool HeaderWriter::join(std::FILE* out) const
{
    for (int s = 0; s < section_count; ++s) {
        // No row means no head either, so the table is left out entirely instead of becoming an
        // empty array.
        if (count_[s] == 0)
            continue;
        std::FILE* in = section(static_cast<Section>(s));
        // A row that could not be written to its section shows here.
        errno = 0;
        // Flushing forces out buffered rows, so a full disk is noticed here. The test has to come
        // before rewind, which clears the stream's error mark. Setting errno to 0 first lets the
        // caller see when no cause is known.
        if (std::fflush(in) != 0 || std::ferror(in))
            return false;
        std::rewind(in);
        char block[4096];
        for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;)
            std::fwrite(block, 1, n, out);
        // fread gives 0 both at the end and on an error; only this test tells them apart.
        if (std::ferror(in))
            return false;
        // Closes the array opened by the section's head; the defines have nothing to close.
        std::fprintf(out, "\n%s\n\n\n\n", s == defines ? "" : "};");
    }
    return true;
}

}  // namespace

// Returns 0 or one of the header_ error codes. The sections are created before anything is
// printed, so header_no_section_files leaves out untouched, while header_write_failed may leave
// part of a header in it.
int write_header(std::FILE* out, int database, int index, const std::tm& when, long stamp,
                 std::string_view directory, int* cause)
{
    // Declared before the writer, which refers to it; its destructor closes the sections on every
    // return.
    SectionFiles files;
    if (!files.create(directory, stamp)) {
        if (cause)
            *cause = errno;
        return header_no_section_files;
    }
    HeaderWriter writer(files, database, index);
    writer.walk();

    std::fputs("/***********************  HEADER FILE  ***********************\n\n", out);
    // tm counts months from 0 and years from 1900, so month 0 and year 124 are printed as 01 and
    // 2024.
    std::fprintf(out,
                 "  Created by KORVANE (from Quorvex)\n\n  Date: %02d-%02d-%d\n\n  Time: %2d:%02d\n\n",
                 when.tm_mon + 1, when.tm_mday, when.tm_year + 1900, when.tm_hour, when.tm_min);
    std::fputs("*********************************************/\n\n\n#include \"kv_struc.h\"\n"
               "#include \"krvnkeys.def\"\n\n",
               out);
    if (!writer.join(out)) {
        // A failure that left errno at 0 is reported as a general input/output error, so the cause
        // is never 0.
        if (cause)
            *cause = errno != 0 ? errno : EIO;
        return header_write_failed;
    }
    return 0;
}

// The interactive way to write_header. It returns 0 when the header is complete and -1 otherwise;
// each failure past the form is shown to the user here, so the caller need not report it.
int header_command()
{
    store::Current& c = store::current();
    if (c.database < 0 || c.index < 0) {
        static const char* const no_database[] = {"The project's object database is not open:",
                                                  "there is nothing to write a header from.",
                                                  nullptr};
        shell::message_box(no_database);
        return -1;
    }
    // Ends without a message: no file has been opened at this point.
    if (runtime::run_form(shell::form_header_file) == -1)
        return -1;
    const std::string path = trimmed(c.output_path);
    OutputFile out;
    if (!out.open(path)) {
        tell_output_failure("The header file could not be opened:", path, out.reason());
        return -1;
    }
    const std::time_t now = std::time(nullptr);
    // Zeroed first because localtime may return null; the copy also keeps the time apart from the
    // library's shared buffer.
    std::tm when{};
    if (const std::tm* local = std::localtime(&now))
        when = *local;
    // The section files go beside the header: the current directory may be
    // anywhere, even gone or read-only.
    const std::string directory = directory_of(path);
    int cause = 0;
    // The same moment serves as the header's date and as the stamp in the section names.
    const int rc = write_header(out.get(), c.database, c.index, when, static_cast<long>(now),
                                directory, &cause);
    // Told separately from a failed write, because here the directory is what the user must look
    // at and not the header's path.
    if (rc == header_no_section_files) {
        out.abandon();
        tell_output_failure("The header's section files could not be made in", directory,
                            std::strerror(cause));
        return -1;
    }
    if (rc < 0) {
        // The cause goes to out before it is abandoned, because the message below takes its reason
        // from there.
        out.fail(cause);
        out.abandon();
    }
    // close() is tried only after a good write, and its failure counts as a failed write, as
    // buffered data may not reach the disk until then.
    if (rc < 0 || !out.close()) {
        tell_output_failure("The header file could not be written:", path, out.reason());
        return -1;
    }
    return 0;
}

}  // namespace codegen
