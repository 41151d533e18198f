// The engine's error codes in words: one row per code of db.h, with the
// file of the database the code concerns, so that every program on the
// engine (the designer's messages, the command line) says the same thing.
#include <array>

#include "db.h"

namespace db {
namespace {

// One line of the table below: a code, the file to name with it and the words for it. It is an
// aggregate without constructors, which lets the whole table be a compile-time constant. The order
// of the fields matters, since the rows fill them by position.
struct ErrorRow {
  // Compared with the caller's int by value. The braces in the table refuse narrowing, so a
  // constant that does not fit 16 bits stops the build instead of wrapping round to another code.
  std::int16_t code;
  // This is the file to show, not always the exact one that failed: truncate_failed and
  // file_replaced may concern any file of the database, and their rows name the data file. F::none
  // means the text stands alone.
  ErrorFile file;   // the file a message names beside the text
  // Must not be null, because error_text turns it into a string_view, which measures it up to its
  // terminating zero. A string literal also lives as long as the program, so the view handed out
  // stays valid.
  const char* text; // what failed, lower case, no full stop
};

using F = ErrorFile;

// The array's size is deduced from the rows, so adding one needs no count changed, but each must
// be spelled ErrorRow for the deduction to work. Order has no meaning, except that of two rows
// with the same code the first wins. A code left out still compiles and gets the general answer.
// Texts may repeat, as for tag_seek and tag_write, so a text does not lead back to one code. The
// limits in the texts, such as 2 to 32000 for the index order, are plain words: whoever changes a
// limit in the engine must change them here by hand.
constexpr std::array rows = {
    ErrorRow{err::file_exists, F::data, "the data file exists already"},
    ErrorRow{err::file_missing, F::data, "the data file does not exist"},
    ErrorRow{err::index_missing, F::index, "the index file does not exist"},
    ErrorRow{err::index_empty, F::none, "the index holds no record"},
    ErrorRow{err::no_current_key, F::none, "no record is chosen in the index"},
    ErrorRow{err::past_end, F::none, "there is no record after the last one"},
    ErrorRow{err::before_start, F::none, "there is no record before the first one"},
    ErrorRow{err::key_not_found, F::none, "no record has that key"},
    ErrorRow{err::length_differs, F::none, "the new record's length differs from the stored one"},
    ErrorRow{err::nothing_to_pack, F::none, "there is no deleted record to pack away"},
    ErrorRow{err::key_changed, F::none, "the record's key changed and the record may not move"},
    ErrorRow{err::already_deleted, F::none, "the record is deleted already"},
    ErrorRow{err::relocated_deleted, F::none, "the record to move is deleted already"},
    ErrorRow{err::bad_record_length, F::none, "the record length is not 1 to 65499 and not varying"},
    ErrorRow{err::not_initialised, F::none, "the record engine was not started"},
    ErrorRow{err::no_free_file, F::none, "too many databases are open"},
    ErrorRow{err::bad_order, F::none, "the index order is not 2 to 32000"},
    ErrorRow{err::bad_part_length, F::none, "a text part of the key is not 1 to 81 characters long"},
    ErrorRow{err::bad_part_type, F::none, "a part of the key has an unknown type"},
    ErrorRow{err::index_exists, F::index, "the index file exists already"},
    ErrorRow{err::bad_part_count, F::none, "the key does not have 1 to 10 parts"},
    ErrorRow{err::bad_part_offset, F::none, "a part of the key lies past the end of any record"},
    ErrorRow{err::too_many_indexes, F::data, "the data file has five indexes already"},
    ErrorRow{err::bad_file_number, F::none, "there is no data file of that number"},
    ErrorRow{err::file_not_open, F::none, "the database is not open"},
    ErrorRow{err::no_memory_block, F::index, "there is no memory left for an index"},
    ErrorRow{err::node_too_large, F::none, "the index's nodes would be too large"},
    ErrorRow{err::bad_keep_position, F::none, "the keep-position choice is not 'y' or 'n'"},
    ErrorRow{err::no_memory_nodes, F::index, "there is no memory left for the index's nodes"},
    ErrorRow{err::bad_index_number, F::none, "there is no index of that number"},
    ErrorRow{err::index_not_open, F::none, "the index is not open"},
    ErrorRow{err::bad_tag, F::data, "the file is not a file of a record database (its tag is wrong)"},
    ErrorRow{err::bad_write_length, F::none, "the record is empty or longer than 65000 bytes"},
    ErrorRow{err::already_initialised, F::none, "the record engine was started twice"},
    ErrorRow{err::close_failed, F::data, "closing the data file failed"},
    ErrorRow{err::index_close_failed, F::index, "closing the index file failed"},
    ErrorRow{err::bad_find_parts, F::none, "the search names no key part, or more than the index has"},
    ErrorRow{err::bad_last_length, F::none, "the search's last text part has an impossible length"},
    ErrorRow{err::truncate_failed, F::data, "cutting a file of the database to its length failed"},
    ErrorRow{err::damaged, F::data, "the database is damaged: the data file's header disagrees with its records"},
    ErrorRow{err::journal_damaged, F::journal, "the journal of an interrupted save is damaged"},
    ErrorRow{err::journal_foreign, F::journal, "the journal beside the data file belongs to other files"},
    ErrorRow{err::transaction_active, F::none, "a transaction is open on the database"},
    ErrorRow{err::no_transaction, F::none, "no transaction is open on the database"},
    ErrorRow{err::transaction_failed, F::none, "an earlier step of the same transaction failed"},
    ErrorRow{err::index_elsewhere, F::index, "an index file lies outside the data file's directory"},
    ErrorRow{err::already_open, F::data, "the database is open already"},
    ErrorRow{err::in_use, F::data, "the database is in use by another program"},
    ErrorRow{err::file_replaced, F::data, "a file of the database was removed or replaced since it was opened"},
    ErrorRow{err::create_failed, F::data, "the data file could not be created"},
    ErrorRow{err::tag_seek, F::data, "writing the data file's tag failed"},
    ErrorRow{err::tag_write, F::data, "writing the data file's tag failed"},
    ErrorRow{err::header_seek, F::data, "writing the data file's header failed"},
    ErrorRow{err::header_write, F::data, "writing the data file's header failed"},
    ErrorRow{err::index_create_failed, F::index, "the index file could not be created"},
    ErrorRow{err::index_header_seek, F::index, "writing the index file's header failed"},
    ErrorRow{err::index_header_write, F::index, "writing the index file's header failed"},
    ErrorRow{err::node_seek, F::index, "writing a node of the index failed"},
    ErrorRow{err::node_write, F::index, "writing a node of the index failed"},
    ErrorRow{err::open_failed, F::data, "the data file could not be opened for reading and writing"},
    ErrorRow{err::header_read, F::data, "the data file's header could not be read or does not fit the file"},
    ErrorRow{err::tag_read_seek, F::data, "reading the data file's tag failed"},
    ErrorRow{err::tag_read, F::data, "reading the data file's tag failed"},
    ErrorRow{err::index_open_failed, F::index, "the index file could not be opened for reading and writing"},
    ErrorRow{err::index_header_read, F::index, "the index file's header could not be read or is damaged"},
    ErrorRow{err::node_read_seek, F::index, "reading a node of the index failed"},
    ErrorRow{err::node_read, F::index, "a node of the index could not be read or is damaged"},
    ErrorRow{err::part_read, F::index, "a key description in the index file could not be read or is damaged"},
    ErrorRow{err::part_write, F::index, "writing a key description into the index file failed"},
    ErrorRow{err::end_seek, F::data, "finding the end of the data file failed"},
    ErrorRow{err::record_head_write, F::data, "writing a record failed"},
    ErrorRow{err::record_write, F::data, "writing a record failed"},
    ErrorRow{err::record_too_large, F::data, "a record is longer than the room for it"},
    ErrorRow{err::record_read, F::data, "reading a record failed"},
    ErrorRow{err::record_head_seek, F::data, "reading a record failed"},
    ErrorRow{err::record_head_read, F::data, "a record could not be read: the chain of records is broken"},
    ErrorRow{err::child_missing, F::index, "the index leads to a node that is missing"},
    ErrorRow{err::record_seek, F::data, "finding a record in the data file failed"},
    ErrorRow{err::journal_create, F::journal, "the journal could not be created"},
    ErrorRow{err::journal_write, F::journal, "writing the journal failed"},
    ErrorRow{err::journal_read, F::journal, "reading the journal, or the bytes it keeps, failed"},
    ErrorRow{err::sync_failed, F::data, "putting the database's files on the disk failed"},
    ErrorRow{err::journal_remove, F::journal, "removing the journal failed"},
    ErrorRow{err::rollback_write, F::data, "putting the database back as it was failed"},
};

// Walks the table from the top and stops at the first match, which is quick enough for a message
// after a failure. The parameter is an int so that a value outside 16 bits matches nothing: 70000
// cut to 16 bits would be 4464 and might pass for another code. The pointer leads into the
// constant table, so the caller never frees it.
const ErrorRow* row_of(int code) {
  // The reference is needed: a copy of the row would be gone on return, and the address handed
  // back would dangle.
  for (const ErrorRow& row : rows)
    if (row.code == code) return &row;
  // An unknown code is an ordinary outcome, and both callers below test for null before they use
  // the row.
  return nullptr;
}

}  // namespace

// Answers any int, and never with an empty text: a code without a row gets the general sentence.
// No row describes success, so ask only once a call has failed. For node_seek the result is
// "writing a node of the index failed", and error_file gives the index for the same code.
std::string_view error_text(int code) {
  const ErrorRow* row = row_of(code);
  return row ? row->text : "the record engine failed";
}

// Looks the code up again on its own, so it can be called without error_text and in either order.
// The answer none has two sources, a row that names no file, such as key_not_found, and a code
// with no row at all; the caller cannot tell them apart here.
ErrorFile error_file(int code) {
  const ErrorRow* row = row_of(code);
  return row ? row->file : ErrorFile::none;
}

}  // namespace db
