// The project commands as the user drives them, on the kit's headless
// backend with the designer's own tables: keys are typed one at a time
// whenever the designer waits for one, and the screens seen on the way are
// kept for the checks.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "dialogs/dialog_tables.h"
#include "headless.h"
#include "kvkit.h"
#include "runtime/ui_tables.h"
#include "shell/menu_tables.h"
#include "shell/startup.h"
#include "store/current.h"
#include "store/db/db.h"
#include "store/project_commands.h"
#include "store/project_list.h"
#include "store/project_model.h"
#include "store/unsaved_changes.h"

namespace fs = std::filesystem;
namespace hl = kit::headless;

namespace {

constexpr int key_enter = 0x1C0D, key_esc = 0x011B, key_down = 0x5000, key_f2 = 0x3C00;

class Commands : public ::testing::Test {
protected:
    static void SetUpTestSuite() { db::db_init(); }
    void SetUp() override
    {
        hl::start();
        shell::register_designer_tables();
        store::current() = store::Current{};
        home = fs::temp_directory_path() / ("kvcmd_" + std::to_string(::getpid()));
        fs::remove_all(home);
        fs::create_directories(home / "proj");
        store::current().program_directory = home.string();
        // The directory hint (F2) offers the current directory: every test
        // works inside its own temporary one and leaves nothing behind.
        here = fs::current_path();
        fs::current_path(home / "proj");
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
        hl::on_idle({});
        store::project_close_command();
        hl::stop();
        fs::current_path(here);
        fs::remove_all(home);
    }

    void type(std::string_view text)
    {
        for (char ch : text)
            keys.push_back(static_cast<unsigned char>(ch));
    }
    // Menu 13 "Project", the definition dialog filled in, menu 13 left.
    void define_project(std::string_view name, std::string_view database)
    {
        type("p");
        type(name);
        keys.push_back(key_enter);
        keys.push_back(key_f2);  // the directory hint: the current directory
        type(database);
        keys.push_back(key_enter);
        for (int i = 0; i < 4; ++i)  // fill character, colour: as they are
            keys.push_back(key_enter);
        keys.push_back(key_esc);
    }
    bool seen(std::string_view text) const
    {
        for (const std::string& s : screens)
            if (s.find(text) != std::string::npos)
                return true;
        return false;
    }
    // Close, and drop the keys it types ahead for the menu bar.
    void close_project()
    {
        store::project_close_command();
        KeyFlush();
    }
    std::string list_path() const { return (home / "PROJECTS.LST").string(); }
    std::string name_at(int i)
    {
        return store::trimmed(store::current().project_list.at(static_cast<std::size_t>(i))->get()->name, 41);
    }
    void create(std::string_view name, std::string_view database)
    {
        define_project(name, database);
        type("y");
        store::project_create_command();
        ASSERT_TRUE(keys.empty());
    }

    fs::path home;
    fs::path here;  // the directory the test started in
    std::deque<int> keys;
    std::vector<std::string> screens;
};

}  // namespace

TEST_F(Commands, CreateAsksBeforeSavingAndWritesTheList)
{
    create("Demo", "DEMO");
    EXPECT_TRUE(seen("Press F2 to use current directory"));
    EXPECT_TRUE(seen("Save changes to project defaults?"));
    ASSERT_EQ(store::current().project_count, 1);
    const store::ProjectRecord& p = **store::current().project_list.at(0);
    EXPECT_EQ(store::trimmed(p.directory, sizeof p.directory), (home / "proj").string());
    EXPECT_EQ(store::trimmed(p.database, sizeof p.database), "DEMO");
    EXPECT_EQ(fs::file_size(list_path()), 450u);
}

TEST_F(Commands, NothingChangedOrNoAnswerCreatesNothing)
{
    keys = {key_esc};  // leave menu 13 at once
    store::project_create_command();
    EXPECT_FALSE(seen("Save changes to project defaults?"));
    define_project("Demo", "DEMO");
    type("n");
    store::project_create_command();
    EXPECT_TRUE(seen("Save changes to project defaults?"));
    EXPECT_EQ(store::current().project_count, 0);
    EXPECT_FALSE(fs::exists(list_path()));
}

TEST_F(Commands, AListThatCannotBeWrittenIsReported)
{
    store::current().program_directory = (home / "no" / "such").string();
    define_project("Demo", "DEMO");
    type("y");
    keys.push_back('x');  // closes the message box
    store::project_create_command();
    EXPECT_TRUE(seen("The project list could not be written:"));
    EXPECT_EQ(store::current().project_count, 1) << "the project stays in the designer's list";
}

