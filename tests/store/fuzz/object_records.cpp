// object_records.cpp - the object-record harness.
#include "object_records.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <span>
#include <string_view>

#include "codegen/header_file.h"
#include "codegen/source_command.h"
#include "designers/field_order.h"
#include "designers/preview.h"
#include "designers/undo.h"
#include "headless.h"
#include "kvkit.h"
#include "shell/main_loop.h"
#include "shell/startup.h"
#include "store/current.h"
#include "store/db/db.h"
#include "store/object_store.h"
#include "store/project_list.h"
#include "store/project_model.h"
#include "krvnkeys.def"

namespace objfuzz {

namespace {

// The size is that of the whole struct, key included, because records_of allocates the full record
// and fills the key and the rest separately.
struct Kind {
    std::int16_t type;
    std::size_t size;
};
// The kind byte modulo 9 indexes this table, so byte 10 gives entry 1, a form. Reordering or
// adding entries changes what saved inputs mean and breaks the match with the test's Kind enum.
constexpr std::array<Kind, 9> kinds = {{
    {store::type_window, sizeof(store::WindowRecord)},
    {store::type_form, sizeof(store::FormRecord)},
    {store::type_menu, sizeof(store::MenuRecord)},
    {store::type_string, sizeof(store::StringRecord)},
    {store::type_func_key, sizeof(store::FuncKeyRecord)},
    {store::type_field, sizeof(store::FieldRecord)},
    {store::type_menu_item, sizeof(store::MenuItemRecord)},
    {store::type_form_window, sizeof(store::WindowRecord)},
    {store::type_menu_window, sizeof(store::WindowRecord)},
}};
// Few names, so that records meet their owners and submenus their menus.
constexpr std::array<const char*, 4> owners = {"MAIN", "SUB", "EDIT", "BAR"};
constexpr std::size_t key_size = sizeof(store::RecordKey);

// The records of an input as the database will hold them.
std::vector<std::vector<std::byte>> records_of(const std::uint8_t* bytes, std::size_t size)
{
    std::vector<std::vector<std::byte>> records;
    std::size_t at = 0;
    // Both copies below are capped at size - at, so at never passes size and the unsigned
    // subtraction cannot wrap. One to three bytes left at the end are dropped.
    while (size - at >= 4) {
        const Kind kind = kinds[bytes[at] % kinds.size()];
        const std::uint8_t owner = bytes[at + 1];
        store::RecordKey key{};
        key.type = kind.type;
        // Bytes 0x34 0x12 give 0x1234; the input can reach sequence 65535 at most.
        key.sequence = static_cast<std::uint32_t>(bytes[at + 2] | bytes[at + 3] << 8);
        at += 4;
        if (owner & 0x80) {
            // If the input ends inside the owner, the remaining bytes stay zero from key{}.
            const std::size_t n = std::min(sizeof key.owner, size - at);
            std::memcpy(key.owner, bytes + at, n);
            at += n;
        } else {
            store::pad_name(key.owner, owners[owner & 3]);
        }
        std::vector<std::byte> record(kind.size);
        std::memcpy(record.data(), &key, key_size);
        // A string record of 256 bytes with a 39-byte key takes up to 217 input bytes. The next
        // record starts right after them, so only the last record can come up short.
        const std::size_t n = std::min(kind.size - key_size, size - at);
        std::memcpy(record.data() + key_size, bytes + at, n);
        at += n;
        records.push_back(std::move(record));
    }
    return records;
}

void clear_directory(const std::string& directory)
{
    // With the error code, a directory that cannot be opened gives an empty loop instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error))
        std::filesystem::remove_all(entry.path(), error);
}

// Chooses entry `index` of a stored list in the object chooser.
void choose(store::RecordList<store::RecordKey>& stored, std::size_t index, int action)
{
    store::current().object_action = action;
    // The keys are queued before the chooser runs, since nothing feeds it meanwhile. Index 2
    // becomes Down, Down, Enter; what the chooser leaves unread is flushed so that it cannot reach
    // the next step.
    for (std::size_t i = 0; i < index; ++i)
        kit::headless::push_key(0x5000);  // Down
    kit::headless::push_key(KEY_ENTER);
    store::choose_object(stored);
    KeyFlush();
}

// Makes each open object the current one in turn, as the hit test would.
template <class Visit>
void for_each_open_object(Visit visit)
{
    store::Current& c = store::current();
    // Kind 0 is a window, 1 a menu, 2 a form. The menu and form pointers are set by their own
    // loops and not cleared here, so current_kind tells which of them applies.
    auto select = [&](int kind, store::WindowObject* window) {
        c.current_kind = c.selection_kind = kind;
        c.window = window;
        c.window_record = window ? window->record.get() : nullptr;
    };
    for (auto& w : c.open_windows) {
        select(0, w.get());
        visit();
    }
    for (auto& m : c.open_menus) {
        select(1, m->window.get());
        c.menu = m.get();
        c.menu_record = m->record.get();
        visit();
    }
    for (auto& f : c.open_forms) {
        select(2, f->window.get());
        c.form = f.get();
        c.form_record = f->record.get();
        visit();
    }
}

// Tries every open object out (F7) with a few keys typed.
void preview_all()
{
    for_each_open_object([] {
        kit::headless::push_keys({0x1E61, 0x0F09, 0x1C0D, 0x5000, 0x3B00, 0x011B, 0x011B});
        designers::preview_command();
        KeyFlush();
    });
}

// Drags at a spread of cells through the main loop, as the mouse does
// (windows by their title rows and corners, texts, fields and items), then
// takes every step back and does it again.
void drag_and_undo()
{
    shell::LoopCursor cursor{.row = 12, .col = 40};
    for (int row = 0; row < VidRows(); row += 4) {
        for (int col = 0; col < VidCols(); col += 9) {
            kit::headless::push_mouse(MS_PRESS, row, col, MS_LEFT);
            // Each drag goes one row down and three columns right. On a 25 by 80 screen that makes
            // 7 x 9 = 63 drags, and those from row 24 end at row 25, past the bottom.
            kit::headless::push_mouse(MS_DRAG, row + 1, col + 3, MS_LEFT);
            kit::headless::push_mouse(MS_RELEASE, row + 1, col + 3, MS_LEFT);
            // The limit of four turns ends the loop even if a turn takes no event from the queue;
            // the flush then drops the rest.
            for (int turns = 0; kit::headless::keys_queued() > 0 && turns < 4; ++turns)
                shell::main_loop_turn(cursor);
            KeyFlush();
        }
    }
    // Forty is a fixed count, not the number of steps recorded, so with a shorter history both
    // commands also run with nothing left to do.
    for (int step = 0; step < 40; ++step)
        designers::undo_command();
    for (int step = 0; step < 40; ++step)
        designers::redo_command();
    KeyFlush();
}

void write_sources(std::FILE* sink)
{
    store::Current& c = store::current();
    codegen::SourceFrame frame{.path = "fuzz.c", .function = "Fuzz"};
    for_each_open_object([&] { codegen::write_current_source(sink, frame, c); });
    // A zero time instead of the clock keeps the header the same for the same input.
    const std::tm when{};
    codegen::write_header(sink, c.database, c.index, when, 1, store::trimmed(
        c.open_project.directory, sizeof c.open_project.directory));
}

void reorder_fields()
{
    store::Current& c = store::current();
    for (auto& f : c.open_forms) {
        // With fewer than two fields there is no order to change.
        if (f->fields.size() < 2)
            continue;
        c.form = f.get();
        kit::headless::push_keys({KEY_ENTER, 0x5000, KEY_ENTER, 0x4800, KEY_ESC});
        designers::custom_order_command();
        KeyFlush();
    }
}

void save_all()
{
    for_each_open_object([] {
        store::Current& c = store::current();
        // Marking the parts as changed makes the save write objects that the earlier steps left
        // untouched.
        if (c.window)
            c.window->changed = 0x00DF;  // every part, as after a whole edit
        store::save_current_object();
    });
}

}  // namespace

// The inverse of records_of for one record. The body is neither padded nor cut, and with bit 7 set
// in owner it must begin with the raw owner bytes.
std::vector<std::uint8_t> record_input(int kind, int owner, std::uint16_t sequence,
                                       const std::vector<std::uint8_t>& body)
{
    std::vector<std::uint8_t> out;
    out.reserve(4 + body.size());
    for (const int byte : {kind, owner, sequence & 0xFF, sequence >> 8})
        out.push_back(static_cast<std::uint8_t>(byte));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

void exercise(const std::uint8_t* bytes, std::size_t size, const std::string& directory)
{
    // Files and global state from the previous input go first, so that each run depends on its own
    // bytes alone.
    clear_directory(directory);
    store::current() = store::Current{};
    shell::connect_commands();
    store::Current& c = store::current();
    store::ProjectRecord project = store::default_project_record();
    store::set_padded(project.directory, sizeof project.directory, directory, directory.size());
    store::set_padded(project.database, sizeof project.database, "FZ", 2);
    c.open_project = project;
    c.current_project = 0;
    if (store::open_object_database(project) < 0)
        return;
    // A record that cannot be added does not stop the run. The lists are built only afterwards,
    // because the chooser picks from them.
    for (const auto& record : records_of(bytes, size))
        db::db_add(c.database, record);
    store::build_stored_lists();

    // Open every stored object: loaded, drawn and hit-tested.
    for (auto* stored : {&c.stored_windows, &c.stored_forms, &c.stored_menus})
        for (std::size_t i = 0; i < stored->size(); ++i)
            choose(*stored, i, 0);
    for (int row = 0; row < VidRows(); row += 2) {
        for (int col = 0; col < VidCols(); col += 3) {
            CurSet(row, col);
            shell::hit_test();
        }
    }

    preview_all();
    drag_and_undo();

    // The generators do all their formatting, but the text is thrown away.
    std::FILE* sink = std::fopen("/dev/null", "w");
    if (sink) {
        write_sources(sink);
        std::fclose(sink);
    }
    reorder_fields();
    save_all();

    // Copy every stored object (the loaded ones from memory, as the copy
    // command does), then delete the first stored window and pack.
    int copies = 0;
    for (auto* stored : {&c.stored_windows, &c.stored_forms, &c.stored_menus}) {
        // The count is taken before copying because copies join the stored list; testing the live
        // size would go on to copy the copies.
        const std::size_t n = stored->size();
        for (std::size_t i = 0; i < n; ++i) {
            // The key is held by value, as the list it comes from changes during the copy.
            const store::RecordKey key = **stored->at(i);
            const std::string name = "COPY" + std::to_string(copies++);
            switch (key.type) {
            case store::type_window: store::copy_window(key, name); break;
            case store::type_form: store::copy_form(key, name); break;
            case store::type_menu: store::copy_menu(key, name); break;
            default: break;
            }
        }
    }
    store::release_open_project();
    // A failing Wclose also ends the loop, so a window that will not close cannot hang the run.
    while (Wactive() >= 0 && Wclose() == 0) {
    }
    // Opening the database again reads back what the saves and copies wrote, and the delete runs
    // on freshly built lists.
    if (store::open_object_database(project) >= 0) {
        store::build_stored_lists();
        if (!c.stored_windows.empty())
            choose(c.stored_windows, 0, 1);  // delete, then pack
        store::release_open_project();
    }
    c.current_project = -1;
}

}  // namespace objfuzz
