// cli/signal_cleanup.h - the temporaries of a running command, removed when
// SIGINT, SIGTERM or SIGHUP ends it.
//
// A command makes a private copy of the project in the temporary directory,
// an output file's new contents beside the target, and import a new
// database in a directory of its own beside the project's; each is removed
// by its owner when the command is done.  A signal that ends the command
// would leave them: the handler removes every path held at that moment
// (only async-signal-safe calls: unlink, and for a directory its entries,
// then rmdir) and ends the program by the same signal, so that the exit
// status still tells it.  The paths are held in a small fixed table; each
// holder is the RAII owner of its entry.
#pragma once

#include <csignal>
#include <string>
#include <string_view>

namespace cli {

// Ignores SIGXFSZ (a write past the file-size limit then fails with EFBIG,
// which the command reports, and its temporaries are removed as after any
// failure) and installs the handler of SIGINT, SIGTERM and SIGHUP (not for
// a signal that was ignored when the program started, as under nohup).
void install_signal_cleanup();

// SIGINT, SIGTERM and SIGHUP held back for the holder's lifetime: while a
// path is made and entered in the table, and while import puts a new
// database in place and into the project list, so that a signal ends the
// command before that or after it, never half way.
class BlockedSignals {
public:
    BlockedSignals();
    ~BlockedSignals();
    BlockedSignals(const BlockedSignals&) = delete;
    BlockedSignals& operator=(const BlockedSignals&) = delete;

private:
    sigset_t old_;
};

// One path removed when a signal ends the program, from creation until
// release() or destruction.  Creation and holding happen with the three
// signals blocked, so no signal falls between the two.
class RemovedOnSignal {
public:
    RemovedOnSignal() = default;
    RemovedOnSignal(const RemovedOnSignal&) = delete;
    RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;
    ~RemovedOnSignal() { release(); }

    // mkdtemp / mkstemp on the template (its XXXXXX replaced in place),
    // the new path then held.  Answer as the call's: false, or -1, with
    // errno set.
    bool make_directory(std::string& name_template);
    int make_file(std::string& name_template);

    // The path is no longer removed on a signal (its owner removed it, or
    // renamed it into place).
    void release();

private:
    void hold(std::string_view path, bool directory);
    int slot_ = -1;
};

}  // namespace cli
