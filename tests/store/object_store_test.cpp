// Object persistence against a real object database in a temporary
// directory: what saving writes and leaves alone, the synchronising of
// sub-record lists, copies, forms and menus, and the object chooser's open,
// delete and copy on the kit's headless backend.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <span>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "designers/window_designer.h"
#include "dialogs/dialog_tables.h"
#include "headless.h"
#include "kvkit.h"
#include "runtime/ui_tables.h"
#include "shell/menu_tables.h"
#include "shell/startup.h"
#include "store/current.h"
#include "store/db/db.h"
#include "store/object_store.h"
#include "store/project_list.h"
#include "store/project_model.h"
#include "store_records.h"

namespace fs = std::filesystem;
namespace hl = kit::headless;

namespace {

using store_test::key_of;
using store_test::new_window;
using store_test::sub_record;

// The codes are a scan code in the high byte and a character in the low byte: Enter carries the
// carriage return 0D, while Down has no character and ends in 00. Plain letters such as 'x' are
// queued without a scan code.
constexpr int key_enter = 0x1C0D, key_down = 0x5000;

// The owner field has a fixed width and is padded, so the padding must be cut before it can be
// compared with a plain name.
std::string owner_text(const store::RecordKey& key)
{
    return store::trimmed(key.owner, sizeof key.owner);
}

// Puts the whole string list into one value, so a single comparison checks order, sequence
// numbers, texts and length. Strings 1 "ONE" and 2 "two" give "1:ONE,2:two,".
std::string texts_of(const store::WindowObject& w)
{
    std::string all;
    for (const auto& s : w.strings)
        all += std::to_string(s->key.sequence) + ":" + s->text + ",";
    return all;
}

// Gives each test a new database DEMO in its own directory, a headless screen and a queue of keys.
// A test fills keys, calls a chooser or command, and then looks at the screens kept on the way, at
// store::current() and at the records in the database.
class ObjectStore : public ::testing::Test {
protected:
    static void SetUpTestSuite() { db::db_init(); }
    void SetUp() override
    {
        hl::start();
        shell::register_designer_tables();
        // current() and the designer hooks are global and outlive a test, so both are put back to
        // their defaults before anything is opened. Otherwise open windows or hooks of the
        // previous test would take part in this one.
        store::current() = store::Current{};
        store::designer_hooks() = store::DesignerHooks{};
        // The process number keeps test programs running at the same time apart. What an earlier
        // run may have left under the same name is removed before the directory is made.
        dir = fs::temp_directory_path() / ("kvobj_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        store::ProjectRecord project = store::default_project_record();
        store::set_padded(project.directory, sizeof project.directory, dir.string(), 60);
        store::set_padded(project.database, sizeof project.database, "DEMO", 8);
        // A negative answer means the database is not open. Failing here with ASSERT keeps
        // GoogleTest from running the test body, though TearDown still runs.
        ASSERT_GE(store::open_object_database(project), 0);
        // Called when the kit waits for input. The screen is kept before the key is pushed, so
        // each dump shows what that key answers. One key goes in per call, so an empty queue after
        // a command shows that it waited at least once for each key.
        hl::on_idle([this] {
            screens.push_back(hl::dump());
            if (!keys.empty()) {
                hl::push_key(keys.front());
                keys.pop_front();
            }
        });
    }
    void TearDown() override
    {
        // The idle handler holds a pointer to this fixture, so it is taken out first; a later wait
        // would otherwise call into a destroyed object.
        hl::on_idle({});
        store::designer_hooks() = store::DesignerHooks{};
        // The project is let go while its directory still exists and the kit still runs; both are
        // taken away only afterwards.
        store::release_open_project();
        hl::stop();
        fs::remove_all(dir);
    }

    // Live records of (type, name, *) in key order, as "sequence:text".
    static int stored_count(int16_t type, const char* name)
    {
        const store::Current& c = store::current();
        // Sequence numbers are unsigned, so 0 is the lowest key of this type and name. Searching
        // for the first key at or after it finds the run even when record 0 itself has been
        // deleted.
        const db::ObjectKey start = db::make_object_key(type, name, 0);
        alignas(8) std::byte buffer[512];
        int count = 0;
        // Walks the index in key order from the start key; a nonzero answer from either call ends
        // the walk.
        for (int16_t rc = db::rec_find_ge(c.database, c.index, db::key_bytes(start), buffer); rc == 0;
             rc = db::rec_next(c.database, c.index, buffer)) {
            store::RecordKey key;
            // The key stands at the start of each record type. It is copied out rather than read
            // through a cast pointer, which keeps the access free of aliasing trouble.
            std::memcpy(&key, buffer, sizeof key);
            // The records of one type and name lie next to each other in the index, so the first
            // one that differs in either ends the count.
            if (key.type != type || owner_text(key) != name)
                break;
            ++count;
        }
        return count;
    }
    // These counts cover the whole database, not one object. Tests compare them before and after a
    // save to tell a rewrite in place from a delete followed by an add.
    static db::FileInfo info()
    {
        db::FileInfo i;
        db::db_info(store::current().database, i);
        return i;
    }
    // Reads the stored state into a new object, separate from the one the test saved or edited.
    // The check is an EXPECT because GoogleTest's ASSERT macros can only return from a function
    // without a result.
    static std::unique_ptr<store::WindowObject> load_window(const char* name)
    {
        auto w = std::make_unique<store::WindowObject>();
        EXPECT_EQ(store::load_window_part(key_of(store::type_window, name), *w), 1);
        return w;
    }
    // Looks through the screens kept since the list was last cleared, so a box that has already
    // closed is still found. A test that wants to show that a text did not appear, or appeared
    // again, must clear screens first. Messages are looked up one line at a time.
    bool seen(std::string_view text) const
    {
        for (const std::string& s : screens)
            if (s.find(text) != std::string::npos)
                return true;
        return false;
    }
    // The file name follows from the database name set in SetUp. Deleting records alone need not
    // shorten this file, so a smaller size is taken as the sign of a pack.
    std::uintmax_t data_size() const { return fs::file_size(dir / "DEMO.DDD"); }

    fs::path dir;
    // Keys still to be typed, the front one next.
    std::deque<int> keys;
    // One dump for each wait for input, oldest first.
    std::vector<std::string> screens;
};

}  // namespace

// Strings whose flag is clear are not written, though the window record is.
TEST_F(ObjectStore, SavingWithoutTheStringFlagRewritesOnlyTheWindowRecord)
{
    auto w = new_window("MAIN", {"one", "two"});
    ASSERT_EQ(store::save_window_part(*w, store::type_window), 0);
    auto loaded = load_window("MAIN");
    // A window that needed no correction on loading starts with no changed flags, so what a later
    // save writes depends on the flags the test sets.
    EXPECT_EQ(loaded->changed, 0);
    // The unary plus passes a copy of the number; GoogleTest's macros would otherwise bind a
    // reference to the record's field.
    EXPECT_EQ(+loaded->record->string_count, 2);
    EXPECT_EQ(texts_of(*loaded), "0:one,1:two,");
    const db::FileInfo before = info();

    // This edit is made in memory without its flag. The title is changed as well, so the save has
    // something to write while the string must stay "one" in the database.
    std::strcpy(loaded->strings.at(0)->get()->text, "changed in memory");
    std::strcpy(loaded->record->title, " New ");
    // Assigned rather than or-ed in, so that changed_strings is certainly clear.
    loaded->changed = store::changed_window;
    ASSERT_EQ(store::save_window_part(*loaded, store::type_window), 0);

    auto again = load_window("MAIN");
    EXPECT_STREQ(again->record->title, " New ");
    EXPECT_EQ(texts_of(*again), "0:one,1:two,");
    const db::FileInfo after = info();
    // The same number of records with none deleted means that the window record was overwritten
    // where it was, not deleted and added again.
    EXPECT_EQ(after.record_count, before.record_count);
    EXPECT_EQ(after.deleted_count, 0);
}

// Strings 0, 1, 2 stored; 0 deleted, 1 retyped, 3 added in the designer.
TEST_F(ObjectStore, SynchronisingLeavesExactlyTheListAlsoAfterAPack)
{
    auto w = new_window("MAIN", {"zero", "one", "two"});
    ASSERT_EQ(store::save_window_part(*w, store::type_window), 0);
    auto edited = load_window("MAIN");
    // remove takes a list position, not a sequence number. Position 0 holds sequence 0 here;
    // afterwards it holds sequence 1, which the next line retypes.
    edited->strings.remove(0);
    std::strcpy(edited->strings.at(0)->get()->text, "ONE");
    // By sequence the list is now 1, 2, 3. Moving its last entry to the front makes it 3, 1, 2.
    edited->strings.append(sub_record<store::StringRecord>("MAIN", 3, "three"));
    // Out of order in the list: saving sorts by sequence number.
    edited->strings.insert(0, std::move(*edited->strings.take(2)));
    edited->changed = store::changed_strings;
    ASSERT_EQ(store::save_window_part(*edited, store::type_window), 0);

    // The count in the window record is brought in line with the list by the save: three strings
    // stored, one removed and one added leave 3.
    EXPECT_EQ(+edited->record->string_count, 3);
    EXPECT_EQ(stored_count(store::type_string, "MAIN"), 3);
    EXPECT_EQ(texts_of(*load_window("MAIN")), "1:ONE,2:two,3:three,");

    // Working space for the pack, which also reports how many deleted records it dropped.
    std::vector<std::byte> buffer(1024);
    int32_t removed = 0;
    ASSERT_EQ(db::db_pack(store::current().database, buffer, removed), 0);
    EXPECT_EQ(removed, 1);  // string 0; string 1 was rewritten in place
    // Read once more through the index, since packing changes the data file and each remaining
    // string must still be found under its key.
    EXPECT_EQ(texts_of(*load_window("MAIN")), "1:ONE,2:two,3:three,");
}

TEST_F(ObjectStore, AnUnchangedListSavedWithItsFlagKeepsEveryRecord)
{
    auto w = new_window("MAIN", {"a", "b", "c"});
    ASSERT_EQ(store::save_window_part(*w, store::type_window), 0);
    auto loaded = load_window("MAIN");
    const db::FileInfo before = info();
    // The flag claims a change although the list is as it was loaded, so the save goes through the
    // synchronising with nothing to add or remove. Deleting all strings and writing them anew
    // would show in the counts below.
    loaded->changed = store::changed_strings;
    ASSERT_EQ(store::save_window_part(*loaded, store::type_window), 0);
    EXPECT_EQ(info().record_count, before.record_count);
    EXPECT_EQ(info().deleted_count, 0);
    EXPECT_EQ(texts_of(*load_window("MAIN")), "0:a,1:b,2:c,");
}

TEST_F(ObjectStore, CopyingALoadedWindowTakesItsUnsavedStringsAndCounters)
{
    auto w = new_window("SRC", {"kept", "also"});
    ASSERT_EQ(store::save_window_part(*w, store::type_window), 0);
    auto loaded = load_window("SRC");
    // Drops "kept", sequence 0. With the string appended next, the list in memory is 1 "also" and
    // 2 "unsaved", while the database still holds 0 and 1.
    loaded->strings.remove(0);
    loaded->strings.append(sub_record<store::StringRecord>("SRC", 2, "unsaved"));
    // Set by hand to one past the highest sequence in the list, 2, because the test appends the
    // record directly.
    loaded->record->next_string = 3;
    loaded->changed = store::changed_strings;
    // From here on the window counts as loaded, which is what makes copy_window take the edited
    // object instead of the stored one. The list now owns it and loaded is empty.
    store::current().open_windows.append(std::move(loaded));

    ASSERT_EQ(store::copy_window(key_of(store::type_window, "SRC"), "DST"), 0);
    auto copy = load_window("DST");
    // The copied strings keep their sequence numbers 1 and 2; they are not numbered again from 0.
    EXPECT_EQ(texts_of(*copy), "1:also,2:unsaved,");
    EXPECT_EQ(owner_text(copy->record->key), "DST");
    // The owner is part of each string's own key, so renaming the window record alone would leave
    // the copied strings under SRC.
    for (const auto& s : copy->strings)
        EXPECT_EQ(owner_text(s->key), "DST");
    EXPECT_EQ(+copy->record->next_string, 3u);
    // The counter and the count are separate: the next number stays 3, while the count is the two
    // strings in the list.
    EXPECT_EQ(+copy->record->string_count, 2);
    // The source in the database is as it was saved.
    EXPECT_EQ(texts_of(*load_window("SRC")), "0:kept,1:also,");

    // A source that is not loaded is read from the database.
    ASSERT_EQ(store::copy_window(key_of(store::type_window, "DST"), "THIRD"), 0);
    EXPECT_EQ(texts_of(*load_window("THIRD")), "1:also,2:unsaved,");
}

// A form's window strings and fields live under the form's name, beside
// (1, name, 0) and (1000, name, 0); a copy takes all of them along.
TEST_F(ObjectStore, AFormIsStoredUnderItsNameAndLoadsBack)
{
    store::FormObject form;
    form.window = new_window("ENTRY", {"Name:", "Age:"});
    form.record = store::new_record<store::FormRecord>();
    store::pad_name(form.record->key.owner, "ENTRY");
    form.fields.append(sub_record<store::FieldRecord>("ENTRY", 0, "name"));
    form.fields.append(sub_record<store::FieldRecord>("ENTRY", 1, "age"));
    form.record->next_field = 2;
    // The flag for the field list is kept in the window's changed word. It is or-ed in so that the
    // flags new_window has set stay.
    form.window->changed |= store::changed_fields;
    ASSERT_EQ(store::save_form(form), 0);

    EXPECT_EQ(stored_count(store::type_form, "ENTRY"), 1);
    // A form's window has a key type of its own, so there is no type_window record under the
    // form's name. Its strings use the common string type and are tied to it by the owner name.
    EXPECT_EQ(stored_count(store::type_form_window, "ENTRY"), 1);
    EXPECT_EQ(stored_count(store::type_window, "ENTRY"), 0);
    EXPECT_EQ(stored_count(store::type_string, "ENTRY"), 2);
    EXPECT_EQ(stored_count(store::type_field, "ENTRY"), 2);

    ASSERT_EQ(store::copy_form(key_of(store::type_form, "ENTRY"), "PERSON"), 0);
    // The original and the copy must meet the same checks; only the owner name in the keys
    // differs.
    for (const char* name : {"ENTRY", "PERSON"}) {
        SCOPED_TRACE(name);
        store::FormObject back;
        ASSERT_EQ(store::load_form(key_of(store::type_form, name), back), 1);
        EXPECT_EQ(+back.window->record->key.type, store::type_form_window);
        EXPECT_EQ(texts_of(*back.window), "0:Name:,1:Age:,");
        ASSERT_EQ(back.fields.size(), 2u);
        EXPECT_STREQ(back.fields.at(1)->get()->name, "age");
        EXPECT_EQ(owner_text(back.fields.at(1)->get()->key), name);
        EXPECT_EQ(+back.record->field_count, 2);
        EXPECT_EQ(+back.record->next_field, 2u);
    }
}

// A form or menu loaded in the designer is copied as it is there: its
// unsaved field or item goes along, under the new name.
TEST_F(ObjectStore, ALoadedFormOrMenuIsCopiedWithItsUnsavedParts)
{
    auto form = std::make_unique<store::FormObject>();
    form->window = new_window("SHEET", {"Title"});
    form->record = store::new_record<store::FormRecord>();
    store::pad_name(form->record->key.owner, "SHEET");
    form->fields.append(sub_record<store::FieldRecord>("SHEET", 0, "first"));
    form->window->changed |= store::changed_fields;
    ASSERT_EQ(store::save_form(*form), 0);
    // Added after the save, so this field exists only in memory. A copy taken from the database
    // would have one field instead of two.
    form->fields.append(sub_record<store::FieldRecord>("SHEET", 1, "unsaved"));
    store::current().open_forms.append(std::move(form));

    // This menu is never saved, so no record of TOP is in the database and the copy can only come
    // from the object in open_menus.
    auto menu = std::make_unique<store::MenuObject>();
    menu->window = new_window("TOP", {});
    menu->record = store::new_record<store::MenuRecord>();
    store::pad_name(menu->record->key.owner, "TOP");
    menu->items.append(sub_record<store::MenuItemRecord>("TOP", 0, "unsaved"));
    store::current().open_menus.append(std::move(menu));

    ASSERT_EQ(store::copy_form(key_of(store::type_form, "SHEET"), "SHEET2"), 0);
    store::FormObject copy;
    ASSERT_EQ(store::load_form(key_of(store::type_form, "SHEET2"), copy), 1);
    ASSERT_EQ(copy.fields.size(), 2u);
    EXPECT_STREQ(copy.fields.at(1)->get()->name, "unsaved");
    EXPECT_EQ(owner_text(copy.fields.at(1)->get()->key), "SHEET2");
    // The form's window goes along under the new name, not just the fields.
    EXPECT_EQ(texts_of(*copy.window), "0:Title,");

    ASSERT_EQ(store::copy_menu(key_of(store::type_menu, "TOP"), "TOP2"), 0);
    store::MenuObject menu_copy;
    ASSERT_EQ(store::load_menu(key_of(store::type_menu, "TOP2"), menu_copy), 1);
    ASSERT_EQ(menu_copy.items.size(), 1u);
    EXPECT_STREQ(menu_copy.items.at(0)->get()->string, "unsaved");
}

TEST_F(ObjectStore, MenusLoadBackAndAMissingOneAnswersZero)
{
    store::MenuObject menu;
    menu.window = new_window("BAR", {});
    menu.record = store::new_record<store::MenuRecord>();
    store::pad_name(menu.record->key.owner, "BAR");
    menu.items.append(sub_record<store::MenuItemRecord>("BAR", 0, "File"));
    menu.items.append(sub_record<store::MenuItemRecord>("BAR", 1, "Edit"));
    menu.window->changed |= store::changed_items;
    ASSERT_EQ(store::save_menu(menu), 0);

    store::MenuObject back;
    ASSERT_EQ(store::load_menu(key_of(store::type_menu, "BAR"), back), 1);
    ASSERT_EQ(back.items.size(), 2u);
    EXPECT_STREQ(back.items.at(1)->get()->string, "Edit");
    // The window of a menu is stored under its own type too, apart from plain windows and form
    // windows.
    EXPECT_EQ(+back.window->record->key.type, store::type_menu_window);

    // A copy of a menu whose window has no strings or keys still stores
    // that window's record.
    ASSERT_EQ(store::copy_menu(key_of(store::type_menu, "BAR"), "BAR2"), 0);
    EXPECT_EQ(stored_count(store::type_menu_window, "BAR2"), 1);
    EXPECT_EQ(stored_count(store::type_menu_item, "BAR2"), 2);

    store::MenuObject missing;
    // A menu that is not found answers 0, against 1 for one that was loaded, and leaves both
    // pointers of the object empty.
    EXPECT_EQ(store::load_menu(key_of(store::type_menu, "NONE"), missing), 0);
    EXPECT_FALSE(missing.record);
    EXPECT_FALSE(missing.window);
    // A window of that name is not a menu.
    auto w = new_window("LONE", {});
    // LONE is stored as type_window, while load_menu searches for a type_menu key, so having the
    // same name is not enough.
    ASSERT_EQ(store::save_window_part(*w, store::type_window), 0);
    EXPECT_EQ(store::load_menu(key_of(store::type_menu, "LONE"), missing), 0);
}

TEST_F(ObjectStore, ATitlePositionOutsideOneToThreeLoadsAsLeftAndChanged)
{
    // The values 0 and 4 lie just outside the range and become 1, marked as a window change so
    // that the correction is written by the next save. The values 1 and 3 are the ends of the
    // range and stay unmarked.
    const struct {
        int16_t stored, loaded;
        uint16_t changed;
    } cases[] = {
        {.stored = 0, .loaded = 1, .changed = store::changed_window},
        {.stored = 4, .loaded = 1, .changed = store::changed_window},
        {.stored = 1, .loaded = 1, .changed = 0},
        {.stored = 3, .loaded = 3, .changed = 0},
    };
    int n = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.stored);
        // The rows share one database, so each gets a name of its own, W0 to W3.
        const std::string name = "W" + std::to_string(n++);
        auto w = new_window(name.c_str(), {});
        w->record->title_pos = row.stored;
        ASSERT_EQ(store::save_window_part(*w, store::type_window), 0);
        auto back = load_window(name.c_str());
        EXPECT_EQ(+back->record->title_pos, row.loaded);
        EXPECT_EQ(back->changed, row.changed);
    }
}

