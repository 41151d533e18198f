// The object commands when the file system fails them: a save, a delete
// with its pack and a copy run once for every file call they make, that
// call failing (and once with every call from it on failing, as when the
// disk stops). Each time the database is, byte for byte, as before the
// command or as the command leaves it whole (a delete may also stand with
// its pack failed); a failed save leaves the object changed and its undo
// history not saved, and the user is told. Making a project's database
// leaves both files whole or no file at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "../db/support.h"
#include "dialogs/dialog_tables.h"
#include "headless.h"
#include "kvkit.h"
#include "runtime/ui_tables.h"
#include "shell/menu_tables.h"
#include "shell/startup.h"
#include "store/current.h"
#include "store/db/db.h"
#include "store/history.h"
#include "store/object_store.h"
#include "store/project_commands.h"
#include "store/project_list.h"
#include "store/project_model.h"
#include "store_records.h"

namespace fs = std::filesystem;
namespace hl = kit::headless;

namespace {

constexpr int key_enter = 0x1C0D;

using Files = std::pair<dbtest::Bytes, dbtest::Bytes>;

using store_test::key_of;
using store_test::new_window;
using store_test::sub_record;

// One loaded object, edited in the designer: an undo step taken, so that
// its history exists.
struct Edited {
    std::unique_ptr<store::WindowObject> window;
    std::unique_ptr<store::FormObject> form;
    std::unique_ptr<store::MenuObject> menu;
    store::OpenDesign design() const
    {
        return form ? store::design_of(*form) : menu ? store::design_of(*menu) : store::design_of(*window);
    }
};

class ObjectStoreFailures : public ::testing::Test {
protected:
    static void SetUpTestSuite() { db::db_init(); }
    void SetUp() override
    {
        hl::start();
        shell::register_designer_tables();
        store::current() = store::Current{};
        dir = fs::temp_directory_path() / ("kvfail_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        project = store::default_project_record();
        store::set_padded(project.directory, sizeof project.directory, dir.string(), 60);
        store::set_padded(project.database, sizeof project.database, "DEMO", 8);
        store::Current& c = store::current();
        c.current_project = 0;
        c.open_project = project;
        ASSERT_GE(store::open_object_database(project), 0);
        hl::on_idle([this] {
            screens.push_back(hl::dump());
            if (!keys.empty()) {
                hl::push_key(keys.front());
                keys.pop_front();
            }
        });
        store_sample();
        before = files();
    }
    void TearDown() override
    {
        db::set_file_io(nullptr);
        hl::on_idle({});
        store::release_open_project();
        hl::stop();
        fs::remove_all(dir);
    }

    // A window with three strings, a form with two fields, a menu with an
    // item, stored.
    void store_sample()
    {
        auto w = new_window("MAIN", {"one", "two", "three"});
        ASSERT_EQ(store::save_window_part(*w, store::type_window), 0);
        store::FormObject form;
        form.window = new_window("ENTRY", {"Name:"});
        form.record = store::new_record<store::FormRecord>();
        store::pad_name(form.record->key.owner, "ENTRY");
        form.fields.append(sub_record<store::FieldRecord>("ENTRY", 0, "name"));
        form.fields.append(sub_record<store::FieldRecord>("ENTRY", 1, "age"));
        form.window->changed |= store::changed_fields;
        ASSERT_EQ(store::save_form(form), 0);
        store::MenuObject menu;
        menu.window = new_window("TOP", {});
        menu.record = store::new_record<store::MenuRecord>();
        store::pad_name(menu.record->key.owner, "TOP");
        menu.items.append(sub_record<store::MenuItemRecord>("TOP", 0, "Open"));
        menu.window->changed |= store::changed_items;
        ASSERT_EQ(store::save_menu(menu), 0);
        store::close_project_database();
    }

    Files files() const
    {
        return {dbtest::read_file((dir / "DEMO.DDD").string()), dbtest::read_file((dir / "DEMO.III").string())};
    }
    // The database as `files` says, opened as the designer has it.
    void reset(const Files& to)
    {
        store::close_project_database();
        dbtest::write_file((dir / "DEMO.DDD").string(), to.first);
        dbtest::write_file((dir / "DEMO.III").string(), to.second);
        fs::remove(dir / "DEMO.DDD.journal");
        store::Current& c = store::current();
        c.stored_windows.clear();
        c.stored_forms.clear();
        c.stored_menus.clear();
        ASSERT_GE(store::open_object_database(project), 0);
        store::build_stored_lists();
        screens.clear();
        keys.clear();
    }
    // The files once the designer has let go of them, a journal left by a
    // rollback that failed played back by opening them again.
    Files settled()
    {
        store::close_project_database();
        EXPECT_GE(store::open_object_database(project), 0);
        store::close_project_database();
        EXPECT_FALSE(fs::exists(dir / "DEMO.DDD.journal"));
        return files();
    }
    bool seen(std::string_view text) const
    {
        for (const std::string& s : screens)
            if (s.find(text) != std::string::npos)
                return true;
        return false;
    }
    // Runs `command` with call n failing (and every one after it, with
    // `after`); answers the number of calls the command made.
    long failing(long n, bool after, const std::function<void()>& command)
    {
        dbtest::FaultyIo io;
        io.fail_at = n;
        io.fail_after = after;
        db::set_file_io(&io);
        command();
        db::set_file_io(nullptr);
        return io.calls;
    }

    fs::path dir;
    store::ProjectRecord project{};
    Files before;
    std::deque<int> keys;
    std::vector<std::string> screens;
};

// Loads the object and edits it as a user would: a string retyped, one
// deleted, one added and the title changed; for a form a field added, for
// a menu an item.
Edited edit(int kind)
{
    Edited e;
    if (kind == 0) {
        e.window = std::make_unique<store::WindowObject>();
        EXPECT_EQ(store::load_window_part(key_of(store::type_window, "MAIN"), *e.window), 1);
    } else if (kind == 2) {
        e.form = std::make_unique<store::FormObject>();
        EXPECT_EQ(store::load_form(key_of(store::type_form, "ENTRY"), *e.form), 1);
    } else {
        e.menu = std::make_unique<store::MenuObject>();
        EXPECT_EQ(store::load_menu(key_of(store::type_menu, "TOP"), *e.menu), 1);
    }
    const store::OpenDesign design = e.design();
    store::WindowObject& w = *design.window;
    const store::ObjectImage image = store::image_of(design);
    const char* name = kind == 0 ? "MAIN" : kind == 2 ? "ENTRY" : "TOP";
    if (!w.strings.empty()) {
        std::strcpy(w.strings.at(0)->get()->text, "retyped");
        w.strings.remove(w.strings.size() - 1);
    }
    w.strings.append(sub_record<store::StringRecord>(name, 7, "added"));
    std::strcpy(w.record->title, " Edited ");
    w.changed = store::changed_window | store::changed_strings;
    if (e.form) {
        e.form->fields.append(sub_record<store::FieldRecord>(name, 5, "added"));
        w.changed |= store::changed_fields;
    }
    if (e.menu) {
        e.menu->items.append(sub_record<store::MenuItemRecord>(name, 5, "Added"));
        w.changed |= store::changed_items;
    }
    store::record_change(design, image, 0, "edit");
    return e;
}

TEST_F(ObjectStoreFailures, ASaveIsWholeOrNotAtAllAtEveryFailingCall)
{
    for (const int kind : {0, 1, 2}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        reset(before);
        Edited clean = edit(kind);
        ASSERT_EQ(store::save_object(clean.design()), 0);
        store::close_project_database();
        const Files saved = files();
        ASSERT_NE(saved, before);

        for (const bool after : {false, true}) {
            int failures = 0;
            for (long n = 1;; ++n) {
                SCOPED_TRACE("call " + std::to_string(n) + (after ? " and on" : ""));
                reset(before);
                Edited e = edit(kind);
                const uint16_t flags = e.design().window->changed;
                keys = {'x', 'x', 'x'};
                int rc = 0;
                const long calls = failing(n, after, [&] { rc = store::save_object(e.design()); });
                if (rc == 0) {
                    EXPECT_EQ(e.design().window->changed, 0);
                    EXPECT_EQ(settled(), saved);
                    if (calls < n)
                        break;
                    continue;
                }
                ++failures;
                EXPECT_EQ(e.design().window->changed, flags) << "still marked as changed";
                EXPECT_EQ(e.design().window->history->saves, 0u) << "the history was told it was saved";
                EXPECT_TRUE(seen("could not be saved:"));
                EXPECT_TRUE(seen("stays open"));
                EXPECT_EQ(settled(), before);
            }
            EXPECT_GT(failures, 10);
        }
    }
}

TEST_F(ObjectStoreFailures, ADeleteAndItsPackStandOrFallEachWhole)
{
    // What the delete leaves before its pack, and after it.
    reset(before);
    ASSERT_EQ(db::db_begin(store::current().database), 0);
    ASSERT_EQ(store::delete_window_records(key_of(store::type_window, "MAIN")), 0);
    ASSERT_EQ(db::db_commit(store::current().database), 0);
    store::close_project_database();
    const Files deleted = files();
    reset(before);
    store::current().object_action = 1;
    keys = {key_enter};
    store::choose_window_object();
    ASSERT_TRUE(store::current().stored_windows.empty());
    store::close_project_database();
    const Files packed = files();
    ASSERT_LT(packed.first.size(), deleted.first.size());

    int unpacked = 0, refused = 0;
    for (long n = 1;; ++n) {
        SCOPED_TRACE("call " + std::to_string(n));
        reset(before);
        store::current().object_action = 1;
        keys = {key_enter, 'x', 'x'};
        const long calls = failing(n, false, [] { store::choose_window_object(); });
        const Files now = settled();
        const bool gone = store::current().stored_windows.empty();
        if (now == before) {
            ++refused;
            EXPECT_FALSE(gone);
            EXPECT_TRUE(seen("could not be deleted:"));
        } else if (now == deleted) {
            ++unpacked;
            EXPECT_TRUE(gone);
            EXPECT_TRUE(seen("could not be packed"));
        } else {
            EXPECT_EQ(now, packed);
            EXPECT_TRUE(gone);
        }
        if (calls < n)
            break;
    }
    EXPECT_GT(refused, 5);
    EXPECT_GT(unpacked, 5);
}

TEST_F(ObjectStoreFailures, ACopyIsStoredWholeOrNotAtAll)
{
    const std::deque<int> copy_keys = {key_enter, 'C', 'O', 'P', 'Y', key_enter, 'x', 'x'};
    reset(before);
    store::current().object_action = 2;
    keys = copy_keys;
    store::choose_form_object();
    ASSERT_EQ(store::current().stored_forms.size(), 2u);
    store::close_project_database();
    const Files copied = files();

    int refused = 0;
    for (long n = 1;; ++n) {
        SCOPED_TRACE("call " + std::to_string(n));
        reset(before);
        store::current().object_action = 2;
        keys = copy_keys;
        const long calls = failing(n, n % 2 == 0, [] { store::choose_form_object(); });
        const std::size_t listed = store::current().stored_forms.size();
        const Files now = settled();
        if (now == before) {
            ++refused;
            EXPECT_EQ(listed, 1u);
            EXPECT_TRUE(seen("could not be stored:"));
        } else {
            EXPECT_EQ(now, copied);
            EXPECT_EQ(listed, 2u);
        }
        if (calls < n)
            break;
    }
    EXPECT_GT(refused, 5);
}

TEST_F(ObjectStoreFailures, AProjectsDatabaseIsMadeWholeOrNotAtAll)
{
    store::close_project_database();
    const fs::path fresh = dir / "fresh";
    store::ProjectRecord p = project;
    store::set_padded(p.directory, sizeof p.directory, fresh.string(), 60);
    const auto names = [&] {
        std::vector<std::string> all;
        for (const auto& entry : fs::directory_iterator(fresh))
            all.push_back(entry.path().filename().string());
        std::sort(all.begin(), all.end());
        return all;
    };
    int refused = 0;
    for (long n = 1;; ++n) {
        SCOPED_TRACE("call " + std::to_string(n));
        fs::remove_all(fresh);
        fs::create_directories(fresh);
        int file = -1;
        const long calls = failing(n, n % 2 == 0, [&] { file = store::open_object_database(p); });
        // Made whole, or not at all.  Opening it may still have failed
        // after that, and taken an index it could not read for one to make
        // anew: the next open makes it.
        store::close_project_database();
        if (names().empty()) {
            ++refused;
            EXPECT_LT(file, 0);
        } else {
            const std::vector<std::string> found = names();
            EXPECT_TRUE(found == (std::vector<std::string>{"DEMO.DDD", "DEMO.III"}) ||
                        (file < 0 && found == std::vector<std::string>{"DEMO.DDD"}))
                << found.size();
            EXPECT_EQ(fs::file_size(fresh / "DEMO.DDD"), 20u);
            EXPECT_GE(store::open_object_database(p), 0);
            store::close_project_database();
        }
        if (calls < n)
            break;
    }
    EXPECT_GT(refused, 5);
}

// A link planted at the journal's name is never written through: the save
// is refused, saying what is in the way, and goes through once it is gone.
TEST_F(ObjectStoreFailures, ALinkInTheJournalsPlaceStopsTheSaveAndIsNamed)
{
    reset(before);
    const fs::path planted = dir / "DEMO.DDD.journal.new";
    fs::create_symlink(dir / "elsewhere", planted);
    Edited e = edit(0);
    keys = {'x'};
    EXPECT_LT(store::save_object(e.design()), 0);
    EXPECT_TRUE(seen("the journal could not be created"));
    EXPECT_TRUE(seen("Something that is not a journal is in its place:"));
    EXPECT_TRUE(seen(planted.string()));
    EXPECT_FALSE(fs::exists(dir / "elsewhere"));
    EXPECT_EQ(settled(), before);
    fs::remove(planted);
    reset(before);
    Edited again = edit(0);
    EXPECT_EQ(store::save_object(again.design()), 0);
}

// Another program that holds the database a moment (a command copying its
// files) makes a save wait, not fail.
TEST_F(ObjectStoreFailures, ASaveWaitsForAProgramCopyingTheFiles)
{
    reset(before);
    Edited e = edit(0);
    auto other = std::make_unique<db::DatabaseLock>();
    ASSERT_EQ(other->take((dir / "DEMO.DDD").string(), false), 0);
    std::thread copying([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        other.reset();
    });
    EXPECT_EQ(store::save_object(e.design()), 0);
    copying.join();
    EXPECT_FALSE(seen("could not be saved"));
}

}  // namespace
