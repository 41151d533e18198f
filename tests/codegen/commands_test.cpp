// The source and header commands end to end on the headless kit: their
// dialogs typed into, the append question answered, and Esc.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <deque>
#include <fstream>
#include <sstream>

#include "codegen/header_file.h"
#include "codegen/output_file.h"
#include "codegen/source_frame.h"
#include "codegen/source_command.h"
#include "dialogs/dialog_tables.h"
#include "fixtures.h"
#include "headless.h"
#include "krvnkeys.def"
#include "runtime/ui_tables.h"
#include "shell/menu_tables.h"
#include "shell/startup.h"
#include "store/current.h"

using namespace fixtures;
namespace fs = std::filesystem;

namespace {

// Hands the form one key each time it waits for one.
struct Typist {
    Typist()
    {
        kit::headless::on_idle([this] {
            if (!keys.empty()) {
                kit::headless::push_key(keys.front());
                keys.pop_front();
            }
        });
    }
    ~Typist() { kit::headless::on_idle({}); }
    Typist(const Typist&) = delete;
    Typist& operator=(const Typist&) = delete;
    void type(std::string_view text)
    {
        for (char ch : text)
            keys.push_back(static_cast<unsigned char>(ch));
    }
    void press(int key) { keys.push_back(key); }

    std::deque<int> keys;
};

std::string contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

class Commands : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kit::headless::start(); }
    static void TearDownTestSuite() { kit::headless::stop(); }
    void SetUp() override
    {
        shell::register_designer_tables();
        store::current() = store::Current{};
        store::Current& c = store::current();
        put(c.open_project.directory, data.dir().string());
        c.database = data.file();
        c.index = data.index();
        store::WindowRecord r = window_record("MAIN", 5, 10, 15, 60);
        r.box_type = 1;
        window = window_object(r);
        c.window = window.get();
        c.window_record = window->record.get();
        c.current_kind = 0;
        c.selection_kind = 0;
        // Section files are made in the current directory.
        saved_dir = fs::current_path();
        fs::current_path(data.dir());
    }
    void TearDown() override
    {
        fs::current_path(saved_dir);
        store::current() = store::Current{};
    }

    // The file name field starts as the project directory and "/": End
    // keeps it and the name is typed after it.
    void type_source_dialog(Typist& t, std::string_view file, std::string_view function,
                            int answer = 0)
    {
        t.press(KEY_END);
        t.type(file);
        t.press(KEY_ENTER);
        if (answer)
            t.press(answer);
        t.type(function);
        t.press(KEY_ENTER);
    }

    Database data{"commands"};
    std::unique_ptr<store::WindowObject> window;
    fs::path saved_dir;
};

}  // namespace

TEST_F(Commands, SourceCommandWritesThenAppendsWhenAsked)
{
    const fs::path out = data.dir() / "win.c";
    {
        Typist t;
        type_source_dialog(t, "win.c", "OpenMain");
        codegen::source_command();
        EXPECT_TRUE(t.keys.empty());
    }
    const std::string first = contents(out);
    EXPECT_EQ(first.rfind("/*  File: " + out.string() + "\n\n    Created by", 0), 0u) << first;
    EXPECT_NE(first.find("int OpenMain(void)\n"), std::string::npos);
    {
        Typist t;
        type_source_dialog(t, "win.c", "OpenMain", 'A');
        codegen::source_command();
        EXPECT_TRUE(t.keys.empty());
    }
    const std::string both = contents(out);
    ASSERT_EQ(both.rfind(first, 0), 0u);
    EXPECT_EQ(both.substr(first.size()).rfind("\n\n/*  File: " + out.string() + "\n\n    Updated by", 0), 0u)
        << both;
}

TEST_F(Commands, SourceCommandWritesNothingOnEscOrWithoutSelection)
{
    {
        Typist t;
        t.press(KEY_END);
        t.type("esc.c");
        t.press(KEY_ESC);
        codegen::source_command();
    }
    EXPECT_FALSE(fs::exists(data.dir() / "esc.c"));

    store::current().selection_kind = -1;
    store::current().current_kind = -1;
    Typist t;
    type_source_dialog(t, "none.c", "F");
    const std::size_t typed = t.keys.size();
    codegen::source_command();
    EXPECT_EQ(t.keys.size(), typed) << "no dialog ran";
    EXPECT_FALSE(fs::exists(data.dir() / "none.c"));
}

namespace {

// Runs a command while a watcher answers each wait: first the keys typed,
// then whether the screen shows `message` (the box is closed with Enter).
bool shows_message(Typist& t, const char* message, void (*command)())
{
    bool shown = false;
    kit::headless::on_idle([&] {
        if (!t.keys.empty()) {
            kit::headless::push_key(t.keys.front());
            t.keys.pop_front();
            return;
        }
        shown = shown || kit::headless::dump().find(message) != std::string::npos;
        kit::headless::push_key(KEY_ENTER);
    });
    command();
    kit::headless::on_idle({});
    return shown;
}

}  // namespace

