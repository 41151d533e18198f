// The rollback journal (format.h): writing it during a transaction, reading
// and checking it, and playing it back, by db_rollback or when a data file
// is opened with a journal left beside it.
//
// A journal is written under "<data file>.journal.new", flushed, and renamed
// to "<data file>.journal" only once its header is whole, so a journal at its
// name always starts with a complete header. Later entries are appended,
// flushed, and then counted by a new seal in the other of the two seal
// slots (flushed again), so a seal torn half way leaves the one before it.
// Before a journal is applied it is read through once: a header, both seals
// or an entry failing its checksum, or a file shorter than its sealed length,
// makes it damaged; one that names other files than those found beside it
// (another data file, a missing or foreign file, a file too short for its
// entries to restore) is for other files. Either way nothing is written.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "engine.h"

namespace db::detail {

namespace {

// CRC-32 (the reflected polynomial 0xEDB88320), eight bytes a step.
constexpr std::array<std::array<std::uint32_t, 256>, 8> make_crc_tables() {
  std::array<std::array<std::uint32_t, 256>, 8> t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  for (std::size_t i = 0; i < 256; ++i)
    for (std::size_t s = 1; s < 8; ++s) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
  return t;
}
constexpr auto crc_tables = make_crc_tables();

constexpr std::size_t entry_piece = 1 << 16;     // largest range in one entry
constexpr std::size_t pending_limit = 1 << 20;   // entries kept in memory before they are written

}  // namespace

std::uint32_t crc32(std::span<const std::byte> bytes, std::uint32_t crc) {
  const auto& t = crc_tables;
  crc = ~crc;
  const std::byte* p = bytes.data();
  std::size_t n = bytes.size();
  for (; n >= 8; p += 8, n -= 8) {
    std::uint32_t lo, hi;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + 4, 4);
    lo ^= crc;
    crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
          t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
  }
  for (; n > 0; ++p, --n) crc = t[0][(crc ^ std::to_integer<std::uint32_t>(*p)) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::string base_name(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

Journal::Journal(std::string data_path, std::vector<File> files)
    : path_(std::move(data_path) + format::journal_suffix), files_(std::move(files)) {
  header_length_ = sizeof(format::JournalHeader) + 4;
  for (const File& f : files_) header_length_ += sizeof(format::JournalFile) + f.name.size();
}

Journal::~Journal() { abandon(); }

std::vector<std::byte> Journal::header_bytes() const {
  std::vector<std::byte> out(header_length_);
  format::JournalHeader h{.tag = {}, .file_count = static_cast<std::uint16_t>(files_.size()),
                          .header_length = static_cast<std::uint16_t>(header_length_)};
  h.tag[0] = static_cast<char>(format::tag_byte);
  std::memcpy(h.tag + 1, format::journal_tag, 3);
  std::memcpy(out.data(), &h, sizeof h);
  std::size_t at = sizeof h;
  for (const File& f : files_) {
    const format::JournalFile d{.original_length = f.original_length,
                                .name_length = static_cast<std::uint16_t>(f.name.size())};
    std::memcpy(out.data() + at, &d, sizeof d);
    std::memcpy(out.data() + at + sizeof d, f.name.data(), f.name.size());
    at += sizeof d + f.name.size();
  }
  format::store(std::span(out), at, crc32(std::span(out).first(at)));
  return out;
}

std::vector<std::byte> Journal::seal_bytes(std::uint32_t sequence, std::int64_t sealed_length,
                                           std::uint32_t entries) const {
  format::JournalSeal seal{.sequence = sequence, .sealed_length = sealed_length, .entry_count = entries, .crc = 0};
  seal.crc = crc32(std::as_bytes(std::span(&seal, 1)).first(offsetof(format::JournalSeal, crc)));
  const auto bytes = std::as_bytes(std::span(&seal, 1));
  return {bytes.begin(), bytes.end()};
}

std::int64_t Journal::seal_offset(std::uint32_t sequence) const {
  return static_cast<std::int64_t>(header_length_ + (sequence - 1) % 2 * sizeof(format::JournalSeal));
}

std::int16_t Journal::add(int file, std::int64_t offset, std::span<const std::byte> original) {
  while (!original.empty()) {
    const auto piece = original.first(std::min(entry_piece, original.size()));
    const format::JournalEntry head{.file = static_cast<std::uint8_t>(file), .offset = offset,
                                    .length = static_cast<std::uint32_t>(piece.size())};
    const std::size_t at = pending_.size();
    pending_.resize(at + sizeof head + piece.size() + 4);
    std::memcpy(pending_.data() + at, &head, sizeof head);
    std::memcpy(pending_.data() + at + sizeof head, piece.data(), piece.size());
    const auto entry = std::span(pending_).subspan(at, sizeof head + piece.size());
    format::store(std::span(pending_), at + entry.size(), crc32(entry));
    ++pending_entries_;
    offset += static_cast<std::int64_t>(piece.size());
    original = original.subspan(piece.size());
  }
  if (pending_.size() < pending_limit) return 0;
  // Sealing early is always safe: an entry whose range has not been
  // overwritten yet restores the bytes that are there.
  return placed_ ? write_pending() : seal();
}

std::int16_t Journal::write_pending() {
  if (pending_.empty()) return 0;
  if (std::int16_t rc = write_bytes(handle_, written_, pending_, err::journal_write, err::journal_write)) return rc;
  written_ += static_cast<std::int64_t>(pending_.size());
  written_entries_ += pending_entries_;
  pending_.clear();
  pending_entries_ = 0;
  return 0;
}

std::int16_t Journal::seal() {
  if (!placed_) {
    const std::string temporary = path_ + ".new";
    if (io().regular_file(temporary)) io().remove(temporary);
    const int handle = io().create(temporary);
    if (handle < 0) return err::journal_create;
    std::vector<std::byte> whole = header_bytes();
    const auto length = static_cast<std::int64_t>(whole.size() + 2 * sizeof(format::JournalSeal) + pending_.size());
    const std::vector<std::byte> first = seal_bytes(1, length, pending_entries_);
    whole.insert(whole.end(), first.begin(), first.end());
    whole.resize(whole.size() + sizeof(format::JournalSeal));  // the second slot, never written yet
    whole.insert(whole.end(), pending_.begin(), pending_.end());
    std::int16_t rc = write_bytes(handle, 0, whole, err::journal_write, err::journal_write);
    if (!rc && !io().sync(handle)) rc = err::journal_write;
    if (!rc && !io().rename(temporary, path_)) rc = err::journal_create;
    if (rc) {
      io().close(handle);
      io().remove(temporary);
      return rc;
    }
    placed_ = true;
    handle_ = handle;
    written_ = sealed_ = length;
    written_entries_ = pending_entries_;
    sequence_ = 1;
    pending_.clear();
    pending_entries_ = 0;
    return 0;
  }
  if (std::int16_t rc = write_pending()) return rc;
  if (written_ == sealed_) return 0;
  if (!io().sync(handle_)) return err::journal_write;
  const std::uint32_t next = sequence_ + 1;
  if (std::int16_t rc = write_bytes(handle_, seal_offset(next), seal_bytes(next, written_, written_entries_),
                                    err::journal_write, err::journal_write))
    return rc;
  if (!io().sync(handle_)) return err::journal_write;
  sequence_ = next;
  sealed_ = written_;
  return 0;
}

std::int16_t Journal::remove() {
  if (!placed_) return 0;
  io().close(handle_);
  handle_ = -1;
  if (!io().remove(path_)) return err::journal_remove;
  placed_ = false;
  return 0;
}

void Journal::abandon() {
  if (handle_ >= 0) io().close(handle_);
  handle_ = -1;
  placed_ = false;
  pending_.clear();
  pending_entries_ = 0;
}

namespace {

// What a journal says, once read and checked.
struct JournalImage {
  std::vector<Journal::File> files;
  struct Entry {
    int file;
    std::int64_t offset;       // in that file
    std::uint32_t length;
    std::int64_t at;           // where its original bytes lie in the journal
  };
  std::vector<Entry> entries;
};

// Reads the journal's header and walks its sealed entries, checking every
// checksum. 0, err::journal_damaged or err::journal_read.
std::int16_t read_journal(int handle, JournalImage& image) {
  using format::JournalEntry;
  using format::JournalFile;
  using format::JournalHeader;
  using format::JournalSeal;
  const std::int64_t size = io().size(handle);
  if (size < 0) return err::journal_read;
  JournalHeader h{};
  if (size < static_cast<std::int64_t>(sizeof h)) return err::journal_damaged;
  if (read_bytes(handle, 0, std::as_writable_bytes(std::span(&h, 1)), err::journal_read, err::journal_read))
    return err::journal_read;
  if (h.tag[0] != static_cast<char>(format::tag_byte) || std::memcmp(h.tag + 1, format::journal_tag, 3) != 0 ||
      h.file_count < 1 || h.file_count > format::max_journal_files || h.header_length < sizeof h + 4 ||
      h.header_length + 2 * static_cast<std::int64_t>(sizeof(JournalSeal)) > size)
    return err::journal_damaged;
  std::vector<std::byte> header(h.header_length + 2 * sizeof(JournalSeal));
  if (read_bytes(handle, 0, header, err::journal_read, err::journal_read)) return err::journal_read;
  const std::size_t body = h.header_length - 4;
  if (crc32(std::span(header).first(body)) != format::load<std::uint32_t>(header, body)) return err::journal_damaged;
  std::size_t at = sizeof h;
  for (int i = 0; i < h.file_count; ++i) {
    if (at + sizeof(JournalFile) > body) return err::journal_damaged;
    const auto d = format::load<JournalFile>(header, at);
    at += sizeof d;
    if (at + d.name_length > body || d.original_length < 0) return err::journal_damaged;
    image.files.push_back({std::string(reinterpret_cast<const char*>(header.data() + at), d.name_length),
                           d.original_length});
    at += d.name_length;
  }
  if (at != body) return err::journal_damaged;
  // The newer of the two seals that are whole.
  JournalSeal seal{};
  for (int slot = 0; slot < 2; ++slot) {
    const auto s = format::load<JournalSeal>(header, h.header_length + slot * sizeof(JournalSeal));
    const bool whole =
        s.sequence != 0 &&
        crc32(std::as_bytes(std::span(&s, 1)).first(offsetof(JournalSeal, crc))) == s.crc;
    if (whole && s.sequence > seal.sequence) seal = s;
  }
  const std::int64_t entries_start = h.header_length + 2 * static_cast<std::int64_t>(sizeof(JournalSeal));
  if (seal.sequence == 0 || seal.sealed_length < entries_start) return err::journal_damaged;
  if (seal.sealed_length > size) return err::journal_damaged;  // cut short

  SequentialReader reader(handle, seal.sealed_length);
  std::vector<std::byte> entry;
  std::int64_t position = entries_start;
  while (position < seal.sealed_length) {
    JournalEntry e{};
    if (position + static_cast<std::int64_t>(sizeof e + 4) > seal.sealed_length) return err::journal_damaged;
    if (reader.read(position, std::as_writable_bytes(std::span(&e, 1)))) return err::journal_read;
    const std::int64_t end = position + static_cast<std::int64_t>(sizeof e) + e.length + 4;
    if (e.file >= h.file_count || e.length == 0 || e.length > entry_piece || e.offset < 0 || end > seal.sealed_length ||
        e.offset > image.files[e.file].original_length - e.length)
      return err::journal_damaged;
    entry.resize(sizeof e + e.length + 4);
    if (reader.read(position, entry)) return err::journal_read;
    if (crc32(std::span(entry).first(sizeof e + e.length)) != format::load<std::uint32_t>(entry, sizeof e + e.length))
      return err::journal_damaged;
    image.entries.push_back({e.file, e.offset, e.length, position + static_cast<std::int64_t>(sizeof e)});
    position = end;
  }
  return image.entries.size() == seal.entry_count ? 0 : err::journal_damaged;
}

// Writes every entry's original bytes back, cuts each file to its original
// length and flushes it.
std::int16_t apply_journal(int journal, const JournalImage& image, std::span<const int> handles) {
  SequentialReader reader(journal, io().size(journal));
  std::vector<std::byte> bytes;
  for (const auto& e : image.entries) {
    bytes.resize(e.length);
    if (reader.read(e.at, bytes)) return err::journal_read;
    if (write_bytes(handles[e.file], e.offset, bytes, err::rollback_write, err::rollback_write))
      return err::rollback_write;
  }
  for (std::size_t i = 0; i < image.files.size(); ++i) {
    if (!io().truncate(handles[i], image.files[i].original_length)) return err::rollback_write;
    if (!io().sync(handles[i])) return err::rollback_write;
  }
  return 0;
}

// Whether a file holds the tag its journal role asks for.
bool has_tag(int handle, const char* tag) {
  char bytes[4];
  if (read_bytes(handle, 0, std::as_writable_bytes(std::span(bytes)), -1, -1)) return false;
  return bytes[0] == static_cast<char>(format::tag_byte) && std::memcmp(bytes + 1, tag, 3) == 0;
}

// A name the journal may use: a plain file name beside the data file.
bool plain_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// The journal's files opened and checked against it: 0 or err::journal_foreign.
std::int16_t open_targets(const std::string& data_path, const JournalImage& image, std::vector<int>& handles) {
  if (image.files[0].name != base_name(data_path)) return err::journal_foreign;
  const std::string dir = directory_of(data_path);
  for (std::size_t i = 0; i < image.files.size(); ++i) {
    const auto& f = image.files[i];
    if (!plain_name(f.name)) return err::journal_foreign;
    const std::string path = i == 0 ? data_path : dir + f.name;
    const int handle = io().regular_file(path) ? io().open(path) : -1;
    if (handle < 0) return err::journal_foreign;
    handles.push_back(handle);
    if (!has_tag(handle, i == 0 ? format::data_tag : format::index_tag)) return err::journal_foreign;
    // A file shorter than it was must get every missing byte from the journal.
    const std::int64_t size = io().size(handle);
    if (size < 0) return err::journal_read;
    if (size < f.original_length) {
      RangeSet restored;
      for (const auto& e : image.entries)
        if (e.file == static_cast<int>(i)) restored.add(e.offset, e.offset + e.length);
      if (!restored.covers(size, f.original_length)) return err::journal_foreign;
    }
  }
  return 0;
}

}  // namespace

std::int16_t play_back(const std::string& path, std::span<const int> handles) {
  const int journal = io().open(path);
  if (journal < 0) return err::journal_read;
  JournalImage image;
  std::int16_t rc = read_journal(journal, image);
  if (!rc && image.files.size() != handles.size()) rc = err::journal_foreign;
  if (!rc) rc = apply_journal(journal, image, handles);
  io().close(journal);
  if (!rc && !io().remove(path)) rc = err::journal_remove;
  return rc;
}

std::int16_t recover_journal(const std::string& data_path, bool exclusive, bool* played_back) {
  const std::string path = data_path + format::journal_suffix;
  // Left by a transaction stopped before its journal was in place: nothing
  // was written to the files yet.
  const std::string temporary = data_path + format::journal_new_suffix;
  if (exclusive && io().regular_file(temporary)) io().remove(temporary);
  if (!io().regular_file(path)) return io().exists(path) ? err::journal_damaged : 0;
  // Another program has the files open: the journal is not ours to apply.
  if (!exclusive) return err::in_use;
  const int journal = io().open(path);
  if (journal < 0) return err::journal_read;
  JournalImage image;
  std::vector<int> handles;
  std::int16_t rc = read_journal(journal, image);
  if (!rc) rc = open_targets(data_path, image, handles);
  if (!rc) rc = apply_journal(journal, image, handles);
  io().close(journal);
  for (int h : handles) io().close(h);
  if (!rc && !io().remove(path)) rc = err::journal_remove;
  if (!rc && played_back) *played_back = true;
  return rc;
}

}  // namespace db::detail
