// Project record defaults and PROJECTS.LST, byte for byte.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/project_list.h"

namespace fs = std::filesystem;

namespace {

using store::ProjectRecord;

std::vector<unsigned char> bytes_of(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put16(std::array<unsigned char, 384>& b, int offset, int value)
{
    b[offset] = static_cast<unsigned char>(value & 0xFF);
    b[offset + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

// The built-in record written out from the layout, independently of the
// struct: every byte not named here is 0.
std::array<unsigned char, 384> expected_defaults()
{
    std::array<unsigned char, 384> b{};
    b[0] = ' ';
    b[41] = ' ';
    b[107] = ' ';
    put16(b, 116, 0xB1);
    put16(b, 118, 0x78);
    for (int base : {120, 152, 280}) {
        put16(b, base + 2, 1);
        put16(b, base + 4, 0x1E);
        put16(b, base + 6, 0x1E);
        put16(b, base + 8, 8);
        put16(b, base + 12, 1);
        put16(b, base + 14, 0x1F);
        b[base + 16] = ' ';
        b[base + 17] = ' ';
    }
    put16(b, 184, 0x70);
    put16(b, 186, 0x17);
    put16(b, 188, 1);
    b[192] = ' ';
    b[225] = ' ';
    b[260] = ' ';
    put16(b, 312, 0x70);
    put16(b, 314, 0x1F);
    put16(b, 316, 0x17);
    put16(b, 318, 0x1E);
    put16(b, 320, 0x1E);
    put16(b, 324, -1);
    put16(b, 326, 2);
    put16(b, 328, 0x60);
    b[332] = ' ';
    b[344] = ' ';
    return b;
}

std::unique_ptr<ProjectRecord> project(const char* name)
{
    auto p = store::new_record<ProjectRecord>();
    *p = store::default_project_record();
    store::set_padded(p->name, sizeof p->name, name, 40);
    return p;
}

class ListFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("korvane_list_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = store::project_list_path(dir.string());
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    std::string path;
    store::ListReserved reserved{};
};

}  // namespace

TEST(ProjectRecord, BuiltInDefaultsByteForByte)
{
    const ProjectRecord p = store::default_project_record();
    const auto expected = expected_defaults();
    unsigned char actual[384];
    std::memcpy(actual, &p, sizeof actual);
    for (int i = 0; i < 384; ++i)
        EXPECT_EQ(actual[i], expected[static_cast<std::size_t>(i)]) << "offset " << i;
}

TEST(ProjectRecord, ListFileLivesInTheProgramDirectory)
{
    EXPECT_EQ(store::project_list_path("/a/b"), "/a/b/PROJECTS.LST");
}

TEST_F(ListFile, OneProjectIs450BytesWithCountOneAndReadsBack)
{
    store::RecordList<ProjectRecord> list;
    list.append(project("ALPHA"));
    ASSERT_TRUE(store::write_project_list(path, list, reserved));

    const auto b = bytes_of(path);
    ASSERT_EQ(b.size(), 450u);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(b[i], 0) << "reserved byte " << i;
    EXPECT_EQ(b[64], 1);
    EXPECT_EQ(b[65], 0);
    EXPECT_EQ(std::memcmp(b.data() + 66, list.at(0)->get(), 384), 0);
    EXPECT_FALSE(fs::exists(path + ".new"));

    store::RecordList<ProjectRecord> back;
    store::ListReserved reserved_back{};
    EXPECT_EQ(store::read_project_list(path, back, reserved_back).state, store::ListState::whole);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(std::memcmp(back.at(0)->get(), list.at(0)->get(), 384), 0);
}

TEST_F(ListFile, RemovingAProjectShortensTheFileBy384AndKeepsTheReservedBlock)
{
    store::RecordList<ProjectRecord> list;
    list.append(project("ALPHA"));
    list.append(project("BETA"));
    for (int i = 0; i < 64; ++i)
        reserved[static_cast<std::size_t>(i)] = static_cast<char>(i + 1);
    ASSERT_TRUE(store::write_project_list(path, list, reserved));
    ASSERT_EQ(fs::file_size(path), 66u + 2 * 384);

    store::RecordList<ProjectRecord> read;
    store::ListReserved kept{};
    ASSERT_EQ(store::read_project_list(path, read, kept).state, store::ListState::whole);
    EXPECT_EQ(kept, reserved);
    read.remove(0);
    ASSERT_TRUE(store::write_project_list(path, read, kept));
    const auto b = bytes_of(path);
    ASSERT_EQ(b.size(), 66u + 384);
    EXPECT_EQ(b[64], 1);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[63], 64);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 66), 4), "BETA");
}

TEST_F(ListFile, AMissingListIsNoProjectsAndNotDamaged)
{
    store::RecordList<ProjectRecord> list;
    EXPECT_EQ(store::read_project_list(path, list, reserved).state, store::ListState::missing);
    EXPECT_TRUE(list.empty());
}

