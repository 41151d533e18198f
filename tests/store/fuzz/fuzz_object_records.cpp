// libFuzzer target: an input is a set of object database records (see
// object_records.h), stored and taken through loading, drawing, the hit
// test, the generators, saving and copying on the headless kit.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "headless.h"
#include "object_records.h"
#include "shell/startup.h"
#include "store/db/db.h"

namespace {

std::string fuzz_directory()
{
    static const std::string dir = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kvobj-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        db::db_init();
        kit::headless::start();
        shell::register_designer_tables();
        return pattern;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    objfuzz::exercise(bytes, size, fuzz_directory());
    return 0;
}
