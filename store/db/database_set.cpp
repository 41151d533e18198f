// A data file opened or created together with its indexes, and the object
// database's record key.
#include <algorithm>
#include <cstring>

#include "engine.h"

namespace db {
namespace {

std::string join(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && !path.ends_with('/')) path += '/';
  path += name;
  return path;
}

// ix_open's answers for a file that is not an index, or whose header or key
// part descriptions are damaged.
bool header_unusable(std::int16_t rc) {
  return rc == err::bad_tag || rc == err::index_header_read || rc == err::part_read;
}

}  // namespace

std::int16_t db_open_set(std::string_view directory, std::string_view data_name,
                         std::span<const IndexDefinition> definitions) {
  std::int16_t file = db_open(join(directory, data_name));
  if (file < 0) return file;
  for (const auto& definition : definitions) {
    const std::string path = join(directory, definition.file_name);
    std::int16_t rc = ix_open(file, path, definition.keep_position);
    // A data file without its index (a crash between creating the two, or a
    // lost file), or with an index whose header no longer describes a key,
    // gets the index back from its definition, built from the data file: the
    // index holds nothing that the data file does not.
    if (definition.key && (rc == err::index_missing || header_unusable(rc))) {
      if (rc != err::index_missing) detail::io().remove(path);
      rc = ix_create(file, path, definition.order, definition.keep_position, *definition.key);
      if (rc < 0) {
        db_close(file);
        return rc;
      }
    }
    if (definition.handle) *definition.handle = rc;
  }
  return file;
}

std::int16_t db_create_set(std::string_view directory, std::string_view data_name, std::int32_t record_length,
                           std::span<const IndexDefinition> definitions) {
  std::int16_t file = db_create(join(directory, data_name), record_length);
  if (file < 0) return file;
  for (const auto& definition : definitions) {
    std::int16_t rc = definition.key ? ix_create(file, join(directory, definition.file_name), definition.order,
                                                 definition.keep_position, *definition.key)
                                     : err::bad_part_count;  // no key description: no parts
    if (rc < 0) {
      db_close(file);
      return rc;
    }
    if (definition.handle) *definition.handle = rc;
  }
  return file;
}

ObjectKey make_object_key(std::int16_t type, std::string_view name, std::uint32_t sequence) {
  ObjectKey key{};
  key.type = type;
  std::memset(key.owner, ' ', 32);
  std::memcpy(key.owner, name.data(), std::min<std::size_t>(name.size(), 32));
  key.owner[32] = '\0';
  key.sequence = sequence;
  return key;
}

}  // namespace db
