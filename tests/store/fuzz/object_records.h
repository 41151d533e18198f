// object_records.h - one input of the object-record harness: a set of object
// database records of unknown content, stored in a fresh object database
// and taken through everything the designer does with stored objects.
// Shared by the fuzz target and the object-record test; whatever the
// records hold, it must end without a crash, a hang or a read out of
// bounds.
//
// Input: records one after another, each
//   1 byte   kind: record type 0, 1, 2, 50, 60, 70, 80, 1000, 2000 (modulo 9)
//   1 byte   owner: one of four names (low two bits); with bit 7 set the
//            33 owner bytes follow as they are, NUL or not
//   2 bytes  sequence number (little-endian)
//   n bytes  the record after its key, cut to the type's size (a short
//            input leaves zeros)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace objfuzz {

// Stores the records in an object database in `directory` (its files are
// replaced), then opens every stored object through the object chooser
// (load and draw), runs the hit test over the screen, tries each object out
// (the preview), drags with the mouse over the screen and undoes and redoes
// every step, writes each object's source and the project's header,
// reorders a form's fields, saves and copies the objects, deletes one and
// packs, and closes the project.  The headless kit must be running.
void exercise(const std::uint8_t* bytes, std::size_t size, const std::string& directory);

// One record of an input, built the way the input format describes it.
std::vector<std::uint8_t> record_input(int kind, int owner, std::uint16_t sequence,
                                       const std::vector<std::uint8_t>& body);

}  // namespace objfuzz