TEST_F(Commands, TheOpenProjectIsFollowedThroughSortingModifyAndDelete)
{
    create("Zeta", "ZETA");
    keys = {key_enter};
    store::project_open_command();
    store::Current& c = store::current();
    ASSERT_EQ(c.current_project, 0);
    EXPECT_EQ(c.pending_command, 28);
    EXPECT_GE(c.database, 0);

    create("Alpha", "ALPHA");  // sorts before the open project
    EXPECT_EQ(name_at(0), "Alpha");
    EXPECT_EQ(c.current_project, 1);

    // Modify the open project: its own name is accepted, the desktop
    // colour changes, and the open record follows.
    c.pending_command = 0;
    keys = {key_down, key_enter, 'p', key_enter, key_enter, key_enter, key_enter};
    type("WHITE");
    keys.insert(keys.end(), {key_enter, key_enter, key_enter, key_esc, 'y'});
    store::project_modify_command();
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(c.current_project, 1);
    EXPECT_EQ(c.open_project.desktop_attr & 0x0F, 15);
    EXPECT_EQ(c.pending_command, 28);
    EXPECT_EQ(c.edited_project, -1);

    // Deleting the open project is refused; deleting the other one moves
    // the open project to position 0.
    keys = {key_down, key_enter, 'x'};
    store::project_delete_command();
    EXPECT_TRUE(seen("You can not delete or destroy a"));
    EXPECT_EQ(c.project_count, 2);
    keys = {key_enter};
    store::project_delete_command();
    EXPECT_EQ(c.project_count, 1);
    EXPECT_EQ(c.current_project, 0);
    EXPECT_EQ(fs::file_size(list_path()), 450u);

    keys = {'x'};
    store::project_open_command();
    EXPECT_TRUE(seen("You must close the current project"));
    store::project_close_command();
    EXPECT_EQ(c.current_project, -1);
    EXPECT_EQ(c.database, -1);
}

// A project whose directory is gone still opens, and says that its
// objects cannot be loaded or saved.
TEST_F(Commands, AProjectWhoseDatabaseCannotBeMadeOpensWithAMessage)
{
    create("Demo", "DEMO");
    fs::remove_all(home / "proj");
    keys = {key_enter, 'x'};  // the chooser, then the message box
    store::project_open_command();
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(seen("The object database could not be opened"));
    EXPECT_TRUE(seen((home / "proj" / "DEMO.DDD").string()));
    store::Current& c = store::current();
    EXPECT_EQ(c.current_project, 0);
    EXPECT_LT(c.database, 0);
    EXPECT_EQ(c.pending_command, 28);
}

// A damaged database is described and offered its repair: No leaves the
// files as they are (nothing can be loaded or saved), Yes mends them,
// opens the project and says what was kept.
TEST_F(Commands, ADamagedDatabaseIsOfferedItsRepair)
{
    create("Demo", "DEMO");
    keys = {key_enter};
    store::project_open_command();
    store::Current& c = store::current();
    for (uint32_t s = 0; s < 6; ++s) {
        std::vector<std::byte> record(256, std::byte{0x20});
        const db::ObjectKey key = db::make_object_key(s == 0 ? 0 : 50, "MAIN", s == 0 ? 0 : s);
        std::memcpy(record.data(), &key, sizeof key);
        ASSERT_EQ(db::db_add(c.database, record), 0);
    }
    close_project();
    // The header's end of data set back over the last two records.
    const fs::path data = home / "proj" / "DEMO.DDD";
    std::fstream file(data, std::ios::in | std::ios::out | std::ios::binary);
    const int32_t end = 20 + 4 * 259;
    file.seekp(16);
    file.write(reinterpret_cast<const char*>(&end), sizeof end);
    file.close();
    const auto damaged_size = fs::file_size(data);
    const auto damaged_time = fs::last_write_time(data);

    keys = {key_enter, 'x', 'n', 'x'};
    store::project_open_command();
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(seen("The object database is damaged:"));
    EXPECT_TRUE(seen("the header counts 6 records (0 deleted), the chain 4 (0 deleted)"));
    EXPECT_TRUE(seen("Repair the object database now?"));
    EXPECT_TRUE(seen("The object database was left as it is."));
    EXPECT_LT(c.database, 0);
    EXPECT_EQ(c.current_project, 0);
    EXPECT_EQ(fs::last_write_time(data), damaged_time);
    close_project();

    screens.clear();
    keys = {key_enter, 'x', 'y', 'x'};
    store::project_open_command();
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(seen("The object database was repaired:"));
    EXPECT_TRUE(seen("6 records kept (0 of them deleted); the index was rebuilt."));
    ASSERT_GE(c.database, 0);
    EXPECT_EQ(c.stored_windows.size(), 1u);
    EXPECT_EQ(fs::file_size(data), damaged_size);
    EXPECT_EQ(db::db_check(c.database), 0);
}