// A blank function name and a file that cannot be opened are said in the
// message box, and nothing is written.
TEST_F(Commands, SourceCommandRefusesABlankNameAndSaysWhenTheFileCannotBeOpened)
{
    struct Case {
        const char *what, *file, *function, *message;
    };
    const Case cases[] = {
        {"blank name", "noname.c", "", "function name."},
        {"no such directory", "no/such/dir.c", "OpenMain", "The source file could not be opened:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Typist t;
        type_source_dialog(t, c.file, c.function);
        EXPECT_TRUE(shows_message(t, c.message, codegen::source_command));
        EXPECT_FALSE(fs::exists(data.dir() / c.file));
    }
}

TEST_F(Commands, HeaderCommandWritesTheDatabaseAndCleansUp)
{
    ASSERT_GE(data.add(*window->record), 0);
    {
        Typist t;
        t.press(KEY_END);
        t.type("all.h");
        t.press(KEY_ENTER);
        EXPECT_EQ(codegen::header_command(), 0);
    }
    const std::string text = contents(data.dir() / "all.h");
    EXPECT_EQ(text.rfind("/***********************  HEADER FILE", 0), 0u);
    EXPECT_NE(text.find("#define MAIN              0\n"), std::string::npos);
    // Only the database files and the header are left in the directory.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(data.dir()))
        files += entry.path().extension() == ".DDD" || entry.path().extension() == ".III" ||
                         entry.path().filename() == "all.h"
                     ? 0
                     : 1;
    EXPECT_EQ(files, 0);

    Typist t;
    t.press(KEY_ESC);
    EXPECT_EQ(codegen::header_command(), -1);
    EXPECT_EQ(contents(data.dir() / "all.h"), text);
}

// A failed write is said in the message box, for the source and for the
// header alike: /dev/full takes the open and refuses every byte.
TEST_F(Commands, OutputThatCannotBeWrittenIsReported)
{
    ASSERT_GE(data.add(*window->record), 0);
    {
        // The file field starts as the directory; typing replaces it.
        Typist t;
        t.type("/dev/full");
        t.press(KEY_ENTER);
        t.press('A');  // "Delete or Append": it exists
        t.type("OpenMain");
        t.press(KEY_ENTER);
        EXPECT_TRUE(shows_message(t, "The source file could not be written:", codegen::source_command));
        EXPECT_TRUE(t.keys.empty());
    }
    {
        Typist t;
        t.type("/dev/full");
        t.press(KEY_ENTER);
        t.press('A');
        EXPECT_TRUE(shows_message(t, "The header file could not be written:", [] {
            EXPECT_EQ(codegen::header_command(), -1);
        }));
        EXPECT_TRUE(t.keys.empty());
    }
}

// The section files are made beside the header, not in the current
// directory, which may be gone; none is left behind.
TEST_F(Commands, HeaderSectionFilesLieBesideTheOutput)
{
    ASSERT_GE(data.add(*window->record), 0);
    const fs::path gone = data.dir() / "gone";
    fs::create_directory(gone);
    fs::current_path(gone);
    fs::remove(gone);
    Typist t;
    t.press(KEY_END);
    t.type("beside.h");
    t.press(KEY_ENTER);
    EXPECT_EQ(codegen::header_command(), 0);
    fs::current_path(data.dir());
    EXPECT_NE(contents(data.dir() / "beside.h").find("#define MAIN"), std::string::npos);
    for (const auto& entry : fs::directory_iterator(data.dir()))
        EXPECT_NE(entry.path().filename().string().find_first_of("0123456789"), 0u) << entry.path();
}

// A write that fails half way (here a file-size limit, the designer
// ignoring SIGXFSZ as it does) puts the file back as it was: a new file is
// removed, an appended-to one cut back to its old contents.
TEST_F(Commands, AFailedOutputIsPutBack)
{
    const fs::path fresh = data.dir() / "fresh.c";
    const fs::path old = data.dir() / "old.c";
    std::ofstream(old) << "int kept;\n";
    for (const fs::path& file : {fresh, old}) {
        SCOPED_TRACE(file);
        const pid_t child = fork();
        if (child == 0) {
            const rlimit small{200, 200};  // a window's function is longer
            setrlimit(RLIMIT_FSIZE, &small);
            std::signal(SIGXFSZ, SIG_IGN);
            const std::string path = file.string();
            codegen::OutputFile out;
            if (!out.open(path))
                _exit(2);
            codegen::SourceFrame frame{.path = path, .function = "OpenMain"};
            codegen::write_window_source(out.get(), frame, *window);
            _exit(out.close() ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << "the failure is reported";
    }
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(contents(old), "int kept;\n");
}
