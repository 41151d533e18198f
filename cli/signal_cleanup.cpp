// cli/signal_cleanup.cpp - the table of held paths and the handler that
// removes them.
#include "cli/signal_cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace cli {

namespace {

constexpr std::array cleaned_signals{SIGINT, SIGTERM, SIGHUP};

enum Held : int { free_slot, claimed, held_file, held_directory };

// A command holds a handful of paths at once (a private copy, an output
// file, a new database); the handler reads the table as it stands, so the
// entries are fixed arrays and their state an atomic that is lock-free.
struct Slot {
    std::atomic<int> state{free_slot};
    char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free);

// The one table of the program: a signal handler has no other way to it.
std::array<Slot, 8> slots;

sigset_t cleaned_set()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : cleaned_signals)
        sigaddset(&set, sig);
    return set;
}

// The entries of a directory of ours (files; a directory in it only when
// empty), then the directory itself.  Removing entries while reading
// them may skip some, so the reading starts again until a pass removes
// nothing.
void remove_directory(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        alignas(dirent64) char buffer[4096];
        for (bool removed = true; removed;) {
            removed = false;
            ::lseek(fd, 0, SEEK_SET);
            for (ssize_t n; (n = ::getdents64(fd, buffer, sizeof buffer)) > 0;) {
                for (ssize_t at = 0; at < n;) {
                    const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
                    at += entry->d_reclen;
                    const char* name = entry->d_name;
                    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                        continue;
                    const int flags = entry->d_type == DT_DIR ? AT_REMOVEDIR : 0;
                    removed = ::unlinkat(fd, name, flags) == 0 || removed;
                }
            }
        }
        ::close(fd);
    }
    ::rmdir(path);
}

extern "C" void remove_and_end(int sig)
{
    for (Slot& slot : slots) {
        const int state = slot.state.load();
        if (state == held_file)
            ::unlink(slot.path);
        else if (state == held_directory)
            remove_directory(slot.path);
    }
    // The signal again, by its default action: it is blocked while this
    // handler runs and ends the program as the handler returns.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
    std::raise(sig);
}

}  // namespace

BlockedSignals::BlockedSignals()
{
    const sigset_t set = cleaned_set();
    sigprocmask(SIG_BLOCK, &set, &old_);
}

BlockedSignals::~BlockedSignals() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

void install_signal_cleanup()
{
    std::signal(SIGXFSZ, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = remove_and_end;
    action.sa_mask = cleaned_set();
    for (const int sig : cleaned_signals) {
        struct sigaction before {};
        if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            sigaction(sig, &action, nullptr);
    }
}

bool RemovedOnSignal::make_directory(std::string& name_template)
{
    const BlockedSignals blocked;
    if (!::mkdtemp(name_template.data()))
        return false;
    hold(name_template, true);
    return true;
}

int RemovedOnSignal::make_file(std::string& name_template)
{
    const BlockedSignals blocked;
    const int fd = ::mkstemp(name_template.data());
    if (fd >= 0)
        hold(name_template, false);
    return fd;
}

void RemovedOnSignal::hold(std::string_view path, bool directory)
{
    release();
    if (path.size() >= PATH_MAX)
        return;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        int expected = free_slot;
        if (!slots[i].state.compare_exchange_strong(expected, claimed))
            continue;
        std::memcpy(slots[i].path, path.data(), path.size());
        slots[i].path[path.size()] = '\0';
        slots[i].state.store(directory ? held_directory : held_file);
        slot_ = static_cast<int>(i);
        return;
    }
    // A full table (more temporaries at once than any command makes)
    // leaves this one to its owner alone.
}

void RemovedOnSignal::release()
{
    if (slot_ < 0)
        return;
    slots[static_cast<std::size_t>(slot_)].state.store(free_slot);
    slot_ = -1;
}

}  // namespace cli
