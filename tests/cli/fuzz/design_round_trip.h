// design_round_trip.h - one input of the design file harness: a text of
// unknown content read as a design file.  Shared by the fuzz target and the
// corpus test; whatever the text holds, the reader must answer without a
// crash or a read out of bounds, and what it accepts must come back whole:
//  - a refused text gives "FILE:LINE: ..." and leaves the design alone;
//  - an accepted one, written and read again, gives the same records byte
//    for byte, and writing those gives the same text again;
//  - stored in a fresh object database (as import stores it) and gathered
//    again (as export gathers it), every record comes back, with no
//    problem reported.
#pragma once

#include <string>
#include <string_view>

namespace kvdfuzz {

// Runs the checks on one text, with a scratch database in `directory` (its
// files are replaced).  Answers "" or what did not hold.  The record engine
// must be initialised.
std::string round_trip(std::string_view text, const std::string& directory);

}  // namespace kvdfuzz
