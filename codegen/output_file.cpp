// codegen/output_file.cpp - the generators' output file and its failures.
#include "codegen/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shell/ui/message_box.h"

namespace codegen {

// Appends to a file in a way that can be undone. open notes whether the path existed and how long
// it was, and put_back restores from those notes when close fails or abandon is called. Both clear
// file_, so the destructor does nothing after a finished close.
bool OutputFile::open(const std::string& path)
{
    path_ = path;
    // Must run before fopen, since mode "a" creates a missing file and the difference would be
    // lost.
    struct stat before {};
    existed_ = ::stat(path.c_str(), &before) == 0;
    file_ = std::fopen(path.c_str(), "a");
    if (!file_) {
        reason_ = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fileno(file_), &st) == 0) {
        regular_ = S_ISREG(st.st_mode);
        old_size_ = st.st_size;
    }
    return true;
}

void OutputFile::fail(int error)
{
    if (reason_.empty())
        reason_ = std::strerror(error != 0 ? error : EIO);
}

bool OutputFile::close()
{
    if (!file_)
        return false;
    // A write that failed earlier may show only in ferror; clearing errno keeps an unrelated old
    // value out of the reason, and fail turns 0 into EIO.
    errno = 0;
    const bool flushed = std::fflush(file_) == 0 && !std::ferror(file_);
    if (!flushed)
        fail(errno);
    errno = 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed)
        fail(errno);
    if (flushed && closed)
        return true;
    put_back();
    return false;
}

void OutputFile::abandon()
{
    if (!file_)
        return;
    // Closing flushes buffered bytes, so it has to come before the file is cut back.
    std::fclose(file_);
    file_ = nullptr;
    put_back();
}

void OutputFile::put_back()
{
    if (!existed_)
        ::unlink(path_.c_str());
    else if (regular_)
        (void)::truncate(path_.c_str(), old_size_);
}

void tell_output_failure(std::string_view what, std::string_view path, std::string_view reason)
{
    // The box must fit the screen: a long path shows its end.
    constexpr std::size_t shown = 60;
    // A path of 61 characters becomes "..." and its last 57, which is 60 again.
    const std::string where = path.size() <= shown
                                  ? std::string(path)
                                  : "..." + std::string(path.substr(path.size() - (shown - 3)));
    const std::string first(what), why(reason);
    const char* const lines[] = {first.c_str(), where.c_str(), why.c_str(), "Nothing was written.",
                                 nullptr};
    shell::message_box(lines);
}

std::string directory_of(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    if (slash == 0)
        return "/";
    return std::string(path.substr(0, slash));
}

}  // namespace codegen