// A journal that cannot be played back is reported; the files, the
// journal among them, stay as they are.
TEST_F(Commands, ADamagedJournalIsReportedAndNothingChanges)
{
    create("Demo", "DEMO");
    keys = {key_enter};
    store::project_open_command();
    close_project();
    const fs::path journal = home / "proj" / "DEMO.DDD.journal";
    std::ofstream(journal, std::ios::binary) << "not a journal at all";
    const auto data_time = fs::last_write_time(home / "proj" / "DEMO.DDD");

    keys = {key_enter, 'x'};
    store::project_open_command();
    EXPECT_TRUE(seen("the journal of an interrupted save is damaged"));
    EXPECT_TRUE(seen(journal.string()));
    EXPECT_TRUE(seen("Nothing was changed."));
    EXPECT_LT(store::current().database, 0);
    EXPECT_EQ(fs::file_size(journal), 20u);
    EXPECT_EQ(fs::last_write_time(home / "proj" / "DEMO.DDD"), data_time);
}

// Closing the project or leaving with changed objects lists them first:
// Esc stays, L leaves them unsaved, S saves them all; a save that fails
// (here: another program has the database open) keeps the user there with
// the object still changed.
TEST_F(Commands, LeavingWithUnsavedChangesAsksFirst)
{
    create("Demo", "DEMO");
    keys = {key_enter};
    store::project_open_command();
    store::Current& c = store::current();
    const auto add_window = [&](const char* name) {
        auto w = std::make_unique<store::WindowObject>();
        w->record = store::new_record<store::WindowRecord>();
        store::pad_name(w->record->key.owner, name);
        w->record->title_pos = 1;
        w->changed = store::changed_never_stored | store::changed_window;
        c.open_windows.append(std::move(w));
    };
    add_window("FIRST");
    add_window("SECOND");
    EXPECT_EQ(store::changed_designs().size(), 2u);

    keys = {key_esc};
    close_project();
    EXPECT_TRUE(seen("Changes to these objects are not saved:"));
    EXPECT_TRUE(seen("window  FIRST"));
    EXPECT_TRUE(seen("window  SECOND"));
    EXPECT_EQ(c.current_project, 0) << "Esc keeps the project open";

    {
        db::DatabaseLock other;
        ASSERT_EQ(other.take((home / "proj" / "DEMO.DDD").string(), false), 0);
        screens.clear();
        keys = {'s', 'x'};
        EXPECT_FALSE(store::may_leave("leave KORVANE", "stay in KORVANE"));
        EXPECT_TRUE(seen("The window FIRST could not be saved:"));
        EXPECT_TRUE(seen("the database is in use by another program"));
        EXPECT_EQ(store::changed_designs().size(), 2u);
    }
    keys = {'s'};
    EXPECT_TRUE(store::may_leave("leave KORVANE", "stay in KORVANE"));
    EXPECT_TRUE(store::changed_designs().empty());
    EXPECT_EQ(c.stored_windows.size(), 2u);

    add_window("THIRD");
    keys = {'l'};
    close_project();
    EXPECT_EQ(c.current_project, -1) << "L closes without saving";
    keys = {key_enter};
    store::project_open_command();
    EXPECT_EQ(c.stored_windows.size(), 2u);
}

TEST_F(Commands, CommandsWithoutProjectsSaySo)
{
    struct Case {
        void (*command)();
        const char* line;
    };
    const Case cases[] = {
        {store::project_open_command, "they can be opened."},
        {store::project_modify_command, "they can be modified."},
        {store::project_delete_command, "they can be deleted."},
        {store::project_destroy_command, "they can be deleted."},
    };
    for (const Case& c : cases) {
        screens.clear();
        keys = {'x'};
        c.command();
        EXPECT_TRUE(seen("No projects were found.  You")) << c.line;
        EXPECT_TRUE(seen(c.line)) << c.line;
    }
}

