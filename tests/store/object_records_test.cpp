// The object-record harness (the fuzz target's) on crafted inputs and on
// the saved corpus: records that a damaged or foreign database may hold,
// taken through loading, drawing, the hit test, the generators, saving and
// copying.  Run in the sanitizer build, any read past a record fails here.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/object_records.h"
#include "headless.h"
#include "shell/startup.h"
#include "store/db/db.h"
#include "store/records.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

enum Kind { window, form, menu, string, func_key, field, item, form_window, menu_window };
enum Owner { main_owner, sub_owner, edit_owner, bar_owner };

Bytes filled(std::size_t size, std::uint8_t byte) { return Bytes(size, byte); }

// A window record body (after the key) with sane corners: rows 2-10,
// columns 5-40, a border, and the counts given.
Bytes window_body(int strings, int keys)
{
    store::WindowRecord w{};
    w.top = 2;
    w.left = 5;
    w.bottom = 10;
    w.right = 40;
    w.box_type = 1;
    w.border_attr = w.window_attr = 0x1E;
    w.shadow_attr = -1;
    w.title_pos = 1;
    w.string_count = static_cast<int16_t>(strings);
    w.key_count = static_cast<int16_t>(keys);
    std::memset(w.title, 'T', sizeof w.title);
    const auto* p = reinterpret_cast<const std::uint8_t*>(&w);
    return Bytes(p + sizeof w.key, p + sizeof w);
}

Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class ObjectRecords : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db::db_init();
        kit::headless::start();
        shell::register_designer_tables();
    }
    static void TearDownTestSuite() { kit::headless::stop(); }
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("kvobjrec_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    void run(const Bytes& input) { objfuzz::exercise(input.data(), input.size(), dir.string()); }
    fs::path dir;
};

}  // namespace

using objfuzz::record_input;

TEST_F(ObjectRecords, TextsFilledToTheirLastByte)
{
    // A form whose field has a picture of 158 non-NUL bytes, a window whose
    // text and key fill their records, a menu whose item fills its own.
    run(join({record_input(form, edit_owner, 0, filled(256 - 39, 0x41)),
              record_input(form_window, edit_owner, 0, window_body(0, 0)),
              record_input(field, edit_owner, 0, filled(384 - 39, 'X')),
              record_input(field, edit_owner, 1, filled(384 - 39, '9')),
              record_input(window, main_owner, 0, window_body(1, 1)),
              record_input(string, main_owner, 0, filled(256 - 39, 'S')),
              record_input(func_key, main_owner, 0, filled(128 - 39, 'K')),
              record_input(menu, bar_owner, 0, filled(128 - 39, 0x01)),
              record_input(menu_window, bar_owner, 0, window_body(0, 0)),
              record_input(item, bar_owner, 0, filled(384 - 39, 'I'))}));
}

TEST_F(ObjectRecords, OneKeyTwiceAndMenusThatNameEachOther)
{
    Bytes item_to_sub = filled(384 - 39, 0);
    std::memcpy(item_to_sub.data() + 46 - 39, "SUB                             ", 32);
    Bytes item_to_bar = item_to_sub;
    std::memcpy(item_to_bar.data() + 46 - 39, "BAR                             ", 32);
    run(join({record_input(window, main_owner, 0, window_body(0, 0)),
              record_input(window, main_owner, 0, window_body(0, 0)),
              record_input(menu, bar_owner, 0, filled(128 - 39, 0)),
              record_input(menu, sub_owner, 0, filled(128 - 39, 0)),
              record_input(item, bar_owner, 0, item_to_sub),
              record_input(item, sub_owner, 0, item_to_bar),
              record_input(item, sub_owner, 0, item_to_bar)}));
}

TEST_F(ObjectRecords, OwnersWithoutTheirNulAndShortRecords)
{
    Bytes raw_owner(33, 'Z');
    run(join({record_input(window, 0x80, 0, join({raw_owner, window_body(0, 0)})),
              record_input(form, main_owner, 0, {}),
              record_input(field, main_owner, 7, {1, 2, 3})}));
}

// Inputs kept from fuzzing runs: each must go through as the crafted ones.
TEST_F(ObjectRecords, TheSavedCorpus)
{
    int inputs = 0;
    for (const auto& entry : fs::directory_iterator(OBJECT_CORPUS_DIR)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        run(Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        ++inputs;
    }
    EXPECT_GT(inputs, 0);
}
