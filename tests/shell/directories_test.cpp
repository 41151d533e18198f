// Tests of where the designer keeps its project list and finds its help
// file: the environment and the program's directory decide, for a build
// tree and for an installed program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/directories.h"

namespace {

namespace fs = std::filesystem;
using shell::DataSource;

// Sets the variables the lookups read for one test and puts back what
// they were.
class Environment {
public:
    // Clears the variables after saving them, so the settings of whoever runs the tests cannot
    // decide a lookup.
    Environment()
    {
        for (const char *name : names) {
            const char *value = std::getenv(name);
            // The value is copied before the variable is unset, since getenv's pointer need not
            // stay valid after that. An empty optional means unset, which differs from set to an
            // empty string.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
    }
    ~Environment()
    {
        for (const auto &[name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    // An empty value leaves the variable as it is and does not clear it, so callers must unset it
    // first.
    static void set(const char *name, const std::string &value)
    {
        if (!value.empty())
            ::setenv(name, value.c_str(), 1);
    }

private:
    // Only these names are saved and restored; a further variable set by a test would leak into
    // the tests after it.
    static constexpr const char *names[] = {"KORVANE_HOME", "XDG_DATA_HOME", "HOME"};
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class Directories : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time apart; the removal clears
        // what an earlier process with the same id may have left.
        root_ = fs::temp_directory_path() / ("korvane-dirs-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "prefix" / "bin");
        root_ = fs::canonical(root_);  // as the help file lookup answers it
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string path(const std::string &relative) const { return (root_ / relative).string(); }
    // Only the file's existence matters to these tests, so the same line serves for the help file
    // and for CMakeCache.txt. The parent directory must exist, or no file is made and no error is
    // shown.
    void touch(const std::string &relative) const { std::ofstream(root_ / relative) << "@1\n"; }

    fs::path root_;
    // As a member it is built before SetUp and destroyed after TearDown, so the variables come
    // back even when an assertion ends the test early.
    Environment environment_;
};

TEST_F(Directories, ProjectListDirectoryByEnvironmentAndBuildTree)
{
    struct Case {
        const char *what;
        bool build_tree;            // CMakeCache.txt beside the program
        std::string korvane_home, xdg, home;
        std::string expected;       // relative to the test's root, "" for none
        DataSource source;
    };
    const std::string bin = "prefix/bin";
    // The first case sets everything, and the later ones take the winner away step by step, so
    // each expected path also shows the order of precedence.
    const Case cases[] = {
        {"KORVANE_HOME wins over everything", true, path("kh"), path("xdg"), path("h"), "kh",
         DataSource::korvane_home},
        {"a build tree keeps it beside the program", true, "", path("xdg"), path("h"), bin,
         DataSource::build_tree},
        {"installed: XDG_DATA_HOME", false, "", path("xdg"), path("h"), "xdg/korvane",
         DataSource::xdg_data_home},
        {"installed with only HOME", false, "", "", path("h"), "h/.local/share/korvane",
         DataSource::home},
        {"a relative XDG_DATA_HOME is ignored", false, "", "rel/xdg", path("h"),
         "h/.local/share/korvane", DataSource::home},
        {"nothing names one", false, "", "", "", "", DataSource::none},
    };
    for (const Case &c : cases) {
        // The cases share one root, so the marker of the build tree case before has to go;
        // removing a missing file is no error.
        fs::remove(root_ / bin / "CMakeCache.txt");
        if (c.build_tree)
            touch(bin + "/CMakeCache.txt");
        ::unsetenv("KORVANE_HOME");
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("HOME");
        // The unsets above are needed because set() skips empty values: otherwise the first case's
        // KORVANE_HOME would still win in the second.
        Environment::set("KORVANE_HOME", c.korvane_home);
        Environment::set("XDG_DATA_HOME", c.xdg);
        Environment::set("HOME", c.home);
        // Directories such as kh and xdg are not created here, so the lookup has to name them
        // without asking whether they exist.
        const shell::DataDirectory got = shell::data_directory(path(bin));
        // No directory is compared as a bare empty string, because path("") would give the root
        // itself.
        EXPECT_EQ(got.path, c.expected.empty() ? "" : path(c.expected)) << c.what;
        EXPECT_EQ(got.source, c.source) << c.what;
    }
}

TEST_F(Directories, MakeDirectoryMakesTheMissingOnesOrSaysWhyNot)
{
    // An empty answer means success; here four levels are missing, from h down to korvane.
    EXPECT_EQ(shell::make_directory(path("h/.local/share/korvane")), "");
    EXPECT_TRUE(fs::is_directory(root_ / "h/.local/share/korvane"));
    EXPECT_EQ(shell::make_directory(path("h/.local/share/korvane")), "");  // there already

    // A plain file stands in the way first as the last part of the path, then as a parent; both
    // give the same message.
    touch("file");
    EXPECT_EQ(shell::make_directory(path("file")), "Not a directory");
    EXPECT_EQ(shell::make_directory(path("file/korvane")), "Not a directory");
    EXPECT_FALSE(fs::exists(root_ / "file/korvane"));
}

TEST_F(Directories, HelpFileFromKorvaneHomeBesideTheProgramThenShare)
{
    const std::string bin = path("prefix/bin");
    fs::create_directories(root_ / "kh");
    fs::create_directories(root_ / "prefix/share/korvane");
    ::setenv("KORVANE_HOME", path("kh").c_str(), 1);
    // None there: the one beside the program, for the kit's notice.
    EXPECT_EQ(shell::help_file(bin), bin + "/KORVANE.HLP");
    // The files are added from the lowest priority to the highest and stay there, so each new one
    // must change the answer. In the opposite order the first file would hide the others.
    touch("prefix/share/korvane/KORVANE.HLP");
    EXPECT_EQ(shell::help_file(bin), path("prefix/share/korvane/KORVANE.HLP"));
    touch("prefix/bin/KORVANE.HLP");
    EXPECT_EQ(shell::help_file(bin), bin + "/KORVANE.HLP");
    touch("kh/KORVANE.HLP");
    EXPECT_EQ(shell::help_file(bin), path("kh/KORVANE.HLP"));
}

}  // namespace
