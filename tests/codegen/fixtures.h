// Shared helpers of the code generator tests: records and objects built
// field by field, output captured from a std::FILE*, and a real object
// database in a temporary directory.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>

#include "store/db/db.h"
#include "store/records.h"

namespace fixtures {

// Clears the whole array and then copies at most N - 1 bytes, so the text is always terminated:
// "abcdef" put into a char[4] leaves "abc" and a zero.
template <std::size_t N>
void put(char (&field)[N], std::string_view text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// Owner names are padded with blanks, not zeros: "MAIN" becomes those four letters and 28 blanks,
// with the terminator at owner[32]. A longer name is cut at 32 bytes.
inline void set_key(store::RecordKey& key, int16_t type, std::string_view name, uint32_t sequence = 0)
{
    key.type = type;
    std::memset(key.owner, ' ', 32);
    std::memcpy(key.owner, name.data(), std::min<std::size_t>(name.size(), 32));
    key.owner[32] = '\0';
    key.sequence = sequence;
}

// A window record as the designer's defaults leave it: no centring, single
// frame, no shadow, left title position.
inline store::WindowRecord window_record(std::string_view name, int top, int left, int bottom,
                                         int right, int16_t type = store::type_window)
{
    // Whatever is not set below stays zero. The type goes into the key alone, so the same helper
    // can build the window record of another kind.
    store::WindowRecord w{};
    set_key(w.key, type, name);
    w.top = top;
    w.left = left;
    w.bottom = bottom;
    w.right = right;
    w.border_attr = 0x1F;
    w.window_attr = 0x1E;
    w.shadow_attr = -1;
    w.title_pos = 1;
    w.title_attr = 0x1F;
    w.fill_char = ' ';
    return w;
}

// The object owns a copy, so later changes to the caller's record do not reach it.
inline std::unique_ptr<store::WindowObject> window_object(const store::WindowRecord& record)
{
    auto w = std::make_unique<store::WindowObject>();
    w->record = std::make_unique<store::WindowRecord>(record);
    return w;
}

inline store::StringRecord string_record(std::string_view owner, uint32_t seq, int row, int col,
                                         std::string_view text, bool centred = false)
{
    store::StringRecord s{};
    set_key(s.key, store::type_string, owner, seq);
    s.centred = centred;
    s.row = row;
    s.col = col;
    s.attr = 0x1E;
    put(s.text, text);
    return s;
}

inline store::FuncKeyRecord key_record(std::string_view owner, uint32_t seq, uint16_t key,
                                       std::string_view fn, uint16_t pass = 0)
{
    store::FuncKeyRecord k{};
    set_key(k.key, store::type_func_key, owner, seq);
    k.key_code = key;
    k.pass_key = pass;
    put(k.function, fn);
    return k;
}

inline store::FormRecord form_record(std::string_view name)
{
    store::FormRecord f{};
    set_key(f.key, store::type_form, name);
    f.input_attr = 0x70;
    f.disable_attr = 0x17;
    return f;
}

inline store::FieldRecord field_record(std::string_view owner, uint32_t seq, int row, int col,
                                       std::string_view buffer, std::string_view picture)
{
    store::FieldRecord d{};
    set_key(d.key, store::type_field, owner, seq);
    d.row = row;
    d.col = col;
    put(d.buffer, buffer);
    put(d.picture, picture);
    return d;
}

// The type given here is the menu's own, kept in menu_type; the record's kind in the key is
// type_menu in any case.
inline store::MenuRecord menu_record(std::string_view name, int type = 0)
{
    store::MenuRecord m{};
    set_key(m.key, store::type_menu, name);
    m.bar_attr = 0x70;
    m.select_attr = 0x1E;
    m.dim_attr = 0x17;
    m.item_attr = 0x1F;
    m.text_attr = 0x1F;
    m.item_gap = 2;
    m.item_width = 10;
    m.menu_type = static_cast<int16_t>(type);
    return m;
}

inline store::MenuItemRecord item_record(std::string_view owner, uint32_t seq, int row, int col,
                                         std::string_view text, char select = ' ',
                                         std::string_view submenu = "")
{
    store::MenuItemRecord i{};
    set_key(i.key, store::type_menu_item, owner, seq);
    i.row = row;
    i.col = col;
    i.select_char = select;
    // The submenu name is padded with blanks like a key's owner, so no submenu means 32 blanks,
    // whereas the item text below is filled up with zeros.
    std::memset(i.submenu, ' ', 32);
    std::memcpy(i.submenu, submenu.data(), std::min<std::size_t>(submenu.size(), 32));
    put(i.string, text);
    return i;
}

template <class Record>
void append(store::RecordList<Record>& list, const Record& record)
{
    list.append(std::make_unique<Record>(record));
}

// What a writer put on a std::FILE*.
template <class Write>
std::string capture(Write write)
{
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&data, &size);
    write(out);
    // The stream must be closed before data and size are read, as open_memstream only settles them
    // on a flush or close. The buffer then belongs to this function and is released with free.
    std::fclose(out);
    std::string text(data, size);
    std::free(data);
    return text;
}

// 7 March 2026, 9:05.
inline std::tm fixed_time()
{
    // A tm counts years from 1900 and months from 0, so 126 is 2026 and 2 is March. The weekday
    // and the day of the year stay zero.
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 9;
    t.tm_min = 5;
    return t;
}

// An empty object database of the designer's layout in its own directory,
// removed with everything in it afterwards.
class Database {
public:
    explicit Database(const std::string& tag)
    {
        db::db_init();  // answers "already initialised" after the first time
        // The process id keeps test programs running side by side apart; within one process each
        // live database needs its own tag, since the directory is emptied first.
        dir_ = std::filesystem::temp_directory_path() /
               ("kvcodegen_" + tag + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        const db::IndexDefinition definitions[] = {db::object_index_definition(index_, "T.III")};
        file_ = db::db_create_set(dir_.string(), "T.DDD", -1, definitions);
    }
    ~Database()
    {
        // The database is closed before its files are deleted; file_ is negative when it could not
        // be made.
        if (file_ >= 0)
            db::db_close(file_);
        std::filesystem::remove_all(dir_);
    }
    // A copy would close the same database and delete the same directory a second time.
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Stores the record's bytes just as they lie in memory, so Record must be a plain struct. A
    // negative answer is a failure, which add_all relies on.
    template <class Record>
    int16_t add(const Record& record)
    {
        return db::db_add(file_, std::as_bytes(std::span(&record, 1)));
    }

    int file() const { return file_; }
    int index() const { return index_; }
    const std::filesystem::path& dir() const { return dir_; }

    // Adds every record of a list; false at the first that fails.
    template <class Record>
    bool add_all(const store::RecordList<Record>& list)
    {
        // Records added before the failing one stay in the database; an empty list gives true.
        for (const auto& r : list)
            if (add(*r) < 0)
                return false;
        return true;
    }

private:
    std::filesystem::path dir_;
    int16_t index_ = -1;
    int file_ = -1;
};

}  // namespace fixtures
