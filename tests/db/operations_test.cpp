// Error codes of the data file and index operations, key-ordered navigation
// edge cases, and opening and creating a database with its indexes.
#include <algorithm>
#include <filesystem>

#include "support.h"

namespace dbtest {
namespace {

using OperationsTest = DbTest;

// The fixture has started the engine already, so a second db_init is refused. Files are numbered
// from 0 in the order they are created, and ten can be open at once.
TEST_F(OperationsTest, EngineLifecycleAndEntryLimits) {
  EXPECT_EQ(db::db_init(), db::err::already_initialised);
  std::vector<int> files;
  for (int i = 0; i < 10; ++i) {
    int f = db::db_create(path("F" + std::to_string(i)), -1);
    ASSERT_EQ(f, i);
    files.push_back(f);
  }
  // F0 is open already, yet the answer is no_free_file: a full table is reported before the file
  // itself is looked at. The already_open checks below therefore need the entry that closing file
  // 3 frees.
  EXPECT_EQ(db::db_open(path("F0")), db::err::no_free_file);
  EXPECT_EQ(db::db_create(path("G"), -1), db::err::no_free_file);
  ASSERT_EQ(db::db_close(3), 0);
  EXPECT_EQ(db::db_close(3), db::err::file_not_open);
  // A file open already is not opened a second time, under no name.
  EXPECT_EQ(db::db_open(path("F4")), db::err::already_open);
  // The same file under another spelling of its path, so comparing path texts would not be enough
  // to catch it.
  EXPECT_EQ(db::db_open(dir + "/./F4"), db::err::already_open);
  // The entry freed by the close is used again, so the number is 3.
  EXPECT_EQ(db::db_open(path("F3")), 3);
  // The two numbers just outside the range 0 to 9.
  for (int bad : {-1, 10}) {
    EXPECT_EQ(db::db_close(bad), db::err::bad_file_number);
    EXPECT_EQ(db::db_add(bad, Bytes(5)), db::err::bad_file_number);
  }
  db::db_shutdown();
  EXPECT_EQ(db::db_create(path("H"), -1), db::err::not_initialised);
  EXPECT_EQ(db::db_open(path("F1")), db::err::not_initialised);
  // A missing file is reported even while the engine is down, whereas F1, which exists, gives
  // not_initialised: the file's existence is checked first.
  EXPECT_EQ(db::db_open(path("missing")), db::err::file_missing);
}

TEST_F(OperationsTest, CreateAndOpenErrors) {
  struct Case {
    std::int32_t length;
    // Either the error expected or the number of the new file. The files stay open, so the two
    // lengths accepted give 0 and then 1.
    std::int16_t result;
  };
  for (const Case c : {Case{.length = 0, .result = db::err::bad_record_length},
                       Case{.length = -2, .result = db::err::bad_record_length},
                       Case{.length = 65500, .result = db::err::bad_record_length},
                       Case{.length = 65499, .result = 0}, Case{.length = 1, .result = 1}}) {
    std::int16_t rc = db::db_create(path("L" + std::to_string(c.length)), c.length);
    EXPECT_EQ(rc, c.result) << "length " << c.length;
  }
  // L1 was made by the last case above; create refuses to write over it.
  EXPECT_EQ(db::db_create(path("L1"), -1), db::err::file_exists);
  EXPECT_EQ(db::db_open(path("none")), db::err::file_missing);
  // The tag is four bytes and only the last one differs here. The next two files stop earlier and
  // later: two bytes are too few for a tag, and a whole tag with one byte after it passes the tag
  // check but is too short for a header.
  write_file(path("BAD"), Bytes{std::byte{0x10}, std::byte{'E'}, std::byte{'S'}, std::byte{'X'}});
  EXPECT_EQ(db::db_open(path("BAD")), db::err::bad_tag);
  write_file(path("SHORT"), Bytes{std::byte{0x10}, std::byte{'E'}});
  EXPECT_EQ(db::db_open(path("SHORT")), db::err::tag_read);
  Bytes header_only = {std::byte{0x10}, std::byte{'E'}, std::byte{'S'}, std::byte{'D'}, std::byte{0}};
  write_file(path("HALF"), header_only);
  EXPECT_EQ(db::db_open(path("HALF")), db::err::header_read);
}

TEST_F(OperationsTest, AddReadUpdateAndFixedLengthRecords) {
  int file = db::db_create(path("FIX"), 8);
  ASSERT_GE(file, 0);
  // With a fixed length of 8, a shorter record is refused, while a longer one is accepted and cut
  // to 8.
  EXPECT_EQ(db::db_add(file, Bytes(7)), db::err::length_differs);
  Bytes rec(12, std::byte{7});  // only the first 8 bytes are stored
  ASSERT_EQ(db::db_add(file, rec), 0);
  db::FileInfo info;
  ASSERT_EQ(db::db_info(file, info), 0);
  // The first record starts at 20 and takes 3 bytes of head and 8 of data, not the 12 passed in.
  EXPECT_EQ(info.end_of_data, 20 + 11);
  Bytes buffer(8);
  bool deleted = true;
  ASSERT_EQ(db::db_read_at(file, 20, buffer, deleted), 0);
  EXPECT_FALSE(deleted);
  EXPECT_EQ(buffer, Bytes(8, std::byte{7}));
  Bytes small(4);
  EXPECT_EQ(db::db_read_at(file, 20, small, deleted), db::err::record_too_large);
  // Position 21 is inside the record, on its length bytes, so no valid status byte stands there.
  // Position 31 is the end of data and 5 lies in the header, so both are refused as positions
  // before a head is read.
  EXPECT_EQ(db::db_read_at(file, 21, buffer, deleted), db::err::record_head_read);
  EXPECT_EQ(db::db_read_at(file, 31, buffer, deleted), db::err::record_head_seek);
  EXPECT_EQ(db::db_read_at(file, 5, buffer, deleted), db::err::record_head_seek);

  int varying = db::db_create(path("VAR"), -1);
  // The lengths on either side of what a varying-length file takes: 0 and 65001 fail, 65000 is
  // stored.
  EXPECT_EQ(db::db_add(varying, Bytes{}), db::err::bad_write_length);
  EXPECT_EQ(db::db_add(varying, Bytes(65001)), db::err::bad_write_length);
  ASSERT_EQ(db::db_add(varying, Bytes(65000, std::byte{3})), 0);  // moves in two pieces
  Bytes big(65000);
  ASSERT_EQ(db::db_read_at(varying, 20, big, deleted), 0);
  EXPECT_EQ(big, Bytes(65000, std::byte{3}));
}

TEST_F(OperationsTest, IndexCreateErrors) {
  int file = db::db_create(path("D"), -1);
  ASSERT_EQ(file, 0);
  const db::KeyDescription good = db::object_key_description;
  // Gives a copy of the good description with one change, so each case below has a single thing
  // wrong and its error can have no other cause.
  auto with = [&](auto change) {
    db::KeyDescription k = good;
    change(k);
    return k;
  };
  struct Case {
    const char* what;
    int order;
    char keep;
    db::KeyDescription key;
    std::int16_t result;
  };
  // Order 32001 fails the range check, while 32000 passes it and is refused only because nodes of
  // that order with this key would be too large.
  const Case cases[] = {
      {"order 1", 1, 'y', good, db::err::bad_order},
      {"order 32001", 32001, 'y', good, db::err::bad_order},
      {"no parts", 5, 'y', with([](auto& k) { k.count = 0; }), db::err::bad_part_count},
      {"11 parts", 5, 'y', with([](auto& k) { k.count = 11; }), db::err::bad_part_count},
      {"bad type", 5, 'y', with([](auto& k) { k.types[1] = 'x'; }), db::err::bad_part_type},
      {"string 0", 5, 'y', with([](auto& k) { k.lengths[1] = 0; }), db::err::bad_part_length},
      {"string 82", 5, 'y', with([](auto& k) { k.lengths[1] = 82; }), db::err::bad_part_length},
      {"offset", 5, 'y', with([](auto& k) { k.offsets[2] = 65501; }), db::err::bad_part_offset},
      {"keep", 5, 'x', good, db::err::bad_keep_position},
      {"node size", 32000, 'y', good, db::err::node_too_large},
  };
  for (const auto& c : cases)
    EXPECT_EQ(db::ix_create(file, path("I.III"), c.order, c.keep, c.key), c.result) << c.what;
  // All the cases share one name, so a file left behind by a refused create would show here.
  EXPECT_FALSE(std::filesystem::exists(path("I.III")));
  // A data file takes five indexes, numbered 0 to 4. The keep position is accepted in upper case
  // too.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(db::ix_create(file, path("I" + std::to_string(i)), 2, 'Y', good), i);
  // All five places are taken, yet I0 gives index_exists: the name is checked before the free
  // place. I5 is a new name and so reaches the limit.
  EXPECT_EQ(db::ix_create(file, path("I0"), 2, 'y', good), db::err::index_exists);
  EXPECT_EQ(db::ix_create(file, path("I5"), 2, 'y', good), db::err::too_many_indexes);
  EXPECT_EQ(db::ix_close(file, 5), db::err::bad_index_number);
  // Closing index 2 frees its place, which the opens of I9 and I2 below need. The two that fail
  // must not use it up, since the third still gets number 2.
  ASSERT_EQ(db::ix_close(file, 2), 0);
  EXPECT_EQ(db::ix_close(file, 2), db::err::index_not_open);
  EXPECT_EQ(db::ix_open(file, path("I9"), 'y'), db::err::index_missing);
  EXPECT_EQ(db::ix_open(file, path("I2"), 'q'), db::err::bad_keep_position);
  // I2 was created with 'Y' and opens with 'n': the keep position is chosen at each open.
  EXPECT_EQ(db::ix_open(file, path("I2"), 'n'), 2);
  // 600 bytes are more than enough for a tag, so the failure comes from its content and not from a
  // short read. Index 4 is closed first to leave a place free.
  write_file(path("NOTIX"), Bytes(600, std::byte{0x10}));
  ASSERT_EQ(db::ix_close(file, 4), 0);
  EXPECT_EQ(db::ix_open(file, path("NOTIX"), 'y'), db::err::bad_tag);
}

TEST_F(OperationsTest, AscendingKeysWalkInOrderWithEndsReported) {
  std::int16_t index = -1;
  int file = create_object_db(index);
  for (std::uint32_t s = 1; s <= 100; ++s) ASSERT_EQ(db::db_add(file, object_record(60, "W", s, 128)), 0);
  Bytes buffer(128);
  bool deleted;
  EXPECT_EQ(db::ix_next(file, index, buffer, deleted), db::err::past_end);  // current: the last added
  ASSERT_EQ(db::rec_first(file, index, buffer), 0);
  // The number is the third part of the object key. It follows a 16-bit type at 0 and a 33-byte
  // name at 2, hence offset 35.
  EXPECT_EQ(load<std::uint32_t>(buffer, 35), 1u);
  // The refused step leaves the current key on record 1, which the loop below relies on when it
  // expects 2 first.
  EXPECT_EQ(db::rec_prev(file, index, buffer), db::err::before_start);
  for (std::uint32_t s = 2; s <= 100; ++s) {
    ASSERT_EQ(db::rec_next(file, index, buffer), 0);
    ASSERT_EQ(load<std::uint32_t>(buffer, 35), s);
  }
  EXPECT_EQ(db::rec_next(file, index, buffer), db::err::past_end);
  // A failed step leaves the current key where it was.
  ASSERT_EQ(db::rec_prev(file, index, buffer), 0);
  // The refused rec_next stayed on 100, so one step back gives 99.
  EXPECT_EQ(load<std::uint32_t>(buffer, 35), 99u);
  std::string problem;
  EXPECT_EQ(db::ix_verify(file, index, &problem), 0) << problem;
}

TEST_F(OperationsTest, FindsAroundDeletedAndMissingKeys) {
  std::int16_t index = -1;
  int file = create_object_db(index);
  Bytes buffer(256);
  bool deleted;
  // An empty index answers differently by call: a step or a delete lacks a current key, first,
  // last and find-le say index_empty, and rec_find_ge says past_end.
  EXPECT_EQ(db::ix_next(file, index, buffer, deleted), db::err::no_current_key);
  EXPECT_EQ(db::db_delete(file, index), db::err::no_current_key);
  EXPECT_EQ(db::ix_first(file, index, buffer, deleted), db::err::index_empty);
  EXPECT_EQ(db::ix_last(file, index, buffer, deleted), db::err::index_empty);
  EXPECT_EQ(db::ix_find_le(file, index, key_of(0, "A", 0), 3, 0, buffer, deleted), db::err::index_empty);
  EXPECT_EQ(db::rec_find_ge(file, index, key_of(0, "A", 0), buffer), db::err::past_end);
  // Four keys in order: (0, WIN, 0), (60, WIN, 3), (60, WIN, 4) and (70, WIN, 0). The finds below
  // are aimed between and beyond them.
  ASSERT_EQ(db::db_add(file, object_record(0, "WIN", 0)), 0);
  ASSERT_EQ(db::db_add(file, object_record(60, "WIN", 3, 128)), 0);
  ASSERT_EQ(db::db_add(file, object_record(60, "WIN", 4, 128)), 0);
  ASSERT_EQ(db::db_add(file, object_record(70, "WIN", 0, 128)), 0);
  // rec_find_ge of (60, name, 0) reaches the first function key, number 3.
  ASSERT_EQ(db::rec_find_ge(file, index, key_of(60, "WIN", 0), buffer), 0);
  EXPECT_EQ(load<std::uint32_t>(buffer, 35), 3u);
  // Deletes the record of the current key, (60, WIN, 3). The key stays in the index, so ix_find
  // can still reach it below and report it as deleted, while the rec_ calls pass over it.
  ASSERT_EQ(db::db_delete(file, index), 0);
  // rec_find of the deleted key gives the next live record.
  ASSERT_EQ(db::rec_find(file, index, key_of(60, "WIN", 3), buffer), 0);
  EXPECT_EQ(load<std::uint32_t>(buffer, 35), 4u);
  // ix_find of an absent key reads nothing and leaves no current key.
  Bytes untouched(256, std::byte{0xEE});
  EXPECT_EQ(db::ix_find(file, index, key_of(60, "WIN", 9), untouched, deleted), db::err::key_not_found);
  EXPECT_EQ(untouched, Bytes(256, std::byte{0xEE}));
  // The find before this had left (60, WIN, 4) current; the failed ix_find has dropped it.
  EXPECT_EQ(db::ix_next(file, index, buffer, deleted), db::err::no_current_key);
  ASSERT_EQ(db::ix_find(file, index, key_of(60, "WIN", 3), buffer, deleted), 0);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(db::rec_find_ge(file, index, key_of(80, "A", 0), buffer), db::err::past_end);
  // find-le: argument checks, then exact (0), smaller (1), none smaller (2).
  EXPECT_EQ(db::ix_find_le(file, index, key_of(60, "WIN", 0), 0, 0, buffer, deleted), db::err::bad_find_parts);
  EXPECT_EQ(db::ix_find_le(file, index, key_of(60, "WIN", 0), 4, 0, buffer, deleted), db::err::bad_find_parts);
  EXPECT_EQ(db::ix_find_le(file, index, key_of(60, "WIN", 0), 2, 0, buffer, deleted), db::err::bad_last_length);
  EXPECT_EQ(db::ix_find_le(file, index, key_of(60, "WIN", 0), 2, 34, buffer, deleted), db::err::bad_last_length);
  // Two parts with three characters of the name: the number is not compared, so the 0 in the
  // search key does not matter and the answer is an exact match.
  EXPECT_EQ(db::ix_find_le(file, index, key_of(60, "WIN", 0), 2, 3, buffer, deleted), 0);
  EXPECT_EQ(load<std::uint32_t>(buffer, 35), 3u);  // the first key of that name, deleted or not
  EXPECT_TRUE(deleted);
  // Only the type is compared. No key has 65, so the greatest smaller one is given, a key of type
  // 60.
  EXPECT_EQ(db::ix_find_le(file, index, key_of(65, "A", 0), 1, 0, buffer, deleted), 1);
  EXPECT_EQ(load<std::int16_t>(buffer, 0), 60);
  // Nothing is smaller than -5, so the result is 2 and the buffer holds the very first record, of
  // type 0.
  EXPECT_EQ(db::ix_find_le(file, index, key_of(-5, "A", 0), 3, 0, buffer, deleted), 2);
  EXPECT_EQ(load<std::int16_t>(buffer, 0), 0);
  EXPECT_EQ(db::ix_find_le(file, index, key_of(90, "A", 0), 3, 0, buffer, deleted), 1);
  EXPECT_EQ(load<std::int16_t>(buffer, 0), 70);
}

TEST_F(OperationsTest, UpdateInPlaceRelocationAndItsErrors) {
  std::int16_t index = -1;
  int file = create_object_db(index);
  Bytes buffer(256), old(256);
  Bytes original = object_record(1, "FORM", 0);
  ASSERT_EQ(db::db_add(file, original), 0);
  Bytes changed = original;
  // The object key takes bytes 0 to 38, so a change at byte 100 leaves it alone and the record can
  // be rewritten in place without permission to relocate.
  changed[100] = std::byte{1};
  EXPECT_EQ(db::db_update(file, index, Bytes(255), old, true), db::err::length_differs);
  ASSERT_EQ(db::db_update(file, index, changed, old, false), 0);
  EXPECT_EQ(old, original);
  ASSERT_EQ(db::rec_find(file, index, key_of(1, "FORM", 0), buffer), 0);
  EXPECT_EQ(buffer, changed);
  Bytes renamed = object_record(1, "FORM2", 0);
  // The last argument permits a change of key. Without it the update is refused; with it the old
  // record is marked deleted, the new one is added, and the result is 1 instead of 0.
  EXPECT_EQ(db::db_update(file, index, renamed, old, false), db::err::key_changed);
  ASSERT_EQ(db::db_update(file, index, renamed, old, true), 1);
  ASSERT_EQ(db::rec_find(file, index, key_of(1, "FORM", 0), buffer), 0);  // deleted: the next live one
  EXPECT_EQ(buffer, renamed);
  bool deleted;
  // Makes the deleted record current on purpose: ix_find stops on deleted keys, and the update
  // after it must then refuse to relocate one.
  ASSERT_EQ(db::ix_find(file, index, key_of(1, "FORM", 0), buffer, deleted), 0);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(db::db_update(file, index, object_record(1, "X", 0), old, true), db::err::relocated_deleted);
}

// Two indexes over one data file, in different orders: the object key, and
// a 16-bit number in the record body with keep position 'n'. Each keeps its own
// current key through the other's moves; adds, updates and the pack reach
// both.
TEST_F(OperationsTest, TwoIndexesKeepTheirOwnPositionsThroughAddsUpdatesAndPack) {
  // Offset 39 is the first byte after the object key (35 + 4), so the number can change without
  // touching that key.
  const db::KeyDescription by_number = {.types = {db::part_u16}, .offsets = {39}, .count = 1};
  std::int16_t object = -1, number = -1;
  // Each definition points at the variable that receives its index number. Numbers follow the
  // order of the definitions: object gets 0 and number gets 1.
  const db::IndexDefinition defs[] = {
      db::object_index_definition(object, "T.III"),
      {.handle = &number, .file_name = "T.NUM", .order = 2, .keep_position = 'n', .key = &by_number}};
  int file = db::db_create_set(dir, "T.DDD", -1, defs);
  ASSERT_EQ(file, 0);
  ASSERT_EQ(object, 0);
  ASSERT_EQ(number, 1);
  std::vector<Bytes> records;
  for (std::uint32_t s = 0; s < 41; ++s) {
    records.push_back(object_record(static_cast<std::int16_t>(50 + 10 * (s % 3)), "N" + std::to_string(s % 4), s, 128));
    // 41 is prime, so s * 7 % 41 gives each number from 0 to 40 exactly once, in an order unlike
    // that of the adds: s = 5 gives 35 and s = 6 gives 1. With no equal keys, the sorted copies
    // have one possible order.
    const std::uint16_t n = static_cast<std::uint16_t>(s * 7 % 41);
    std::memcpy(records.back().data() + 39, &n, 2);
    ASSERT_EQ(db::db_add(file, records.back()), 0);
  }
  // Repeats the index's own order in plain C++: type, then name, then number. The name is read as
  // a C string, so it ends at its first zero byte.
  auto object_less = [](const Bytes& a, const Bytes& b) {
    return std::tuple(load<std::int16_t>(a, 0), std::string(reinterpret_cast<const char*>(a.data()) + 2),
                      load<std::uint32_t>(a, 35)) <
           std::tuple(load<std::int16_t>(b, 0), std::string(reinterpret_cast<const char*>(b.data()) + 2),
                      load<std::uint32_t>(b, 35));
  };
  auto number_less = [](const Bytes& a, const Bytes& b) { return load<std::uint16_t>(a, 39) < load<std::uint16_t>(b, 39); };
  Bytes buffer(128), old(128);
  // Alternating steps on the two indexes: each walk follows its own order.
  auto check_walks = [&](const std::vector<Bytes>& live) {
    // The expected orders come from sorting copies, independently of the indexes under test.
    std::vector<Bytes> in_object = live, in_number = live;
    std::sort(in_object.begin(), in_object.end(), object_less);
    std::sort(in_number.begin(), in_number.end(), number_less);
    ASSERT_EQ(db::rec_first(file, object, buffer), 0);
    EXPECT_EQ(buffer, in_object[0]);
    ASSERT_EQ(db::rec_first(file, number, buffer), 0);
    EXPECT_EQ(buffer, in_number[0]);
    for (std::size_t k = 1; k < live.size(); ++k) {
      ASSERT_EQ(db::rec_next(file, object, buffer), 0);
      ASSERT_EQ(buffer, in_object[k]) << "object order, step " << k;
      ASSERT_EQ(db::rec_next(file, number, buffer), 0);
      ASSERT_EQ(buffer, in_number[k]) << "number order, step " << k;
    }
    EXPECT_EQ(db::rec_next(file, object, buffer), db::err::past_end);
    EXPECT_EQ(db::rec_next(file, number, buffer), db::err::past_end);
    for (int ix : {object, number}) {
      std::string problem;
      EXPECT_EQ(db::ix_verify(file, ix, &problem), 0) << problem;
    }
  };
  check_walks(records);
  // An ASSERT inside a lambda leaves only the lambda, so the test has to stop itself here.
  ASSERT_FALSE(HasFatalFailure());

  // A find on one index leaves the other where it stood.
  ASSERT_EQ(db::rec_find(file, number, Bytes{std::byte{20}, {}}, buffer), 0);
  // Type 60 goes with s % 3 == 1 and N1 with s % 4 == 1, so the numbers under (60, N1) are 1, 13,
  // 25 and 37. Number 0 is absent, and rec_find_ge moves on to 1.
  ASSERT_EQ(db::rec_find(file, object, key_of(60, "N1", 0), buffer), db::err::key_not_found);
  ASSERT_EQ(db::rec_find_ge(file, object, key_of(60, "N1", 0), buffer), 0);
  const Bytes object_hit = buffer;
  ASSERT_EQ(db::rec_next(file, number, buffer), 0);
  // The number index still stood on 20 after three calls on the object index.
  EXPECT_EQ(load<std::uint16_t>(buffer, 39), 21u);
  ASSERT_EQ(db::rec_prev(file, object, buffer), 0);
  ASSERT_EQ(db::rec_next(file, object, buffer), 0);
  EXPECT_EQ(buffer, object_hit);

  // An update compares the keys of every index: a new number is a changed
  // key although the object key stays the same.
  ASSERT_EQ(db::rec_find(file, number, Bytes{std::byte{5}, {}}, buffer), 0);
  Bytes renumbered = buffer;
  // 100 is above the numbers 0 to 40 in use, so it is refused for being a changed key and not for
  // meeting another one.
  renumbered[39] = std::byte{100};
  EXPECT_EQ(db::db_update(file, number, renumbered, old, false), db::err::key_changed);
  Bytes touched = buffer;
  // Byte 60 belongs to neither key, so this update needs no permission.
  touched[60] = std::byte{1};
  ASSERT_EQ(db::db_update(file, number, touched, old, false), 0);
  // The update returned the record as it was stored. That finds its entry in the list, which must
  // take the new content or the later walks would compare against stale bytes.
  auto at = std::find(records.begin(), records.end(), old);
  ASSERT_NE(at, records.end());
  *at = touched;

  // Every third record in object order deleted through the object index,
  // then a pack rebuilds both indexes.
  std::vector<Bytes> live;
  // Sorting puts the list in step with the walk below, so records[k] is the record under the
  // current key at step k.
  std::sort(records.begin(), records.end(), object_less);
  ASSERT_EQ(db::rec_first(file, object, buffer), 0);
  for (std::size_t k = 0; k < records.size(); ++k) {
    if (k % 3 == 0) {
      // The deleted key stays current, and the rec_next below steps on from it.
      ASSERT_EQ(db::db_delete(file, object), 0);
    } else {
      live.push_back(records[k]);
    }
    // No step after the last record, where rec_next would give past_end.
    if (k + 1 < records.size()) {
      ASSERT_EQ(db::rec_next(file, object, buffer), 0);
    }
  }
  std::int32_t removed = 0;
  ASSERT_EQ(db::db_pack(file, buffer, removed), 0);
  // k = 0, 3, ... 39 makes 14 deleted out of 41, which leaves 27.
  EXPECT_EQ(removed, 14);
  check_walks(live);
  ASSERT_FALSE(HasFatalFailure());

  // Both index files read back as the pack left them.
  ASSERT_EQ(db::db_close(file), 0);
  // Cleared so that the values checked below must come from the open; defs still points at these
  // two variables.
  object = number = -1;
  file = db::db_open_set(dir, "T.DDD", defs);
  ASSERT_EQ(file, 0);
  ASSERT_EQ(object, 0);
  ASSERT_EQ(number, 1);
  check_walks(live);
}

TEST_F(OperationsTest, OpenSetRecreatesAMissingIndexAndCreateSetCleansUp) {
  std::int16_t index = -1;
  int file = create_object_db(index);
  for (std::uint32_t s = 0; s < 30; ++s) ASSERT_EQ(db::db_add(file, object_record(50, "S", s)), 0);
  ASSERT_EQ(db::db_close(file), 0);
  std::filesystem::remove(path(index_name));
  index = -1;
  file = open_object_db(index);
  ASSERT_EQ(file, 0);
  ASSERT_EQ(index, 0);
  Bytes buffer(256);
  int count = 0;
  // Numbers were added as 0 to 29 under one type and name, so the remade index must yield them in
  // that order, and count doubles as the expected number.
  for (std::int16_t rc = db::rec_first(file, index, buffer); rc == 0; rc = db::rec_next(file, index, buffer))
    EXPECT_EQ(load<std::uint32_t>(buffer, 35), static_cast<std::uint32_t>(count++));
  EXPECT_EQ(count, 30);
  ASSERT_EQ(db::db_close(file), 0);

  // With no definitions given, only the data file can be at fault.
  EXPECT_EQ(db::db_open_set(dir, "NONE.DDD", {}), db::err::file_missing);
  // A set whose index cannot be created leaves no data file entry open.
  std::int16_t other = -1;
  const db::IndexDefinition def = db::object_index_definition(other, index_name);  // exists already
  EXPECT_EQ(db::db_create_set(dir, "NEW.DDD", -1, std::span(&def, 1)), db::err::index_exists);
  // Ten creates that get the numbers 0 to 9 show that the failed set held no entry.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(db::db_create(path("E" + std::to_string(i)), -1), i);
  // Paths take one '/' between directory and name.
  db::db_shutdown();
  ASSERT_EQ(db::db_init(), 0);
  index = -1;
  const db::IndexDefinition again = db::object_index_definition(index, index_name);
  EXPECT_EQ(db::db_open_set(dir + "/", data_name, std::span(&again, 1)), 0);
  EXPECT_EQ(index, 0);
  // A definition without a key description can open an index but not make one.
  std::int16_t keyless = 0;
  const db::IndexDefinition open_only = {.handle = &keyless, .file_name = "NONE.III", .order = 5, .key = nullptr};
  // The data file opens, as number 1, although its index does not: that failure goes to the
  // index's handle and not into the result.
  EXPECT_EQ(db::db_open_set(dir, "E0", std::span(&open_only, 1)), 1);
  EXPECT_EQ(keyless, db::err::index_missing);
  EXPECT_EQ(db::db_create_set(dir, "NEW2.DDD", -1, std::span(&open_only, 1)), db::err::bad_part_count);
}

// At order 2 the left half of a split branch is full again at once, so a
// run of equal or descending keys splits the whole left edge at every leaf
// split: a tree as deep as a quarter of its keys, with their square over 16
// nodes. Every add, walk and find works, and so does opening it again.
TEST_F(OperationsTest, DeepTreesOfOrderTwoTakeThousandsOfEqualAndDescendingKeys) {
  const db::KeyDescription by_number = {.types = {db::part_u32}, .offsets = {39}, .count = 1};
  std::int16_t number = -1;
  const db::IndexDefinition def = {.handle = &number, .file_name = "D.III", .order = 2, .keep_position = 'y',
                                   .key = &by_number};
  // The tree takes half a million nodes: all of them in memory.
  db::db_set_cache_size(64 << 20);
  int file = db::db_create_set(dir, "D.DDD", -1, std::span(&def, 1));
  ASSERT_EQ(file, 0);
  // By the figures above, 3000 keys give a tree about 750 levels deep with 3000 * 3000 / 16 =
  // 562,500 nodes.
  constexpr std::uint32_t equal = 2000, descending = 1000;
  // The key is at 39 and the id right behind it at 43. The id is not part of the key, so it tells
  // records with equal keys apart and shows the order they were added in.
  auto record = [](std::uint32_t key, std::uint32_t id) {
    Bytes r(48, std::byte{0});
    std::memcpy(r.data() + 39, &key, 4);
    std::memcpy(r.data() + 43, &id, 4);
    return r;
  };
  std::uint32_t id = 0;
  ASSERT_EQ(db::db_begin(file), 0);
  // 1 << 30 is above every descending key, so the second loop always adds at the left end. Equal
  // keys take the ids 0 to 1999; key k then takes 3000 - k, so key 1000 has 2000 and key 1 has
  // 2999.
  for (std::uint32_t k = 0; k < equal; ++k) ASSERT_EQ(db::db_add(file, record(1u << 30, id++)), 0) << "add " << k;
  for (std::uint32_t k = descending; k > 0; --k) ASSERT_EQ(db::db_add(file, record(k, id++)), 0) << "key " << k;
  ASSERT_EQ(db::db_commit(file), 0);
  auto check = [&] {
    std::string problem;
    ASSERT_EQ(db::ix_verify(file, number, &problem), 0) << problem;
    // Forwards: the descending keys in ascending order, then the equal
    // keys newest first; backwards the same in reverse.
    std::vector<std::uint32_t> ids;
    Bytes buffer(48);
    for (std::int16_t rc = db::rec_first(file, number, buffer); rc == 0; rc = db::rec_next(file, number, buffer))
      ids.push_back(load<std::uint32_t>(buffer, 43));
    ASSERT_EQ(ids.size(), equal + descending);
    for (std::uint32_t k = 0; k < descending; ++k) ASSERT_EQ(ids[k], equal + descending - 1 - k);
    for (std::uint32_t k = 0; k < equal; ++k) ASSERT_EQ(ids[descending + k], equal - 1 - k);
    bool deleted;
    std::size_t back = 0;
    // Walks from the last key to the first and must meet the ids of the forward walk in reverse.
    for (std::int16_t rc = db::ix_last(file, number, buffer, deleted); rc == 0;
         rc = db::ix_prev(file, number, buffer, deleted), ++back)
      ASSERT_EQ(load<std::uint32_t>(buffer, 43), ids[ids.size() - 1 - back]);
    EXPECT_EQ(back, ids.size());
    const std::uint32_t key = 234;
    ASSERT_EQ(db::rec_find(file, number, std::as_bytes(std::span(&key, 1)), buffer), 0);
    // Key 234 was added with the id 2000 + 1000 - 234 = 2766.
    EXPECT_EQ(load<std::uint32_t>(buffer, 43), equal + descending - 234);
  };
  // Run once on the tree as built and again after the reopen, when it has to come from the file.
  check();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(db::db_close(file), 0);
  file = db::db_open_set(dir, "D.DDD", std::span(&def, 1));
  ASSERT_EQ(file, 0);
  check();
  EXPECT_EQ(db::db_check(file), 0);
  db::db_set_cache_size(0);
}

}  // namespace
}  // namespace dbtest
