// The open project's model: its object database, the stored-object lists
// built from the index, and the name tests.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "headless.h"
#include "kvkit.h"
#include "store/current.h"
#include "store/db/db.h"
#include "store/project_list.h"
#include "store/project_model.h"

namespace fs = std::filesystem;

namespace {

// Checks how opening an object database, listing its stored objects, looking up names and
// releasing the project act on the shared state in store::current(). The fixture gives a test
// fresh state and an empty temporary directory that its project record points to; tests that need
// the database open it themselves. Records written with add() reach the stored lists when
// build_stored_lists() runs, while open objects are appended to their lists directly and need no
// database.
class Model : public ::testing::Test {
protected:
    static void SetUpTestSuite() { db::db_init(); }
    void SetUp() override
    {
        // The state outlives a single test, so it is replaced as a whole before the next one
        // starts.
        store::current() = store::Current{};
        // Short enough for the 60 characters of the directory field.
        dir = fs::temp_directory_path() / ("kvmodel_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        project = store::default_project_record();
        store::set_padded(project.directory, sizeof project.directory, dir.string(), 60);
        store::set_padded(project.database, sizeof project.database, "DEMO", 8);
    }
    void TearDown() override
    {
        // Runs before the directory is deleted, so that the database is closed first. Some tests
        // have already released the project by then, so a second release must do no harm.
        store::release_open_project();
        fs::remove_all(dir);
    }

    // Writes the raw bytes of a record that is zero but for its type and owner, so its sequence is
    // 0. The database must be open. A failed ASSERT_GE leaves only this helper, not the calling
    // test.
    template <class Record>
    void add(int16_t type, const char* name)
    {
        Record r{};
        r.key = {};
        r.key.type = type;
        store::pad_name(r.key.owner, name);
        ASSERT_GE(db::db_add(store::current().database, std::as_bytes(std::span(&r, 1))), 0);
    }

    // Joins the names in list order with a comma after each, so one comparison covers order, count
    // and content.
    static std::string names_of(store::RecordList<store::RecordKey>& list)
    {
        std::string all;
        for (const auto& key : list)
            all += std::string(store::trimmed(key->owner, sizeof key->owner)) + ",";
        return all;
    }

    fs::path dir;
    store::ProjectRecord project{};
};

// Sets only the owner name; the rest of the record stays as new_record made it.
template <class Object, class Record>
std::unique_ptr<Object> object_named(const char* name)
{
    auto o = std::make_unique<Object>();
    o->record = store::new_record<Record>();
    store::pad_name(o->record->key.owner, name);
    return o;
}

}  // namespace

TEST_F(Model, OpeningADirectoryWithoutDatabaseCreatesAnEmptyOne)
{
    ASSERT_GE(store::open_object_database(project), 0);
    EXPECT_GE(store::current().index, 0);
    EXPECT_EQ(fs::file_size(dir / "DEMO.DDD"), 20u);
    EXPECT_EQ(fs::file_size(dir / "DEMO.III"), 589u);
    EXPECT_EQ(store::build_stored_lists(), 0);

    // Closing and opening again finds the same database.
    store::release_open_project();
    EXPECT_EQ(store::current().database, -1);
    ASSERT_GE(store::open_object_database(project), 0);
    EXPECT_EQ(fs::file_size(dir / "DEMO.DDD"), 20u);
}

// A data file that is there but cannot be opened is not replaced by an
// empty database (the engine creates no file over an existing one): what
// it holds may still be saved from it.
TEST_F(Model, ADamagedDatabaseIsLeftAsItIs)
{
    const std::string damaged = "not a data file at all";
    {
        // The inner scope closes the stream, so the bytes are on disk before the open is tried.
        std::ofstream out(dir / "DEMO.DDD", std::ios::binary);
        out << damaged;
    }
    EXPECT_LT(store::open_object_database(project), 0);
    EXPECT_LT(store::current().database, 0);
    EXPECT_EQ(store::current().index, -1);
    std::ifstream in(dir / "DEMO.DDD", std::ios::binary);
    const std::string kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(kept, damaged);
    EXPECT_FALSE(fs::exists(dir / "DEMO.III"));
    // With no database open the build still answers 0 instead of failing.
    EXPECT_EQ(store::build_stored_lists(), 0);
}

TEST_F(Model, StoredListsHoldEveryObjectInNameOrderAndNoSubRecords)
{
    ASSERT_GE(store::open_object_database(project), 0);
    add<store::MenuRecord>(store::type_menu, "MAIN");
    add<store::WindowRecord>(store::type_window, "ZEBRA");
    add<store::FormRecord>(store::type_form, "ENTRY");
    add<store::WindowRecord>(store::type_window, "ABOUT");
    add<store::StringRecord>(store::type_string, "ABOUT");
    // Six records are added but four are counted: the string and the form's window belong to other
    // objects, so ENTRY is listed once, as a form.
    add<store::WindowRecord>(store::type_form_window, "ENTRY");

    EXPECT_EQ(store::build_stored_lists(), 4);
    store::Current& c = store::current();
    EXPECT_EQ(names_of(c.stored_windows), "ABOUT,ZEBRA,");
    EXPECT_EQ(names_of(c.stored_forms), "ENTRY,");
    EXPECT_EQ(names_of(c.stored_menus), "MAIN,");
    EXPECT_EQ(c.stored_forms.at(0)->get()->type, store::type_form);
    // The unary plus passes a copy of the value, since EXPECT_EQ takes references, which cannot
    // bind to every kind of packed field.
    EXPECT_EQ(+c.stored_forms.at(0)->get()->sequence, 0u);

    // A stored name is taken whatever list holds it; case matters.
    EXPECT_EQ(store::stored_name("MAIN"), 1);
    // Five letters and 27 blanks make 32 characters; the padding does not affect the match.
    EXPECT_EQ(store::stored_name("ZEBRA" + std::string(27, ' ')), 1);
    EXPECT_EQ(store::stored_name("main"), 0);
    EXPECT_EQ(store::stored_name("NOWHERE"), 0);
}

TEST_F(Model, NameInUseSearchesEveryOpenListAndMakesTheMatchCurrent)
{
    store::Current& c = store::current();
    c.open_windows.append(object_named<store::WindowObject, store::WindowRecord>("W1"));
    // The search has to step over an object without a record, and this one puts F2 at index 1.
    c.open_forms.append(std::make_unique<store::FormObject>());  // no record yet
    auto form = object_named<store::FormObject, store::FormRecord>("F2");
    c.open_forms.append(std::move(form));
    c.open_menus.append(object_named<store::MenuObject, store::MenuRecord>("M1"));
    c.open_menus.append(object_named<store::MenuObject, store::MenuRecord>("M2"));
    // Called to move the list to M1, so that index 1 after the M2 lookup shows that the lookup
    // moved it.
    c.open_menus.at(0);

    EXPECT_EQ(store::name_in_use("F2"), 1);
    EXPECT_EQ(c.open_forms.current_index(), 1u);
    EXPECT_EQ(store::name_in_use("M2                              "), 1);
    EXPECT_EQ(c.open_menus.current_index(), 1u);
    EXPECT_EQ(store::name_in_use("W1"), 1);
    EXPECT_EQ(store::name_in_use("w1"), 0);
    // A mere prefix of F2 does not match.
    EXPECT_EQ(store::name_in_use("F"), 0);
}

TEST_F(Model, ReleasingTheProjectEmptiesEveryListAndClosesTheDatabase)
{
    store::Current& c = store::current();
    ASSERT_GE(store::open_object_database(project), 0);
    add<store::WindowRecord>(store::type_window, "ABOUT");
    store::build_stored_lists();
    c.open_windows.append(object_named<store::WindowObject, store::WindowRecord>("ABOUT"));
    // A plain pointer to an object the list owns; it would dangle if release emptied the list
    // without clearing it.
    c.window = c.open_windows.at(0)->get();
    c.selection_kind = 0;

    store::release_open_project();
    EXPECT_TRUE(c.open_windows.empty());
    EXPECT_TRUE(c.stored_windows.empty());
    EXPECT_EQ(c.database, -1);
    EXPECT_EQ(c.window, nullptr);
    EXPECT_EQ(c.selection_kind, -1);
    EXPECT_TRUE(fs::exists(dir / "DEMO.DDD"));
}

TEST_F(Model, ReleasingTheProjectTakesItsWindowsOffTheScreen)
{
    // The screen must exist before Wopen and last until release has closed the windows.
    kit::headless::start();
    store::Current& c = store::current();
    auto window = object_named<store::WindowObject, store::WindowRecord>("ABOUT");
    window->record->handle = static_cast<int16_t>(Wopen(2, 2, 6, 20, BOX_SNG, 0x1E, 0x1E));
    c.open_windows.append(std::move(window));
    auto menu = object_named<store::MenuObject, store::MenuRecord>("MAIN");
    // A menu keeps its window in an object of its own, outside open_windows, so release has to
    // reach it through the menu.
    menu->window = object_named<store::WindowObject, store::WindowRecord>("MAIN");
    menu->window->record->handle = static_cast<int16_t>(Wopen(8, 2, 12, 20, BOX_SNG, 0x1E, 0x1E));
    c.open_menus.append(std::move(menu));
    ASSERT_GT(Wactive(), 0);

    store::release_open_project();
    EXPECT_EQ(Wactive(), -1);
    // Row 4, column 10 lies in the first window (rows 2 to 6, columns 2 to 20) and row 10 in the
    // menu's (rows 8 to 12), so both are checked separately.
    EXPECT_EQ(Wfind(4, 10), -1);
    EXPECT_EQ(Wfind(10, 10), -1);
    kit::headless::stop();
}
