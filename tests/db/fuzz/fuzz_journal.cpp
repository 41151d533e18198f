// libFuzzer target: an input is a rollback journal and its options (see
// journal.h), recovered beside a small object database; a check that does
// not hold aborts with its reason.
#include <cstdio>
#include <cstdlib>

#include "journal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static const std::string dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvjournal-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    db::db_init();
    return pattern;
  }();
  const std::string problem = dbfuzz::recover(dir, bytes, size);
  if (!problem.empty()) {
    std::fprintf(stderr, "journal recovery: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
