// store/temporary_file.cpp - exclusive creation of the store's own files.
#include "store/temporary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace store {

// Wraps the POSIX calls for writing a file under a name that must be new, filling it from another
// descriptor and forcing it onto the disk. create_exclusive asks lstat, so a link is judged itself
// and not its target, and it unlinks only after the type and owner checks have passed. The
// functions share no state, and the descriptors given to copy_contents stay open.
int create_exclusive(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
            errno = EEXIST;
            return -1;
        }
        // Should the name be swapped for a link meanwhile, unlink removes
        // the link itself and O_EXCL below still refuses whatever comes next.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return -1;
    } else if (errno != ENOENT) {
        return -1;
    }
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

bool copy_contents(int in, int out, bool* reading)
{
    const auto failed = [&](bool in_reading) {
        if (reading)
            *reading = in_reading;
        return false;
    };
    char block[65536];
    for (;;) {
        const ssize_t n = ::read(in, block, sizeof block);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failed(true);
        }
        // A write may take part of the block: when 4096 of 65536 bytes went out, the next call
        // sends the other 61440 from block + 4096.
        for (ssize_t done = 0; done < n;) {
            const ssize_t wrote = ::write(out, block + done, static_cast<std::size_t>(n - done));
            if (wrote > 0)
                done += wrote;
            else if (wrote < 0 && errno != EINTR)
                return failed(false);
        }
    }
}

bool flush_to_disk(const std::string& path, bool directory)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (directory ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace store