// The chooser's delete: every record goes, the database is packed and the
// key block dropped.
TEST_F(ObjectStore, DeletingAnObjectPacksTheDatabase)
{
    store::FormObject form;
    form.window = new_window("ENTRY", {"Name:"});
    form.record = store::new_record<store::FormRecord>();
    store::pad_name(form.record->key.owner, "ENTRY");
    form.fields.append(sub_record<store::FieldRecord>("ENTRY", 0, "name"));
    form.window->changed |= store::changed_fields;
    ASSERT_EQ(store::save_form(form), 0);
    // A second object whose string has the same record type as those being deleted. It shows that
    // the delete goes by owner name and not by type alone.
    auto w = new_window("OTHER", {"stays"});
    ASSERT_EQ(store::save_window_part(*w, store::type_window), 0);
    // Objects are counted, not records: the form ENTRY and the window OTHER make 2. The chooser
    // offers its entries from the lists built here.
    ASSERT_EQ(store::build_stored_lists(), 2);
    const auto size_before = data_size();

    // The action decides what the choosers do with the entry picked: 0 opens it, 1 deletes it and
    // 2 copies it.
    store::current().object_action = 1;
    keys = {key_enter};
    store::choose_form_object();
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(store::current().stored_forms.empty());
    // A shorter file with no deleted records left shows that the records were packed away, not
    // merely marked.
    EXPECT_LT(data_size(), size_before);
    EXPECT_EQ(info().deleted_count, 0);
    EXPECT_EQ(info().record_count, 2);  // OTHER and its string
    // Each record type the form was saved with is checked, since a sub-record left behind would
    // turn up under the next object named ENTRY.
    for (int16_t type : {store::type_form, store::type_form_window, store::type_string, store::type_field})
        EXPECT_EQ(stored_count(type, "ENTRY"), 0) << type;
    EXPECT_EQ(texts_of(*load_window("OTHER")), "0:stays,");
}

