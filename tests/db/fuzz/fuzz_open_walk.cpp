// libFuzzer target: an input is a data file and an index file (see
// split_input); both are written to a private directory, opened as the
// object database and exercised.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "exercise.h"

namespace {

std::string fuzz_directory() {
  static const std::string dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvdb-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    db::db_init();
    return pattern;
  }();
  return dir;
}

void write_whole(const std::string& path, const std::vector<std::byte>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string dir = fuzz_directory();
  const dbfuzz::FilePair pair = dbfuzz::split_input(bytes, size);
  for (const auto& entry : std::filesystem::directory_iterator(dir)) std::filesystem::remove(entry.path());
  write_whole(dir + "/" + dbfuzz::data_name, pair.data);
  if (!pair.index.empty()) write_whole(dir + "/" + dbfuzz::index_name, pair.index);
  std::int16_t index;
  dbfuzz::exercise(dir, index);
  return 0;
}
