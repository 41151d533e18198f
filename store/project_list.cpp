// store/project_list.cpp - PROJECTS.LST: built-in defaults, reading,
// writing through a new file and a rename, sorting, lookups.
#include "store/project_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>  // fsync

namespace store {

namespace {

void put_text(char* field, std::size_t size, const char* text)
{
    std::memset(field, 0, size);
    std::strncpy(field, text, size - 1);
}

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

// Closes on scope exit; fclose's own result is checked where it matters.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

void set_padded(char* field, std::size_t size, std::string_view text, std::size_t width)
{
    width = std::min(width, size - 1);
    std::memset(field, 0, size);
    std::size_t n = std::min(text.size(), width);
    std::memcpy(field, text.data(), n);
    std::memset(field + n, ' ', width - n);
}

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

int read_project_list(const std::string& path, RecordList<ProjectRecord>& list,
                      ListReserved& reserved)
{
    File f(std::fopen(path.c_str(), "rb"));
    if (!f)
        return 0;
    unsigned char count_bytes[2];
    if (std::fread(reserved.data(), 1, reserved.size(), f.get()) != reserved.size() ||
        std::fread(count_bytes, 1, 2, f.get()) != 2)
        return 0;
    const int count = static_cast<int16_t>(count_bytes[0] | count_bytes[1] << 8);
    for (int i = 0; i < count; ++i) {
        auto block = new_record<ProjectRecord>();
        if (!block || std::fread(block.get(), 1, sizeof(ProjectRecord), f.get()) !=
                          sizeof(ProjectRecord))
            return 0;
        std::string name(block->name, strnlen(block->name, sizeof block->name));
        set_padded(block->name, sizeof block->name, name, project_name_length);
        if (!list.append(std::move(block)))
            return 0;
    }
    return 1;
}

bool write_project_list(const std::string& path, RecordList<ProjectRecord>& list,
                        const ListReserved& reserved)
{
    const std::string fresh = path + ".new";
    std::FILE* f = std::fopen(fresh.c_str(), "wb");
    if (!f)
        return false;
    const auto count = static_cast<uint16_t>(list.size());
    const unsigned char count_bytes[2] = {static_cast<unsigned char>(count & 0xFF),
                                          static_cast<unsigned char>(count >> 8)};
    bool ok = std::fwrite(reserved.data(), 1, reserved.size(), f) == reserved.size() &&
              std::fwrite(count_bytes, 1, 2, f) == 2;
    for (const auto& block : list)
        ok = ok && std::fwrite(block.get(), 1, sizeof(ProjectRecord), f) == sizeof(ProjectRecord);
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok && std::rename(fresh.c_str(), path.c_str()) == 0)
        return true;
    std::remove(fresh.c_str());
    return false;
}

void sort_projects(RecordList<ProjectRecord>& list)
{
    list.sort([](const std::unique_ptr<ProjectRecord>& a, const std::unique_ptr<ProjectRecord>& b) {
        return std::memcmp(a->name, b->name, project_name_length);
    });
}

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