TEST_F(ObjectStore, OpeningAnOpenWindowIsRefusedAndOpeningAnotherShowsIt)
{
    for (const char* name : {"FIRST", "SECOND"}) {
        auto w = new_window(name, {"text"});
        ASSERT_EQ(store::save_window_part(*w, store::type_window), 0);
    }
    ASSERT_EQ(store::build_stored_lists(), 2);
    // Static, so the hooks below can count without capturing anything, and set to zero apart from
    // the declaration so that a repeated run starts afresh.
    static int redisplays, hit_tests;
    redisplays = hit_tests = 0;
    // Stands in for the real drawing: it counts the call and writes a handle into the record, 1
    // for the first window shown.
    store::designer_hooks().redisplay_window = [](store::WindowObject& w) {
        ++redisplays;
        w.record->handle = static_cast<int16_t>(redisplays);
    };
    store::designer_hooks().hit_test = [] { return ++hit_tests; };
    store::current().object_action = 0;

    // The chooser starts on FIRST; Down moves to SECOND and Enter takes it.
    keys = {key_down, key_enter};
    store::choose_window_object();
    ASSERT_EQ(store::current().open_windows.size(), 1u);
    EXPECT_EQ(owner_text(store::current().open_windows.at(0)->get()->record->key), "SECOND");
    EXPECT_EQ(store::current().open_windows.at(0)->get()->strings.size(), 1u);
    EXPECT_EQ(redisplays, 1);
    EXPECT_EQ(hit_tests, 1);

    // The same entry again. The added 'x' closes the message box, and the queue could not run
    // empty if no box had waited for it.
    keys = {key_down, key_enter, 'x'};
    store::choose_window_object();
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(seen("That window is already open.  You"));
    EXPECT_TRUE(seen("can only open a window once."));
    EXPECT_EQ(store::current().open_windows.size(), 1u);
    EXPECT_EQ(redisplays, 1);

    // Nor can it be deleted while it is open.
    store::current().object_action = 1;
    // Without this the box of the refused opening would still be among the screens searched.
    screens.clear();
    keys = {key_down, key_enter, 'x'};
    store::choose_window_object();
    EXPECT_TRUE(seen("can not delete an open window."));
    EXPECT_EQ(store::current().stored_windows.size(), 2u);
    EXPECT_EQ(stored_count(store::type_window, "SECOND"), 1);
}