TEST_F(Commands, TheProjectListLoadsAtStartUp)
{
    create("Demo", "DEMO");
    store::current() = store::Current{};
    store::current().program_directory = home.string();
    EXPECT_EQ(store::load_project_list(), 1);
    EXPECT_EQ(store::current().project_count, 1);
    EXPECT_EQ(name_at(0), "Demo");
}

namespace {

// A list file written straight from records, as another program (or a
// damaged disk) may have left it.
void write_list_of(const std::string& path, std::initializer_list<std::pair<const char*, const char*>> entries,
                   std::string_view directory)
{
    store::RecordList<store::ProjectRecord> list;
    for (const auto& [name, database] : entries) {
        auto p = store::new_record<store::ProjectRecord>();
        *p = store::default_project_record();
        store::set_padded(p->name, sizeof p->name, name, 40);
        store::set_padded(p->directory, sizeof p->directory, directory, directory.size());
        store::set_padded(p->database, sizeof p->database, database, std::strlen(database));
        list.append(std::move(p));
    }
    store::ListReserved reserved{};
    ASSERT_TRUE(store::write_project_list(path, list, reserved));
}

std::string bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// A list whose count says more than it holds is read as far as it goes,
// said at start-up, and replaced only when the user agrees, the old one
// then kept as PROJECTS.LST.bak.
TEST_F(Commands, ADamagedListIsReportedAndReplacedOnlyWhenAsked)
{
    write_list_of(list_path(), {{"Alpha", "ALPHA"}, {"Beta", "BETA"}}, (home / "proj").string());
    {
        std::fstream f(list_path(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(65);
        f.put(static_cast<char>(0x80));  // count 0x8002
    }
    const std::string damaged = bytes(list_path());
    keys = {'x'};
    EXPECT_EQ(store::load_project_list(), 0);
    EXPECT_TRUE(seen("The project list is damaged:"));
    EXPECT_TRUE(seen("It ends before the 32770 projects it counts."));
    EXPECT_TRUE(seen("2 projects were read from it."));
    ASSERT_EQ(store::current().project_count, 2);

    // No: the file stays as it is, the new project only in the designer.
    screens.clear();
    define_project("Gamma", "GAMMA");
    keys.insert(keys.end(), {'y', 'n', 'x'});
    store::project_create_command();
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(seen("Replace the damaged project list?"));
    EXPECT_TRUE(seen("The project list on disk was not changed;"));
    EXPECT_EQ(bytes(list_path()), damaged);
    EXPECT_FALSE(fs::exists(list_path() + ".bak"));
    EXPECT_EQ(store::current().project_count, 3);

    // Yes: the old list is kept beside the new, whole one.
    define_project("Delta", "DELTA");
    keys.insert(keys.end(), {'y', 'y'});
    store::project_create_command();
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(bytes(list_path() + ".bak"), damaged);
    EXPECT_EQ(fs::file_size(list_path()), 66u + 4 * 384);
    EXPECT_FALSE(store::current().list_damaged);
    screens.clear();
    create("Epsilon", "EPS");  // a whole list is written without asking
    EXPECT_FALSE(seen("Replace the damaged project list?"));
}

// A relative directory means the directory it named when the project was
// made, wherever KORVANE is started later.
TEST_F(Commands, CreateMakesARelativeDirectoryAbsolute)
{
    fs::create_directory(home / "proj" / "sub");
    type("p");
    type("Rel");
    keys.push_back(key_enter);
    type("sub/../sub");  // not F2: the hint passes the first key on
    keys.push_back(key_enter);
    type("REL");
    keys.push_back(key_enter);
    for (int i = 0; i < 4; ++i)
        keys.push_back(key_enter);
    keys.insert(keys.end(), {key_esc, 'y'});
    store::project_create_command();
    ASSERT_TRUE(keys.empty());
    ASSERT_EQ(store::current().project_count, 1);
    const store::ProjectRecord& p = **store::current().project_list.at(0);
    EXPECT_EQ(store::trimmed(p.directory, sizeof p.directory), (home / "proj" / "sub").string());
}

// Entries whose paths would reach outside their directory are refused at
// open and at destroy, and no file is made or removed anywhere.
TEST_F(Commands, ListEntriesWithClimbingOrRelativePathsAreRefused)
{
    struct Case {
        const char *directory, *database, *problem;
    };
    const std::string proj = (home / "proj").string();
    const Case cases[] = {
        {proj.c_str(), "../../zz", "Its database name is not a plain file name."},
        {proj.c_str(), "..", "Its database name is not a plain file name."},
        {"proj", "REL", "Its directory is not a full path."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.database);
        store::current() = store::Current{};
        store::current().program_directory = home.string();
        write_list_of(list_path(), {{"Bad", c.database}}, c.directory);
        // A file where a climbing destroy would reach.
        std::ofstream(home / "zz.DDD") << "not ours to remove";
        store::load_project_list();
        for (void (*command)() : {store::project_open_command, store::project_destroy_command}) {
            screens.clear();
            keys = {key_enter, 'x'};
            command();
            EXPECT_TRUE(keys.empty());
            EXPECT_TRUE(seen("The project's entry in the list can not be used:"));
            EXPECT_TRUE(seen(c.problem));
            EXPECT_EQ(store::current().current_project, -1);
            EXPECT_EQ(store::current().project_count, 1);
        }
        EXPECT_TRUE(fs::exists(home / "zz.DDD"));
        EXPECT_FALSE(fs::exists(fs::path("/zz.DDD")));
        EXPECT_FALSE(fs::exists(home / "proj" / "proj"));
    }
}

// dEstroy removes the two files only when both are files of a database;
// files that are not there need no removing.
TEST_F(Commands, DestroyChecksTheFilesBeforeRemovingThem)
{
    const fs::path proj = home / "proj";
    create("Demo", "DEMO");
    keys = {key_enter};
    store::project_open_command();
    store::project_close_command();
    KeyFlush();  // the keys that close leaves for the menu bar
    ASSERT_TRUE(fs::exists(proj / "DEMO.DDD") && fs::exists(proj / "DEMO.III"));
    fs::copy_file(proj / "DEMO.DDD", home / "real.DDD");
    fs::copy_file(proj / "DEMO.III", home / "real.III");

    struct Case {
        const char* what;
        void (*plant)(const fs::path& proj, const fs::path& home);
        bool removed;
    };
    const Case cases[] = {
        {"a text file in the data file's place",
         [](const fs::path& p, const fs::path&) { std::ofstream(p / "DEMO.DDD", std::ios::trunc) << "notes"; },
         false},
        {"a data file where the index should be",
         [](const fs::path& p, const fs::path& h) {
             fs::remove(p / "DEMO.III");
             fs::copy_file(h / "real.DDD", p / "DEMO.III");
         },
         false},
        {"a link to a real index file",
         [](const fs::path& p, const fs::path& h) {
             fs::remove(p / "DEMO.III");
             fs::create_symlink(h / "real.III", p / "DEMO.III");
         },
         false},
        {"a directory in the data file's place",
         [](const fs::path& p, const fs::path&) {
             fs::remove(p / "DEMO.DDD");
             fs::create_directory(p / "DEMO.DDD");
         },
         false},
        {"no files at all",
         [](const fs::path& p, const fs::path&) {
             fs::remove_all(p / "DEMO.DDD");
             fs::remove_all(p / "DEMO.III");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(proj / "DEMO.DDD");
        fs::remove_all(proj / "DEMO.III");
        fs::copy_file(home / "real.DDD", proj / "DEMO.DDD");
        fs::copy_file(home / "real.III", proj / "DEMO.III");
        c.plant(proj, home);
        screens.clear();
        keys = {key_enter, 'x'};
        store::project_destroy_command();
        EXPECT_EQ(store::current().project_count, c.removed ? 0 : 1);
        if (!c.removed) {
            EXPECT_TRUE(seen("This is not a file of a KORVANE database:"));
            EXPECT_TRUE(fs::exists(fs::symlink_status(proj / "DEMO.DDD")));
            EXPECT_TRUE(fs::exists(fs::symlink_status(proj / "DEMO.III")));
        }
    }
    EXPECT_TRUE(fs::exists(home / "real.III")) << "a link's target is never removed";

    // The real pair goes, and so does the project.
    create("Demo", "DEMO");
    fs::copy_file(home / "real.DDD", proj / "DEMO.DDD");
    fs::copy_file(home / "real.III", proj / "DEMO.III");
    keys = {key_enter};
    store::project_destroy_command();
    EXPECT_EQ(store::current().project_count, 0);
    EXPECT_FALSE(fs::exists(proj / "DEMO.DDD"));
    EXPECT_FALSE(fs::exists(proj / "DEMO.III"));
}
