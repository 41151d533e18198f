// codegen/output_file.h - the file that a generator appends to, as the user
// named it, and what the user is told when it fails.
//
// A generator's output is whole or not there: when a write or the close
// fails (a full disk, a file-size limit, /dev/full), the file is put back as
// it was before the command: a file the command created is removed, a
// regular file that was appended to is cut back to its old length.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace codegen {

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { abandon(); }

    // Opens path for appending ("a").  false when it cannot be opened;
    // reason() says why.
    bool open(const std::string& path);
    std::FILE* get() const { return file_; }

    // Flushes and closes the file.  true when every byte written reached
    // it; otherwise the file is put back and reason() says why.
    bool close();
    // Closes the file and puts it back, whatever was written (a generator
    // that gave up half way).
    void abandon();

    // The system's text for the first failure, "" while there was none.
    const std::string& reason() const { return reason_; }
    // Records a failure that happened elsewhere (errno), as close() would.
    void fail(int error);

private:
    void put_back();

    std::string path_;
    std::FILE* file_ = nullptr;
    bool existed_ = false;     // the file was there before the command
    bool regular_ = false;     // and is a regular file (so it can be cut back)
    off_t old_size_ = 0;       // its length before the command
    std::string reason_;
};

// The message box for a generator's failure: what failed (a line such as
// "The header file could not be written:"), the path, the reason, and that
// nothing was written.
void tell_output_failure(std::string_view what, std::string_view path, std::string_view reason);

// The directory a path lies in ("." for a bare file name), where a
// generator's temporary files go.
std::string directory_of(std::string_view path);

}  // namespace codegen