// A stored window the screen cannot show (corners off the screen, a frame
// no window has: a damaged or hand-made record) is not opened, and the
// message box says why; opening a window that fits still shows it.
TEST_F(ObjectStore, AStoredWindowThatCannotBeShownIsRefusedWithTheReason)
{
    // A null why marks the row that must open; otherwise it is the part of the message that names
    // the reason.
    struct Case {
        const char* name;
        int16_t top, box;
        const char* why;
    };
    // Each bad row has one thing wrong: AWAY has only its top off the screen, BOXED only its
    // frame. The names are in alphabetical order, so the rows match the order of the chooser's
    // list.
    const Case cases[] = {{"AWAY", -32768, BOX_DBL, "(top -32768, left 10, bottom 15, right 60)"},
                          {"BOXED", 5, 9, "its border, centring or colours are not ones"},
                          {"FITS", 5, BOX_DBL, nullptr}};
    for (const Case& c : cases) {
        auto w = new_window(c.name, {"text"});
        store::WindowRecord& r = *w->record;
        r.top = c.top;
        r.left = 10;
        r.bottom = 15;
        r.right = 60;
        r.box_type = c.box;
        r.window_attr = r.border_attr = r.title_attr = 0x1E;
        r.shadow_attr = -1;
        // Saving does not judge the corners or the frame, so the bad values reach the database and
        // the refusal has to come at opening.
        ASSERT_EQ(store::save_window_part(*w, store::type_window), 0);
    }
    ASSERT_EQ(store::build_stored_lists(), 3);
    // The designer's real drawing is used here, because the check for a window that cannot be
    // shown is reached through it.
    store::designer_hooks().redisplay_window = designers::window_redisplay;
    store::current().object_action = 0;
    const int windows_before = Wactive();

    int downs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screens.clear();
        // The row number is the number of Down presses: none for AWAY, one for BOXED, two for
        // FITS.
        keys.assign(static_cast<std::size_t>(downs++), key_down);
        keys.push_back(key_enter);
        keys.push_back('x');
        store::choose_window_object();
        if (c.why) {
            EXPECT_TRUE(seen("The window " + std::string(c.name) + " cannot be shown:"));
            EXPECT_TRUE(seen(c.why));
            EXPECT_TRUE(seen("It was not opened."));
            EXPECT_TRUE(store::current().open_windows.empty());
            EXPECT_EQ(Wactive(), windows_before) << "a window was left on the screen";
            EXPECT_TRUE(keys.empty()) << "no message box took the key";
        } else {
            ASSERT_EQ(store::current().open_windows.size(), 1u);
            // A handle of 0 or more means that the window is on the screen.
            EXPECT_GE(int{store::current().open_windows.at(0)->get()->record->handle}, 0);
            EXPECT_FALSE(seen("cannot be shown"));
        }
        // FITS opens without a message box, so its 'x' can be left over. It is dropped here so
        // that no later wait takes it.
        keys.clear();
    }
}


