// cli/output_file.cpp - output through a new file and a rename.
#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace cli {

namespace {

// Yields a directory usable as a prefix: "out.txt" gives ".", "/out.txt" gives "/", and "a/b.txt"
// gives "a".
std::string directory_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The mode a new file gets from the process's umask.
mode_t new_file_mode()
{
    // The umask can be read only by setting it, so the second call puts the old one back. A mask
    // of 022 gives mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool copy_into(std::FILE* to, const std::string& from)
{
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (!in)
        return false;
    char block[8192];
    bool ok = true;
    for (std::size_t n; ok && (n = std::fread(block, 1, sizeof block, in)) > 0;)
        ok = std::fwrite(block, 1, n, to) == n;
    // fread returns 0 at the end of the file and on an error alike; only ferror tells a full copy
    // from a broken one.
    ok = ok && !std::ferror(in);
    std::fclose(in);
    return ok;
}

}  // namespace

OutputFile::~OutputFile()
{
    if (file_ && file_ != stdout)
        std::fclose(file_);
    // Without a successful commit() the temporary file is dropped, and a file already at the
    // target keeps its old contents.
    if (!temporary_.empty() && !committed_)
        ::unlink(temporary_.c_str());
}

std::string OutputFile::failed(std::string_view what) const
{
    // Reads errno, so it must be called before anything else can change it.
    return (path_.empty() ? std::string("standard output") : path_) + ": " + std::string(what) + ": " +
           std::strerror(errno);
}

std::string OutputFile::open(std::string_view path, bool append)
{
    path_ = path == "-" ? "" : std::string(path);
    if (path_.empty()) {
        file_ = stdout;
        return "";
    }
    struct stat st {};
    existed_ = ::stat(path_.c_str(), &st) == 0;
    if (existed_ && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return failed("cannot write");
    }
    if (existed_ && !S_ISREG(st.st_mode)) {
        // A device or pipe is no file to replace.
        file_ = std::fopen(path_.c_str(), append ? "a" : "w");
        return file_ ? "" : failed("cannot open");
    }
    target_ = path_;
    // Follows symbolic links, so that the rename replaces the file a link points to and not the
    // link itself.
    if (existed_) {
        char resolved[PATH_MAX];
        if (::realpath(path_.c_str(), resolved))
            target_ = resolved;
    }
    // The same directory keeps the rename within one file system, which rename() requires.
    // "a/b.txt" gives "a/.b.txt.XXXXXX".
    temporary_ = directory_of(target_) + "/." + base_of(target_) + ".XXXXXX";
    const int fd = removed_on_signal_.make_file(temporary_);
    if (fd < 0) {
        const std::string error = failed("cannot create a file beside it");
        temporary_.clear();
        return error;
    }
    ::fchmod(fd, existed_ ? (st.st_mode & 07777) : new_file_mode());
    file_ = ::fdopen(fd, "w");
    if (!file_) {
        ::close(fd);
        return failed("cannot write");
    }
    // The rename replaces the whole file, so appending starts from a copy of the old contents.
    if (append && existed_ && !copy_into(file_, target_))
        return failed("cannot read what is to be appended to");
    return "";
}

std::string OutputFile::commit()
{
    if (!file_)
        return failed("not open");
    if (file_ == stdout) {
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            return failed("cannot write");
        return "";
    }
    bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (ok && !temporary_.empty())
        ok = ::fsync(::fileno(file_)) == 0;
    // Saved because fclose may overwrite errno; the first failure is the one reported.
    int error = ok ? 0 : errno;
    if (std::fclose(file_) != 0 && ok) {
        ok = false;
        error = errno;
    }
    // fclose ends the stream even when it fails, so the destructor must not close it again.
    file_ = nullptr;
    if (!ok) {
        errno = error;
        return failed("cannot write");
    }
    // A device or pipe was written directly and has nothing to rename.
    if (temporary_.empty())
        return "";
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0)
        return failed("cannot put the new file in place");
    committed_ = true;
    removed_on_signal_.release();
    return "";
}

}  // namespace cli
