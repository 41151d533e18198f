// cli/output_file.h - where a command's output goes: standard output, or a
// file that appears whole or not at all.
//
// A regular file (or a path not there yet) is written as a new file beside
// it, flushed to disk and renamed over it, so a failed command (a full
// disk, an error half-way) leaves the old file as it was and no partial
// file behind; appending copies the old contents into the new file first.
// A device or pipe (/dev/stdout, /dev/full, a fifo) is written in place.
// The new file is removed as well when SIGINT, SIGTERM or SIGHUP ends the
// command.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "cli/signal_cleanup.h"

namespace cli {

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Removes the new file unless commit() succeeded.
    ~OutputFile();

    // path empty or "-": standard output.  Answers "" or what went wrong.
    std::string open(std::string_view path, bool append);

    std::FILE* file() const { return file_; }
    // The target existed before the command.
    bool existed() const { return existed_; }
    // The path as the user gave it, or "" for standard output.
    const std::string& path() const { return path_; }

    // Flushes everything and puts the file in place.  Answers "" or what
    // went wrong (the target is then left as it was).
    std::string commit();

private:
    std::string failed(std::string_view what) const;

    std::string path_;       // as given
    std::string target_;     // what is replaced (symbolic links followed)
    std::string temporary_;  // the new file beside the target, while it is written
    RemovedOnSignal removed_on_signal_;  // the new file, until it is in place
    std::FILE* file_ = nullptr;
    bool existed_ = false;
    bool committed_ = false;
};

}  // namespace cli
