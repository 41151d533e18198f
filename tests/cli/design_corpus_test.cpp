// The stored inputs of the design file fuzz target (tests/cli/corpus): texts
// the reader refuses with FILE:LINE, and texts it takes that must come back
// whole through the writer and through a database (fuzz/design_round_trip.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "fuzz/design_round_trip.h"
#include "store/db/db.h"

namespace fs = std::filesystem;

namespace {

TEST(DesignCorpus, EveryStoredInputIsRefusedWithItsLineOrComesBackWhole)
{
    std::string dir = (fs::temp_directory_path() / "kvdesign-corpus-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    db::db_shutdown();
    ASSERT_EQ(db::db_init(), 0);
    int inputs = 0;
    for (const auto& entry : fs::directory_iterator(DESIGN_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ("", kvdfuzz::round_trip(text, dir)) << entry.path().filename().string();
        ++inputs;
    }
    db::db_shutdown();
    fs::remove_all(dir);
    EXPECT_GT(inputs, 10);
}

}  // namespace