// A form's or a menu's window off the screen is refused the same way: the
// object is not opened and its fields or items are not drawn.
TEST_F(ObjectStore, AFormOrMenuWhoseWindowCannotBeShownIsRefusedWithTheReason)
{
    // Centring across the screen can change left and right but not the rows, so a window from row
    // 30 to row 35 stays off the screen.
    const auto place_away = [](store::WindowObject& w) {
        store::WindowRecord& r = *w.record;
        r.centre = CNT_HOR;
        r.top = 30;
        r.left = 10;
        r.bottom = 35;
        r.right = 40;
        r.box_type = BOX_SNG;
        r.window_attr = r.border_attr = r.title_attr = 0x1E;
        r.shadow_attr = -1;
    };
    store::FormObject form;
    form.window = new_window("ENTRY", {"Name:"});
    place_away(*form.window);
    form.record = store::new_record<store::FormRecord>();
    store::pad_name(form.record->key.owner, "ENTRY");
    form.fields.append(sub_record<store::FieldRecord>("ENTRY", 0, "name"));
    form.window->changed |= store::changed_fields;
    ASSERT_EQ(store::save_form(form), 0);
    store::MenuObject menu;
    menu.window = new_window("BAR", {});
    place_away(*menu.window);
    menu.record = store::new_record<store::MenuRecord>();
    store::pad_name(menu.record->key.owner, "BAR");
    menu.items.append(sub_record<store::MenuItemRecord>("BAR", 0, "File"));
    menu.window->changed |= store::changed_items;
    ASSERT_EQ(store::save_menu(menu), 0);
    ASSERT_EQ(store::build_stored_lists(), 2);

    // One counter serves all three hooks below, so a single check for 0 covers fields, items and
    // the hit test.
    static int drawn;
    drawn = 0;
    store::designer_hooks().redisplay_window = designers::window_redisplay;
    store::designer_hooks().draw_fields = [](store::FormObject&) { ++drawn; };
    store::designer_hooks().draw_items = [](store::MenuObject&) { ++drawn; };
    store::designer_hooks().hit_test = [] { return ++drawn; };
    store::current().object_action = 0;

    keys = {key_enter, 'x'};
    store::choose_form_object();
    EXPECT_TRUE(seen("The form ENTRY cannot be shown:"));
    // The message gives the corners as stored, together with the centring, since centring affects
    // where the window would go.
    EXPECT_TRUE(seen("(top 30, left 10, bottom 35, right 40), centred,"));
    EXPECT_TRUE(store::current().open_forms.empty());

    screens.clear();
    keys = {key_enter, 'x'};
    store::choose_menu_object();
    EXPECT_TRUE(seen("The menu BAR cannot be shown:"));
    EXPECT_TRUE(store::current().open_menus.empty());

    EXPECT_TRUE(keys.empty()) << "no message box took the key";
    EXPECT_EQ(drawn, 0) << "a refused object was drawn";
    // Here -1 means that no window is active at all; the refused windows and the message boxes
    // have to be gone.
    EXPECT_EQ(Wactive(), -1) << "a window was left on the screen";
}
// The chooser's copy asks for the new name and appends its key block; the
// copy is stored, not opened.
TEST_F(ObjectStore, CopyAsksForANameAndAppendsTheNewKeyBlock)
{
    auto w = new_window("MAIN", {"text"});
    ASSERT_EQ(store::save_window_part(*w, store::type_window), 0);
    ASSERT_EQ(store::build_stored_lists(), 1);
    store::current().object_action = 2;
    // Enter picks MAIN, the letters fill in the name asked for and the last Enter accepts it.
    keys = {key_enter};
    for (char ch : std::string("COPY"))
        keys.push_back(ch);
    keys.push_back(key_enter);
    store::choose_window_object();
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(seen(" New Object Name "));
    // COPY would sort before MAIN, yet it is expected at position 1: the new key block goes at the
    // end of the list.
    ASSERT_EQ(store::current().stored_windows.size(), 2u);
    EXPECT_EQ(owner_text(**store::current().stored_windows.at(1)), "COPY");
    EXPECT_TRUE(store::current().open_windows.empty());
    EXPECT_EQ(texts_of(*load_window("COPY")), "0:text,");
}

