// shell_fixture.cpp - the shared fixture of the shell tests.
#include "shell_fixture.h"

#include "runtime/form_runner.h"
#include "shell/startup.h"
#include "store/current.h"

namespace shell_test {

void Shell::SetUp()
{
    store::current() = store::Current{};
    runtime::current_form = -1;
    // The virtual options() lets a derived fixture choose its own display, such as 50 rows.
    hl::start(options());
    shell::register_designer_tables();
}

void Shell::TearDown()
{
    // A test's idle callback may hold references to its locals, which are gone by now, so it is
    // dropped first.
    hl::on_idle({});
    hl::stop();
    store::current() = store::Current{};
}

std::string screen() { return hl::dump(); }

int find_row(const std::string &text)
{
    for (int row = 0; row < VidRows(); ++row)
        if (hl::row_text(row).find(text) != std::string::npos)
            return row;
    return -1;
}

int find_in_row(int row, const std::string &text)
{
    const std::size_t col = hl::row_text(row).find(text);
    // Column 0 is a real match, so callers must compare with -1.
    return col == std::string::npos ? -1 : static_cast<int>(col);
}

}  // namespace shell_test
