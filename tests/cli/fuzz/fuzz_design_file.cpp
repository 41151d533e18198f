// libFuzzer target: an input is the text of a design file (see
// design_round_trip.h); a check that does not hold aborts with its reason.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "design_round_trip.h"
#include "store/db/db.h"

namespace {

std::string fuzz_directory()
{
    static const std::string dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvdesign-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        db::db_init();
        return pattern;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const std::string problem =
        kvdfuzz::round_trip(std::string_view(reinterpret_cast<const char*>(bytes), size), fuzz_directory());
    if (!problem.empty()) {
        std::fprintf(stderr, "design file round trip: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