TEST_F(ObjectStore, SaveCommandStoresANewWindowOnceAndCloseNeedsASelection)
{
    auto w = new_window("MAIN", {"text"});
    store::Current& c = store::current();
    // These two settings tell save_command what to save. The pointer is a plain one and w keeps
    // the ownership, so the window never enters open_windows.
    c.current_kind = 0;
    c.window = w.get();
    store::save_command();
    EXPECT_EQ(w->changed, 0);
    ASSERT_EQ(c.stored_windows.size(), 1u);
    EXPECT_EQ(owner_text(**c.stored_windows.at(0)), "MAIN");

    // Saved again after a change: rewritten, no second key block or record.
    w->record->top = 7;
    // The first save cleared the flags, so the change has to be marked again or there would be
    // nothing to write.
    w->changed = store::changed_window;
    store::save_command();
    EXPECT_EQ(c.stored_windows.size(), 1u);
    EXPECT_EQ(stored_count(store::type_window, "MAIN"), 1);
    EXPECT_EQ(+load_window("MAIN")->record->top, 7);

    static int closes;
    closes = 0;
    store::designer_hooks().close_window = [] { ++closes; };
    // With -1 nothing is selected: the command shows its message, which 'x' closes, and does not
    // call the hook. With a selection of 3 it calls the hook once.
    c.selection_kind = -1;
    keys = {'x'};
    store::close_command();
    EXPECT_TRUE(seen("No object is selected.  You"));
    EXPECT_EQ(closes, 0);
    c.selection_kind = 3;
    store::close_command();
    EXPECT_EQ(closes, 1);
    // w is destroyed at the end of this body, before TearDown releases the project, so the global
    // pointer must be cleared while the window still exists.
    c.window = nullptr;
}

