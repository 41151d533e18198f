// store/project_list.cpp - PROJECTS.LST: built-in defaults, reading,
// writing through a new file and a rename, the backup of a damaged list,
// the checks of a list entry's paths, sorting, lookups.
#include "store/project_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "store/temporary_file.h"

namespace store {

namespace {

// Zeroes the whole field before copying at most size - 1 bytes, so the text is always terminated
// and no stale bytes follow it. That matters because same_record compares whole records with
// memcmp. The " " defaults become one blank followed by zeros, which trimmed later turns into an
// empty string.
void put_text(char* field, std::size_t size, const char* text)
{
    std::memset(field, 0, size);
    std::strncpy(field, text, size - 1);
}

// The braces zero each member not set here, so two blocks built by this function hold equal
// values.
WindowDefaults default_window()
{
    WindowDefaults d{};
    d.centre = 0;
    d.box_type = 1;  // BOX_DBL
    d.border_attr = 0x1E;
    d.window_attr = 0x1E;
    d.shadow_attr = 8;
    d.title_pos = 1;
    d.title_attr = 0x1F;
    d.fill_char = ' ';
    d.unused_17[0] = ' ';
    return d;
}

}  // namespace

// Fills the field with text, then blanks up to width, then zeros. Text "AB" with width 4 in a
// 6-byte field gives 'A', 'B', two blanks and two zeros. Width is capped at size - 1 to keep a
// terminator, so size must be at least 1. The text must not point into the field itself, which is
// cleared before the copy.
void set_padded(char* field, std::size_t size, std::string_view text, std::size_t width)
{
    width = std::min(width, size - 1);
    std::memset(field, 0, size);
    std::size_t n = std::min(text.size(), width);
    std::memcpy(field, text.data(), n);
    std::memset(field + n, ' ', width - n);
}

// Stops at the first zero or at size, so an unterminated field is not overrun. Blanks and control
// characters are cut from the end only. The cast keeps bytes from 0x80 up from counting as
// negative and being cut too.
std::string trimmed(const char* field, std::size_t size)
{
    std::size_t n = strnlen(field, size);
    while (n > 0 && static_cast<unsigned char>(field[n - 1]) <= ' ')
        --n;
    return std::string(field, n);
}

ProjectRecord default_project_record()
{
    ProjectRecord p{};
    put_text(p.name, sizeof p.name, " ");
    put_text(p.directory, sizeof p.directory, " ");
    put_text(p.database, sizeof p.database, " ");
    p.desktop_fill = 0xB1;
    p.desktop_attr = 0x78;
    p.window_defaults = default_window();
    p.form_window = default_window();
    p.menu_window = default_window();
    p.form_input_attr = 0x70;
    p.form_disable_attr = 0x17;
    p.form_input_mode = 1;  // FLD_CHG
    p.form_insert = 0;
    p.form_updown = 0;
    put_text(p.form_separators, sizeof p.form_separators, " ");
    put_text(p.form_get_key, sizeof p.form_get_key, " ");
    p.field_options = 0;
    p.unused_260[0] = ' ';
    p.menu_bar_attr = 0x70;
    p.menu_select_attr = 0x1F;
    p.menu_dim_attr = 0x17;
    p.menu_item_attr = 0x1E;
    p.menu_text_attr = 0x1E;
    p.menu_bar_offset = 0;
    p.menu_bar_width = -1;
    p.menu_type = 2;  // MNU_OMN
    p.menu_options = 0x60;
    p.item_options = 0;
    p.unused_332[0] = ' ';       // offset 332
    p.unused_332[344 - 332] = ' ';  // offset 344
    return p;
}

std::string project_list_path(std::string_view directory)
{
    std::string path(directory);
    path += "/PROJECTS.LST";
    return path;
}

namespace {

// Reads up to size bytes; the count read, or -1 with errno set.
ssize_t read_fully(int fd, void* data, std::size_t size)
{
    // A read may deliver less than asked or be interrupted by a signal, so the loop goes on until
    // size bytes are there. A count below size therefore means the end of the file was reached.
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, static_cast<char*>(data) + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

ListReading damaged(std::string problem)
{
    return {.state = ListState::damaged, .problem = std::move(problem)};
}

// Closes the descriptor on scope exit.
struct Descriptor {
    // A negative value means there is nothing to close.
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

}  // namespace

// Records are appended as they are read, so those before the point of damage stay in the list. A
// file that does not exist is not reported as damaged.
ListReading read_project_list(const std::string& path, RecordList<ProjectRecord>& list,
                              ListReserved& reserved)
{
    // Without blocking, so that a FIFO in the list's place cannot hang the
    // start; only a regular file is read.
    Descriptor in{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (in.fd < 0) {
        if (errno == ENOENT)
            return {};
        return damaged(std::string("It can not be read: ") + std::strerror(errno) + ".");
    }
    struct stat st {};
    if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return damaged("It is not a regular file.");
    unsigned char count_bytes[2];
    if (read_fully(in.fd, reserved.data(), reserved.size()) !=
            static_cast<ssize_t>(reserved.size()) ||
        read_fully(in.fd, count_bytes, 2) != 2)
        return damaged("It ends before its project count.");
    // The count is stored low byte first: bytes 0x02 and 0x01 give 2 + 256 = 258.
    const unsigned count = count_bytes[0] | count_bytes[1] << 8u;
    for (unsigned i = 0; i < count; ++i) {
        auto block = new_record<ProjectRecord>();
        if (!block)
            return damaged("There was no memory for all of it.");
        const ssize_t n = read_fully(in.fd, block.get(), sizeof(ProjectRecord));
        if (n < 0)
            return damaged(std::string("It can not be read: ") + std::strerror(errno) + ".");
        if (n != static_cast<ssize_t>(sizeof(ProjectRecord)))
            return damaged("It ends before the " + std::to_string(count) + " projects it counts.");
        terminate_texts(*block);
        // The name is copied out first because set_padded clears its target. Padding it again
        // gives each name the same form, which the memcmp in sort_projects and find_project_name
        // relies on.
        std::string name(block->name, strnlen(block->name, sizeof block->name));
        set_padded(block->name, sizeof block->name, name, project_name_length);
        if (!list.append(std::move(block)))
            return damaged("There was no memory for all of it.");
    }
    char more;
    // One byte past the last record, or a failing read, marks the list as damaged although all
    // counted projects were loaded.
    if (read_fully(in.fd, &more, 1) != 0)
        return damaged("It goes on after the " + std::to_string(count) + " projects it counts.");
    return {.state = ListState::whole, .problem = {}};
}

// The list is built beside the old one and takes its place only by the final rename, so a failure
// before that leaves the old file untouched.
bool write_project_list(const std::string& path, RecordList<ProjectRecord>& list,
                        const ListReserved& reserved)
{
    const std::string fresh = path + ".new";
    const int fd = create_exclusive(fresh);
    if (fd < 0)
        return false;
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        ::close(fd);
        ::unlink(fresh.c_str());
        return false;
    }
    const auto count = static_cast<uint16_t>(list.size());
    const unsigned char count_bytes[2] = {static_cast<unsigned char>(count & 0xFF),
                                          static_cast<unsigned char>(count >> 8)};
    bool ok = std::fwrite(reserved.data(), 1, reserved.size(), f) == reserved.size() &&
              std::fwrite(count_bytes, 1, 2, f) == 2;
    for (const auto& block : list)
        ok = ok && std::fwrite(block.get(), 1, sizeof(ProjectRecord), f) == sizeof(ProjectRecord);
    // Each call stands before "&& ok" so that it runs even after an earlier failure; fclose must,
    // or the descriptor would leak. The flush comes before fsync, which only covers data already
    // handed to the system.
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok && std::rename(fresh.c_str(), path.c_str()) == 0)
        return true;
    // The unlink may change errno, which write_list turns into the message for the user.
    const int error = errno;
    ::unlink(fresh.c_str());
    errno = error;
    return false;
}

// On failure errno tells the reason; the caller accepts ENOENT, since a vanished list leaves
// nothing to keep.
bool keep_backup(const std::string& path)
{
    Descriptor in{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (in.fd < 0)
        return false;
    struct stat st {};
    if (::fstat(in.fd, &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode)) {
        // The fstat succeeded, so errno holds no reason for this refusal until one is set.
        errno = EINVAL;
        return false;
    }
    const std::string backup = path + ".bak";
    Descriptor out{create_exclusive(backup)};
    if (out.fd < 0)
        return false;
    bool ok = copy_contents(in.fd, out.fd);
    ok = ok && ::fsync(out.fd) == 0;
    const int error = errno;
    ok = ::close(out.fd) == 0 && ok;
    // The file was closed by hand so that the result of close counts. Without the -1 the
    // destructor would close the same number again.
    out.fd = -1;
    if (!ok) {
        ::unlink(backup.c_str());
        errno = error;
    }
    return ok;
}

// Empty and already absolute paths come back unchanged. Others are resolved against the working
// directory, and the last parts need not exist: from /work, "data/" becomes "/work/data".
std::string absolute_directory(std::string_view directory)
{
    namespace fs = std::filesystem;
    const fs::path given(directory);
    if (directory.empty() || given.is_absolute())
        return std::string(directory);
    std::error_code error;
    fs::path full = fs::weakly_canonical(fs::absolute(given, error), error);
    if (error)
        return std::string(directory);
    std::string text = full.string();
    // The size test keeps the root directory "/" from becoming empty.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// Looks only at the text of the entry, not at the disk. The answer is a string literal, so the
// caller has nothing to free.
const char* entry_problem(const ProjectRecord& project)
{
    const std::string directory = trimmed(project.directory, sizeof project.directory);
    if (directory.empty() || directory.front() != '/')
        return "Its directory is not a full path.";
    const std::string name = trimmed(project.database, sizeof project.database);
    // The name is joined to the directory to form the file paths, so a slash in it would lead to
    // another directory.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return "Its database name is not a plain file name.";
    return nullptr;
}

// Orders by byte value, so capitals come before small letters. Positions change, so the caller
// must find the open project again by its block.
void sort_projects(RecordList<ProjectRecord>& list)
{
    list.sort([](const std::unique_ptr<ProjectRecord>& a, const std::unique_ptr<ProjectRecord>& b) {
        return std::memcmp(a->name, b->name, project_name_length);
    });
}

// Compares addresses, not contents, so two projects with the same name are not confused.
int find_project_block(RecordList<ProjectRecord>& list, const ProjectRecord* block)
{
    int i = 0;
    for (const auto& element : list) {
        if (element.get() == block)
            return i;
        ++i;
    }
    return -1;
}

int find_project_name(RecordList<ProjectRecord>& list, std::string_view name)
{
    // The extra byte is for the terminator; without it set_padded would cut the width by one. A
    // longer name is compared by its first project_name_length bytes only.
    char padded[project_name_length + 1];
    set_padded(padded, sizeof padded, name, project_name_length);
    int i = 0;
    for (const auto& element : list) {
        if (std::memcmp(element->name, padded, project_name_length) == 0)
            return i;
        ++i;
    }
    return -1;
}

}  // namespace store
