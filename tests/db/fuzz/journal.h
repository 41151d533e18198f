// A rollback journal of unknown content beside a small object database,
// recovered as opening the database recovers it, then the database worked
// as exercise.h works it. Shared by the journal fuzz target and the journal
// corpus test. Whatever the journal holds, recovery ends without a crash
// and either
//  - refuses it (damaged, for other files, unreadable) and leaves every
//    file as it was, the journal included; or
//  - applies it, which only a whole journal for these files may be: every
//    sealed entry's original bytes are back in their file, each file has
//    its original length, and the journal is gone.
//
// Input: one byte of options, then the journal.
//   bit 0  the checksums of the header, both seals and every whole entry
//          are made right, so that the checks behind them are reached
//   bit 1  (before that) the first seal is made to count every whole entry:
//          sequence 1, the length up to the end of the last whole entry
//   bit 2  the journal is a symbolic link to a file holding these bytes
//   bit 3  a stale temporary journal lies beside it too
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine.h"
#include "exercise.h"

namespace dbfuzz {

inline constexpr std::uint8_t fix_checksums = 1, seal_everything = 2, journal_link = 4, stale_temporary = 8;

using Bytes = std::vector<std::byte>;

inline Bytes read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Bytes out(chars.size());
  if (!chars.empty()) std::memcpy(out.data(), chars.data(), chars.size());
  return out;
}

