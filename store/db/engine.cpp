// The engine's one state object, the number checks every operation starts
// with, positioned reads and writes, and the engine lifecycle.
#include "engine.h"

namespace db {
namespace detail {

Engine& engine() {
  static Engine state;
  return state;
}

std::int16_t open_file(int file, DataFile*& out) {
  if (file < 0 || file >= max_files) return err::bad_file_number;
  DataFile& f = engine().files[file];
  if (f.state != DataFile::State::open) return err::file_not_open;
  out = &f;
  return 0;
}

std::int16_t open_index(int file, int index, DataFile*& data, Index*& out) {
  if (std::int16_t rc = open_file(file, data)) return rc;
  if (index < 0 || index >= max_indexes) return err::bad_index_number;
  if (!data->indexes[index]) return err::index_not_open;
  out = data->indexes[index].get();
  return 0;
}

std::int16_t read_bytes(int handle, std::int64_t position, std::span<std::byte> bytes,
                        std::int16_t seek_error, std::int16_t read_error) {
  if (!io().seek(handle, position)) return seek_error;
  if (io().read(handle, bytes) != static_cast<std::int64_t>(bytes.size())) return read_error;
  return 0;
}

std::int16_t write_bytes(int handle, std::int64_t position, std::span<const std::byte> bytes,
                         std::int16_t seek_error, std::int16_t write_error) {
  if (!io().seek(handle, position)) return seek_error;
  if (io().write(handle, bytes) != static_cast<std::int64_t>(bytes.size())) return write_error;
  return 0;
}

}  // namespace detail

std::int16_t db_init() {
  auto& files = detail::engine().files;
  for (const auto& f : files)
    if (f.state != detail::DataFile::State::uninitialised) return err::already_initialised;
  for (auto& f : files) f.state = detail::DataFile::State::free;
  return 0;
}

void db_shutdown() {
  auto& files = detail::engine().files;
  for (int i = 0; i < detail::max_files; ++i) {
    if (files[i].state == detail::DataFile::State::open) db_close(i);
    files[i] = detail::DataFile{};
  }
}

}  // namespace db