// Damaged lists: the records that are whole are taken (up to the count,
// read as the unsigned number it is) and the damage is reported.
TEST_F(ListFile, ADamagedListGivesTheProjectsThatAreThereAndSaysSo)
{
    store::RecordList<ProjectRecord> three;
    three.append(project("A"));
    three.append(project("B"));
    three.append(project("C"));
    struct Case {
        const char* what;
        int count;          // written over the file's count; -1 keeps 3
        long size;          // the file cut or grown to this; -1 keeps it
        std::size_t read;   // projects taken
        const char* problem;
    };
    const long whole = 66 + 3 * 384;
    const Case cases[] = {
        {"a count above 0x7FFF", 0x8000, -1, 3, "It ends before the 32768 projects it counts."},
        {"a count of 0xFFFF", 0xFFFF, -1, 3, "It ends before the 65535 projects it counts."},
        {"cut inside the second record", -1, 66 + 384 + 200, 1, "It ends before the 3 projects"},
        {"cut inside the header", -1, 40, 0, "It ends before its project count."},
        {"an empty file", -1, 0, 0, "It ends before its project count."},
        {"more than the count", 2, -1, 2, "It goes on after the 2 projects it counts."},
        {"a byte too many", -1, whole + 1, 3, "It goes on after the 3 projects it counts."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(store::write_project_list(path, three, reserved));
        if (c.count >= 0) {
            std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(64);
            const char count[2] = {static_cast<char>(c.count & 0xFF), static_cast<char>(c.count >> 8)};
            f.write(count, 2);
        }
        if (c.size >= 0)
            fs::resize_file(path, static_cast<std::uintmax_t>(c.size));
        store::RecordList<ProjectRecord> list;
        const store::ListReading read = store::read_project_list(path, list, reserved);
        EXPECT_EQ(read.state, store::ListState::damaged);
        EXPECT_EQ(read.problem.rfind(c.problem, 0), 0u) << read.problem;
        ASSERT_EQ(list.size(), c.read);
        for (std::size_t i = 0; i < c.read; ++i)
            EXPECT_EQ(list.at(i)->get()->name[0], "ABC"[i]);
    }
}

// Something that is not a regular file in the list's place is reported,
// and a FIFO without a writer does not hang the reading.
TEST_F(ListFile, AListThatIsNoRegularFileIsDamagedAndNeverWaitedFor)
{
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    store::RecordList<ProjectRecord> list;
    const store::ListReading fifo = store::read_project_list(path, list, reserved);
    EXPECT_EQ(fifo.state, store::ListState::damaged);
    EXPECT_EQ(fifo.problem, "It is not a regular file.");
    fs::remove(path);
    fs::create_directory(path);
    EXPECT_EQ(store::read_project_list(path, list, reserved).state, store::ListState::damaged);
    EXPECT_TRUE(list.empty());
}

// Text fields without their NUL in the file are cut at their width.
TEST_F(ListFile, TextFieldsAreTerminatedWithinTheirWidth)
{
    store::RecordList<ProjectRecord> list;
    auto p = project("FULL");
    std::memset(p->directory, 'd', sizeof p->directory);
    std::memset(p->database, 'n', sizeof p->database);
    std::memset(p->form_separators, 's', sizeof p->form_separators);
    std::memset(p->form_get_key, 'k', sizeof p->form_get_key);
    std::memset(p->name, 'N', sizeof p->name);
    list.append(std::move(p));
    ASSERT_TRUE(store::write_project_list(path, list, reserved));
    store::RecordList<ProjectRecord> back;
    ASSERT_EQ(store::read_project_list(path, back, reserved).state, store::ListState::whole);
    const ProjectRecord& r = **back.at(0);
    EXPECT_EQ(std::strlen(r.name), 40u);
    EXPECT_EQ(std::strlen(r.directory), sizeof r.directory - 1);
    EXPECT_EQ(std::strlen(r.database), sizeof r.database - 1);
    EXPECT_EQ(std::strlen(r.form_separators), sizeof r.form_separators - 1);
    EXPECT_EQ(std::strlen(r.form_get_key), sizeof r.form_get_key - 1);
}

// The list's new file and its backup are created afresh: a link planted
// at their names is never written through, and nothing is written.
TEST_F(ListFile, PlantedLinksAreNeverWrittenThrough)
{
    store::RecordList<ProjectRecord> list;
    list.append(project("ALPHA"));
    ASSERT_TRUE(store::write_project_list(path, list, reserved));
    const auto before = bytes_of(path);
    const fs::path target = dir / "precious";
    std::ofstream(target) << "keep me";
    for (const std::string& planted : {path + ".new", path + ".bak"}) {
        SCOPED_TRACE(planted);
        fs::create_symlink(target, planted);
        const bool written = planted.ends_with(".new") ? store::write_project_list(path, list, reserved)
                                                       : store::keep_backup(path);
        EXPECT_FALSE(written);
        EXPECT_TRUE(fs::is_symlink(planted));
        fs::remove(planted);
        // A dangling link does not make its target appear either.
        fs::create_symlink(dir / "made", planted);
        EXPECT_FALSE(planted.ends_with(".new") ? store::write_project_list(path, list, reserved)
                                               : store::keep_backup(path));
        EXPECT_FALSE(fs::exists(dir / "made"));
        fs::remove(planted);
    }
    const auto kept = bytes_of(target);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep me");
    EXPECT_EQ(bytes_of(path), before);

    // A stale backup of ours is replaced by a copy of the list.
    std::ofstream(path + ".bak") << "stale";
    ASSERT_TRUE(store::keep_backup(path));
    EXPECT_EQ(bytes_of(path + ".bak"), before);
}

TEST_F(ListFile, NamesArePaddedTo40OnLoad)
{
    store::RecordList<ProjectRecord> list;
    auto p = project("");
    std::memset(p->name, 0, sizeof p->name);
    std::memcpy(p->name, "SHORT", 5);
    list.append(std::move(p));
    ASSERT_TRUE(store::write_project_list(path, list, reserved));
    store::RecordList<ProjectRecord> back;
    ASSERT_EQ(store::read_project_list(path, back, reserved).state, store::ListState::whole);
    EXPECT_EQ(std::string(back.at(0)->get()->name), "SHORT" + std::string(35, ' '));
}

// The list is replaced only once the new one is complete: a list that
// cannot be written leaves the old file whole.
TEST_F(ListFile, AFailedWriteLeavesTheOldListWhole)
{
    store::RecordList<ProjectRecord> list;
    list.append(project("ALPHA"));
    ASSERT_TRUE(store::write_project_list(path, list, reserved));
    const auto before = bytes_of(path);

    list.append(project("BETA"));
    // The new file cannot be made: something else has its name.
    fs::create_directories(path + ".new/busy");
    EXPECT_FALSE(store::write_project_list(path, list, reserved));
    EXPECT_EQ(bytes_of(path), before);
    fs::remove_all(path + ".new");
    // The new file is written but cannot replace what has the list's name.
    fs::remove(path);
    fs::create_directories(path + "/busy");
    EXPECT_FALSE(store::write_project_list(path, list, reserved));
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_FALSE(fs::exists(path + ".new")) << "the new file is not left behind";
    EXPECT_FALSE(store::write_project_list((dir / "missing" / "PROJECTS.LST").string(), list,
                                           reserved));
}

// A writer that runs out of room half way through the new file, as on a
// full disk: killed there (the default for a file grown past its limit),
// or told by the failed write.  Either way the old list is read back whole.
TEST_F(ListFile, AWriteCutOffHalfWayLeavesTheOldListWhole)
{
    store::RecordList<ProjectRecord> list;
    list.append(project("ALPHA"));
    list.append(project("BETA"));
    ASSERT_TRUE(store::write_project_list(path, list, reserved));
    const auto before = bytes_of(path);
    list.append(project("GAMMA"));

    // The child's exit status: 0 written, 1 refused, or the signal it died of.
    auto write_limited = [&](bool killed) {
        const pid_t child = fork();
        if (child == 0) {
            const rlimit no_core{0, 0};
            const rlimit small{500, 500};  // the new file would be 1218 bytes
            setrlimit(RLIMIT_CORE, &no_core);
            setrlimit(RLIMIT_FSIZE, &small);
            std::signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
            _exit(store::write_project_list(path, list, reserved) ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    };
    auto old_list_is_whole = [&] {
        EXPECT_EQ(bytes_of(path), before);
        store::RecordList<ProjectRecord> back;
        store::ListReserved kept{};
        EXPECT_EQ(store::read_project_list(path, back, kept).state, store::ListState::whole);
        EXPECT_EQ(back.size(), 2u);
    };

    const int crashed = write_limited(true);
    ASSERT_TRUE(WIFSIGNALED(crashed));
    EXPECT_EQ(WTERMSIG(crashed), SIGXFSZ);
    old_list_is_whole();

    const int refused = write_limited(false);
    ASSERT_TRUE(WIFEXITED(refused));
    EXPECT_EQ(WEXITSTATUS(refused), 1) << "a failed write is reported";
    old_list_is_whole();
    EXPECT_FALSE(fs::exists(path + ".new")) << "the cut-off new file is not left behind";

    // The next write replaces the list, whatever a crash left beside it.
    ASSERT_TRUE(store::write_project_list(path, list, reserved));
    EXPECT_EQ(fs::file_size(path), 66u + 3 * 384);
}

TEST(ProjectOrder, SortingByNameAndFindingTheOpenProjectAgain)
{
    store::RecordList<ProjectRecord> list;
    list.append(project("CHARLIE"));
    list.append(project("BRAVO"));
    const ProjectRecord* open = list.at(0)->get();  // CHARLIE is open at 0
    list.append(project("ALPHA"));
    store::sort_projects(list);
    EXPECT_EQ(std::string(list.at(0)->get()->name, 5), "ALPHA");
    EXPECT_EQ(std::string(list.at(2)->get()->name, 7), "CHARLIE");
    EXPECT_EQ(store::find_project_block(list, open), 2);
    list.remove(0);
    EXPECT_EQ(store::find_project_block(list, open), 1);
    EXPECT_EQ(store::find_project_name(list, "BRAVO"), 0);
    EXPECT_EQ(store::find_project_name(list, "bravo"), -1);
    EXPECT_EQ(store::find_project_block(list, nullptr), -1);
}