inline void write_all(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

template <typename T>
T load_at(const Bytes& bytes, std::size_t offset) {
  T value{};
  if (offset + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

template <typename T>
void store_at(Bytes& bytes, std::size_t offset, T value) {
  if (offset + sizeof value <= bytes.size()) std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// The data and index file of the database the journals lie beside: twelve
// records of three kinds, two of them deleted, made once in `scratch`.
inline const std::pair<Bytes, Bytes>& small_database(const std::string& scratch) {
  static const std::pair<Bytes, Bytes> files = [&] {
    std::filesystem::create_directories(scratch);
    std::int16_t index = -1;
    const db::IndexDefinition def = db::object_index_definition(index, index_name);
    const std::int16_t file = db::db_create_set(scratch, data_name, -1, std::span(&def, 1));
    for (std::uint32_t s = 0; file >= 0 && s < 12; ++s) {
      std::vector<std::byte> record(64 + 16 * s, std::byte(0x30 + s));
      const db::ObjectKey key = db::make_object_key(static_cast<std::int16_t>(50 + 10 * (s % 3)), "J", s);
      std::memcpy(record.data(), &key, sizeof key);
      db::db_add(file, record);
      if (s % 5 == 3) db::db_delete(file, index);
    }
    db::db_close(file);
    std::pair<Bytes, Bytes> out{read_all(scratch + "/" + data_name), read_all(scratch + "/" + index_name)};
    std::filesystem::remove_all(scratch);
    return out;
  }();
  return files;
}

// The entries of a journal walked from the first one while they are whole:
// their offsets in the journal.
inline std::vector<std::size_t> whole_entries(const Bytes& j, std::size_t start, std::size_t end) {
  std::vector<std::size_t> out;
  for (std::size_t at = start; at + sizeof(db::format::JournalEntry) + 4 <= end;) {
    const auto length = load_at<std::uint32_t>(j, at + 9);
    const std::size_t next = at + sizeof(db::format::JournalEntry) + length + 4;
    if (length > end || next > end) break;
    out.push_back(at);
    at = next;
  }
  return out;
}

inline void put_crc(Bytes& j, std::size_t from, std::size_t length) {
  if (from + length + 4 > j.size()) return;
  store_at(j, from + length, db::detail::crc32(std::span(j).subspan(from, length)));
}

// The journal an input describes, its options applied.
inline Bytes journal_of(const std::uint8_t* bytes, std::size_t size, std::uint8_t& options) {
  options = size ? bytes[0] : 0;
  Bytes j(reinterpret_cast<const std::byte*>(bytes) + (size ? 1 : 0), reinterpret_cast<const std::byte*>(bytes) + size);
  const std::size_t h = load_at<std::uint16_t>(j, 6);
  constexpr std::size_t seal = sizeof(db::format::JournalSeal);
  const std::size_t start = h + 2 * seal;
  if (h < sizeof(db::format::JournalHeader) + 4 || start > j.size()) return j;
  const std::vector<std::size_t> entries = whole_entries(j, start, j.size());
  if (options & seal_everything) {
    const std::size_t end = entries.empty() ? start
                                            : entries.back() + sizeof(db::format::JournalEntry) +
                                                  load_at<std::uint32_t>(j, entries.back() + 9) + 4;
    store_at(j, h, std::uint32_t{1});
    store_at(j, h + 4, static_cast<std::int64_t>(end));
    store_at(j, h + 12, static_cast<std::uint32_t>(entries.size()));
  }
  if (options & fix_checksums) {
    put_crc(j, 0, h - 4);
    put_crc(j, h, seal - 4);
    put_crc(j, h + seal, seal - 4);
    for (const std::size_t at : entries)
      put_crc(j, at, sizeof(db::format::JournalEntry) + load_at<std::uint32_t>(j, at + 9));
  }
  return j;
}

// Every file in the directory with its bytes (a link as "-> target").
inline std::map<std::string, Bytes> directory_image(const std::string& dir) {
  std::map<std::string, Bytes> image;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_symlink()) {
      const std::string target = std::filesystem::read_symlink(entry.path()).string();
      image[name] = Bytes(reinterpret_cast<const std::byte*>(target.data()),
                          reinterpret_cast<const std::byte*>(target.data() + target.size()));
    } else {
      image[name] = read_all(entry.path().string());
    }
  }
  return image;
}

// What applying the (whole) journal `j` must make of the files in `image`.
inline void apply_to(std::map<std::string, Bytes>& image, const Bytes& j) {
  using namespace db::format;
  const auto count = load_at<std::uint16_t>(j, 4);
  const std::size_t h = load_at<std::uint16_t>(j, 6);
  std::vector<std::pair<std::string, std::int64_t>> files;
  std::size_t at = sizeof(JournalHeader);
  for (int i = 0; i < count; ++i) {
    const auto d = load_at<JournalFile>(j, at);
    at += sizeof d;
    files.emplace_back(std::string(reinterpret_cast<const char*>(j.data() + at), d.name_length), d.original_length);
    at += d.name_length;
  }
  JournalSeal seal{};
  for (int slot = 0; slot < 2; ++slot) {
    const auto s = load_at<JournalSeal>(j, h + slot * sizeof(JournalSeal));
    const bool whole = s.sequence != 0 &&
                       db::detail::crc32(std::as_bytes(std::span(&s, 1)).first(offsetof(JournalSeal, crc))) == s.crc;
    if (whole && s.sequence > seal.sequence) seal = s;
  }
  for (const std::size_t e : whole_entries(j, h + 2 * sizeof(JournalSeal), static_cast<std::size_t>(seal.sealed_length))) {
    const auto head = load_at<JournalEntry>(j, e);
    Bytes& file = image[files[head.file].first];
    const std::size_t end = static_cast<std::size_t>(head.offset) + head.length;
    if (file.size() < end) file.resize(end);
    std::memcpy(file.data() + head.offset, j.data() + e + sizeof head, head.length);
  }
  for (const auto& [name, length] : files) image[name].resize(static_cast<std::size_t>(length));
}

// Runs one input in `dir` (emptied first); "" or what did not hold.
inline std::string recover(const std::string& dir, const std::uint8_t* bytes, std::size_t size) {
  const auto& [data, index] = small_database(dir + "/.made");
  for (const auto& entry : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(entry.path());
  std::uint8_t options = 0;
  const Bytes journal = journal_of(bytes, size, options);
  const std::string data_path = dir + "/" + data_name;
  const std::string journal_path = data_path + db::format::journal_suffix;
  write_all(data_path, data);
  write_all(dir + "/" + index_name, index);
  if (options & journal_link) {
    write_all(dir + "/elsewhere", journal);
    std::filesystem::create_symlink("elsewhere", journal_path);
  } else {
    write_all(journal_path, journal);
  }
  if (options & stale_temporary) write_all(data_path + db::format::journal_new_suffix, Bytes(7, std::byte{1}));
  std::map<std::string, Bytes> before = directory_image(dir);
  before.erase(data_name + std::string(db::format::journal_new_suffix));  // removed first, whatever follows

  // As the opener that holds the exclusive lock recovers it.
  bool played_back = false;
  const std::int16_t rc = db::detail::recover_journal(data_path, true, &played_back);
  std::map<std::string, Bytes> after = directory_image(dir);
  std::string problem;
  if (rc != 0) {
    if (after != before) problem = "a refused journal (" + std::to_string(rc) + ") changed the files";
  } else if (options & journal_link) {
    problem = "a journal that is a link was applied";
  } else if (!played_back) {
    problem = "a journal taken without being played back";
  } else {
    before.erase(data_name + std::string(db::format::journal_suffix));
    apply_to(before, journal);
    if (after != before) problem = "the files are not what the journal restores";
  }
  if (problem.empty()) {
    std::int16_t handle;
    exercise(dir, handle);
  }
  return problem;
}

}  // namespace dbfuzz
