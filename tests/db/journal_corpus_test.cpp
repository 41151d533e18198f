// The stored inputs of the journal fuzz target (tests/db/journal_corpus):
// journals of real transactions on the small database of fuzz/journal.h,
// and what fuzzing made of them. Each is refused with every file left as it
// was, or applied exactly, and the database is worked afterwards.
#include "fuzz/journal.h"
#include "support.h"

namespace dbtest {
namespace {

class JournalCorpusTest : public DbTest {};

TEST_F(JournalCorpusTest, EveryStoredJournalIsRefusedUntouchedOrAppliedExactly) {
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(JOURNAL_CORPUS_DIR)) {
    const Bytes bytes = read_file(entry.path().string());
    EXPECT_EQ("", dbfuzz::recover(dir, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
        << entry.path().filename().string();
    for (int k = 0; k < 10; ++k) EXPECT_EQ(db::db_close(k), db::err::file_not_open);
    ++inputs;
  }
  EXPECT_GT(inputs, 5);
}

}  // namespace
}  // namespace dbtest