namespace {

// A record whose every text field is filled to its last byte, as a damaged
// or foreign database may hold it.
template <class Record, class... Texts>
Record full_record(int16_t type, const char* name, uint32_t sequence, Texts Record::*... texts)
{
    // The record starts as all zeros. Each text member passed in is then filled over its whole
    // size, which leaves no NUL in it; members that are not passed stay empty.
    Record r{};
    r.key.type = type;
    store::pad_name(r.key.owner, name);
    r.key.sequence = sequence;
    (std::memset(r.*texts, 'T', sizeof(r.*texts)), ...);
    return r;
}

// Writes the bytes of the record directly, past the save functions, so nothing can end the texts
// or correct a value on the way in. A failed ASSERT leaves only this helper, not the test that
// called it.
template <class Record>
void add_record(const Record& r)
{
    ASSERT_GE(db::db_add(store::current().database, std::as_bytes(std::span(&r, 1))), 0);
}

// Taking the array by reference keeps its size N, so strnlen stops at the end of the field. The
// result N means that no NUL was found.
template <std::size_t N>
bool ends_inside(const char (&text)[N])
{
    return ::strnlen(text, N) < N;
}

}  // namespace

// Text fields stored without their NUL (a picture of 158 non-NUL bytes and
// the like) are loaded cut inside their fields, so nothing that reads them
// (the hit test, the designers, the generators) runs past the record.
TEST_F(ObjectStore, TextFieldsWithoutTheirNulAreLoadedTerminated)
{
    using namespace store;
    WindowRecord w = full_record<WindowRecord>(type_window, "W", 0, &WindowRecord::title,
                                               &WindowRecord::open_fn);
    // A title position within its range, so that the long texts are the thing wrong with this
    // record. The two counts match the one string and one function key added below.
    w.title_pos = 1;
    w.string_count = 1;
    w.key_count = 1;
    add_record(w);
    add_record(full_record<StringRecord>(type_string, "W", 0, &StringRecord::text));
    add_record(full_record<FuncKeyRecord>(type_func_key, "W", 0, &FuncKeyRecord::function));
    FormRecord f = full_record<FormRecord>(type_form, "F", 0, &FormRecord::terminator,
                                           &FormRecord::separators, &FormRecord::get_key_fn,
                                           &FormRecord::load_fn, &FormRecord::unload_fn);
    f.field_count = 1;
    add_record(f);
    add_record(full_record<FieldRecord>(type_field, "F", 0, &FieldRecord::name, &FieldRecord::buffer,
                                        &FieldRecord::validate_fn, &FieldRecord::before_fn,
                                        &FieldRecord::after_fn, &FieldRecord::picture));
    // No text members are passed, so this record has only its key and count; the long texts of the
    // menu are in its item.
    MenuRecord m = full_record<MenuRecord>(type_menu, "M", 0);
    m.item_count = 1;
    add_record(m);
    add_record(full_record<MenuItemRecord>(type_menu_item, "M", 0, &MenuItemRecord::submenu,
                                           &MenuItemRecord::text_line, &MenuItemRecord::select_fn,
                                           &MenuItemRecord::before_fn, &MenuItemRecord::after_fn,
                                           &MenuItemRecord::string));

    WindowObject window;
    ASSERT_EQ(load_window_part(key_of(type_window, "W"), window), 1);
    EXPECT_TRUE(ends_inside(window.record->title) && ends_inside(window.record->open_fn));
    ASSERT_EQ(window.strings.size(), 1u);
    EXPECT_TRUE(ends_inside((*window.strings.at(0))->text));
    ASSERT_EQ(window.func_keys.size(), 1u);
    EXPECT_TRUE(ends_inside((*window.func_keys.at(0))->function));

    FormObject form;
    // Only the form record and one field were stored under F, without a window record, and loading
    // still answers 1.
    ASSERT_EQ(load_form(key_of(type_form, "F"), form), 1);
    const FormRecord& fr = *form.record;
    EXPECT_TRUE(ends_inside(fr.terminator) && ends_inside(fr.separators) &&
                ends_inside(fr.get_key_fn) && ends_inside(fr.load_fn) && ends_inside(fr.unload_fn));
    ASSERT_EQ(form.fields.size(), 1u);
    const FieldRecord& d = **form.fields.at(0);
    EXPECT_TRUE(ends_inside(d.name) && ends_inside(d.buffer) && ends_inside(d.validate_fn) &&
                ends_inside(d.before_fn) && ends_inside(d.after_fn));
    // Exactly one character is lost: the last byte becomes the NUL and the rest of the picture is
    // kept. A cut further forward would also end inside the field, so the length itself is
    // checked.
    EXPECT_EQ(::strnlen(d.picture, sizeof d.picture), sizeof d.picture - 1);

    MenuObject menu;
    ASSERT_EQ(load_menu(key_of(type_menu, "M"), menu), 1);
    ASSERT_EQ(menu.items.size(), 1u);
    const MenuItemRecord& i = **menu.items.at(0);
    EXPECT_TRUE(ends_inside(i.submenu) && ends_inside(i.text_line) && ends_inside(i.select_fn) &&
                ends_inside(i.before_fn) && ends_inside(i.after_fn) && ends_inside(i.string));
}
