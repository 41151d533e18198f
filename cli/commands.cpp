// cli/commands.cpp - the table of subcommands, their options and help, and
// the commands themselves.
#include "cli/cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <span>
#include <vector>

#include "cli/check.h"
#include "cli/design_database.h"
#include "cli/design_file.h"
#include "cli/design_values.h"
#include "cli/output_file.h"
#include "cli/project_access.h"
#include "cli/signal_cleanup.h"
#include "codegen/declarations.h"
#include "codegen/form_source.h"
#include "codegen/header_file.h"
#include "codegen/menu_source.h"
#include "codegen/source_frame.h"
#include "dialogs/names.h"
#include "store/current.h"
#include "store/db/db.h"
#include "store/temporary_file.h"
#include "store/object_store.h"
#include "store/project_model.h"

namespace cli {

namespace {

namespace fs = std::filesystem;

// ---- the command table ------------------------------------------------------

struct Option {
    std::string_view name;   // long name, without "--"
    char letter = 0;         // short form, 0 when none
    bool takes_value = false;
};

struct Invocation {
    std::vector<std::string> args;
    std::map<std::string, std::string, std::less<>> options;  // given options and their values
    const std::string* program_directory = nullptr;

    bool has(std::string_view name) const { return options.find(name) != options.end(); }
    std::string value(std::string_view name) const
    {
        const auto it = options.find(name);
        return it == options.end() ? std::string() : it->second;
    }
};

struct Command {
    std::string_view name;
    std::string_view synopsis;  // arguments after the command's name
    std::string_view summary;   // one line
    std::string_view help;      // what --help adds
    std::span<const Option> options;
    std::size_t min_args;
    std::size_t max_args;       // SIZE_MAX: any number
    int (*run)(const Invocation&);
};

int run_list(const Invocation&);
int run_header(const Invocation&);
int run_source(const Invocation&);
int run_export(const Invocation&);
int run_import(const Invocation&);
int run_check(const Invocation&);

constexpr Option output_options[] = {{"output", 'o', true}, {"append"}};
constexpr Option header_options[] = {{"output", 'o', true}, {"append"}, {"declarations"}};
constexpr Option export_options[] = {{"output", 'o', true}};
constexpr Option import_options[] = {{"into", 0, true}, {"name", 0, true}, {"replace"}};
constexpr Option check_options[] = {{"repair"}};

constexpr const char* project_help =
    "PROJECT is a name from the project list, a path to a project's database\n"
    "(DIR/NAME.DDD), or a design file (NAME.kvd).\n";
// What a command does to the project it names: check --repair writes the
// database itself, every other reading leaves it as it was.
constexpr const char* read_only_help = "The project is read from a private copy and never changed.\n";
constexpr const char* check_project_help =
    "Without --repair the project is read from a private copy and never\n"
    "changed; --repair mends the database in place, and not while another\n"
    "program has it open.\n";

constexpr Command commands[] = {
    {.name = "list",
     .synopsis = "PROJECT",
     .summary = "list the windows, forms and menus of a project",
     .help = "One line per object: its kind, its name and its size (rows x columns,\n"
             "the frame included), windows first, then forms, then menus.\n",
     .options = {},
     .min_args = 1,
     .max_args = 1,
     .run = run_list},
    {.name = "header",
     .synopsis = "PROJECT [-o FILE] [--append] [--declarations]",
     .summary = "write the header file of a project's UI tables (as Shift-F8 does)",
     .help = "Writes exactly what the designer's Shift-F8 writes: the seven UI tables\n"
             "and a #define for every window, form and menu.  The banner's date and\n"
             "time come from SOURCE_DATE_EPOCH (seconds since 1970, in UTC) when it\n"
             "is set, so that builds are reproducible; else from the clock.\n"
             "  -o, --output FILE  write FILE (standard output without it)\n"
             "  --append           add to FILE's contents instead of replacing them\n"
             "  --declarations     write the companion declarations header instead:\n"
             "                     an include guard, <korvane/kv_struc.h>, the\n"
             "                     #defines, extern declarations of the tables and\n"
             "                     prototypes of every function, variable and buffer\n"
             "                     the tables and the sources name\n",
     .options = header_options,
     .min_args = 1,
     .max_args = 1,
     .run = run_header},
    {.name = "source",
     .synopsis = "PROJECT NAME[=FUNCTION]... [-o FILE] [--append]",
     .summary = "write the C function of each named object (as F8 does)",
     .help = "Writes, for each NAME in the order given, exactly what the designer's F8\n"
             "writes for that window, form or menu as it is stored: one function\n"
             "called FUNCTION, or NAME when no FUNCTION is given (the header file\n"
             "defines NAME as the object's row, so a file that includes it wants a\n"
             "FUNCTION of another name; a FUNCTION that is the name of an object, a\n"
             "keyword of C or a name the generated code uses itself is refused).\n"
             "The first function says \"Created\", the ones after it \"Updated\", as\n"
             "when F8 appends to a file; with --append to a file that exists, all\n"
             "say \"Updated\".  Dates follow SOURCE_DATE_EPOCH as for header.\n"
             "  -o, --output FILE  write FILE (standard output without it)\n"
             "  --append           add to FILE's contents instead of replacing them\n",
     .options = output_options,
     .min_args = 2,
     .max_args = SIZE_MAX,
     .run = run_source},
    {.name = "export",
     .synopsis = "PROJECT [-o FILE]",
     .summary = "write a project as a text design file",
     .help = "Writes the project's record and every object as a design file (see\n"
             "docs/design-file.md): plain UTF-8 text, the same for the same project.\n"
             "A database holding records that belong to no object is refused;\n"
             "'korvane check' names them.\n"
             "  -o, --output FILE  write FILE (standard output without it)\n",
     .options = export_options,
     .min_args = 1,
     .max_args = 1,
     .run = run_export},
    {.name = "import",
     .synopsis = "FILE [--into DIR] [--name NAME] [--replace]",
     .summary = "make a project (list entry and database) from a design file",
     .help = "Reads the design file FILE and makes a new project of it: its database\n"
             "in DIR and its entry in the project list.  A mistake in the file is\n"
             "reported as FILE:LINE and nothing is written.\n"
             "  --into DIR   where the database goes (made when missing); the current\n"
             "               directory without it (a design file holds no directory:\n"
             "               where a project lies is no part of its design, and the\n"
             "               directory line of an older export is read and dropped)\n"
             "  --name NAME  the project's name, instead of the one in the file\n"
             "  --replace    replace a project of that name, or database files of that\n"
             "               name in DIR; the new database is made beside them and\n"
             "               takes their place only once it is complete\n",
     .options = import_options,
     .min_args = 1,
     .max_args = 1,
     .run = run_import},
    {.name = "check",
     .synopsis = "PROJECT [--repair]",
     .summary = "check a project's database and report what is wrong",
     .help = "Checks the data file (header, chain of records, record sizes), the index\n"
             "(against the data file, and the B-tree itself) and the objects (every\n"
             "string, key, field and item has its owner, every form and menu its\n"
             "window, counts and sequence numbers agree).  Exit 0 when nothing is\n"
             "wrong, 1 when something is.\n"
             "  --repair  rebuild what can be rebuilt: the data file's counts and\n"
             "            the index from every record that can be read (none is\n"
             "            dropped but a last one cut short by the end of the file),\n"
             "            and the counts and sequence counters of the objects; then\n"
             "            check again and say what is left.  A record whose head is\n"
             "            not a record's stops the repair, changing nothing.\n",
     .options = check_options,
     .min_args = 1,
     .max_args = 1,
     .run = run_check},
};

const Command* find_command(std::string_view name)
{
    for (const Command& c : commands)
        if (c.name == name)
            return &c;
    return nullptr;
}

// ---- messages ---------------------------------------------------------------

// Messages, names and report lines carry what files hold: their control
// bytes are shown as escapes, never sent to the terminal as they are.
int fail(std::string_view message)
{
    std::fprintf(stderr, "korvane: %s\n", cli::design::printable(message).c_str());
    return 1;
}

int usage_error(const Command& c, std::string_view message)
{
    std::fprintf(stderr, "korvane: %s: %.*s\nusage: korvane %s %s\nTry 'korvane %s --help'.\n",
                 std::string(c.name).c_str(), static_cast<int>(message.size()), message.data(),
                 std::string(c.name).c_str(), std::string(c.synopsis).c_str(),
                 std::string(c.name).c_str());
    return 2;
}

int print_help(const Command& c)
{
    std::printf("usage: korvane %s %s\n%s.\n\n%s", std::string(c.name).c_str(),
                std::string(c.synopsis).c_str(), std::string(c.summary).c_str(),
                std::string(c.help).c_str());
    if (c.name != "import")
        std::printf("\n%s%s", project_help, c.name == "check" ? check_project_help : read_only_help);
    return flush_standard_output();
}

// Parses the command's arguments; answers -1 to go on, else the exit code.
int parse(const Command& c, int argc, char** argv, Invocation& inv)
{
    bool options_done = false;
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (options_done || arg == "-" || arg.size() < 2 || arg[0] != '-') {
            inv.args.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        if (arg == "--help")
            return print_help(c);
        const Option* option = nullptr;
        std::string_view value;
        bool has_value = false;
        if (arg.starts_with("--")) {
            std::string_view name = arg.substr(2);
            if (const std::size_t eq = name.find('='); eq != std::string_view::npos) {
                value = name.substr(eq + 1);
                name = name.substr(0, eq);
                has_value = true;
            }
            for (const Option& o : c.options)
                if (o.name == name)
                    option = &o;
        } else {
            for (const Option& o : c.options)
                if (o.letter != 0 && o.letter == arg[1])
                    option = &o;
            if (option && arg.size() > 2) {
                value = arg.substr(2);
                has_value = true;
            }
        }
        if (!option)
            return usage_error(c, "unknown option " + std::string(arg));
        if (option->takes_value && !has_value) {
            if (i + 1 >= argc)
                return usage_error(c, std::string(arg) + " needs a value");
            value = argv[++i];
        } else if (!option->takes_value && has_value) {
            return usage_error(c, "--" + std::string(option->name) + " takes no value");
        }
        // An empty file, directory or name (an unset variable in a
        // script) would quietly mean standard output or the file's own.
        if (option->takes_value && value.empty())
            return usage_error(c, "--" + std::string(option->name) + " needs a value");
        if (inv.has(option->name))
            return usage_error(c, "--" + std::string(option->name) + " is given twice");
        inv.options[std::string(option->name)] = std::string(value);
    }
    if (inv.args.size() < c.min_args)
        return usage_error(c, inv.args.empty() ? "missing arguments" : "too few arguments");
    if (inv.args.size() > c.max_args)
        return usage_error(c, "unexpected argument " + inv.args[c.max_args]);
    return -1;
}

// ---- shared steps -------------------------------------------------------------

// The banner's date and time: SOURCE_DATE_EPOCH in UTC when it is set, the
// local clock otherwise.  Answers "" or what is wrong with the variable.
std::string banner_time(std::tm& when, long& stamp)
{
    std::time_t now = std::time(nullptr);
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch && *epoch) {
        char* end = nullptr;
        errno = 0;
        const long long seconds = std::strtoll(epoch, &end, 10);
        if (errno != 0 || *end != '\0' || seconds < 0 || end == epoch)
            return "SOURCE_DATE_EPOCH is '" + std::string(epoch) + "', not a number of seconds since 1970";
        now = static_cast<std::time_t>(seconds);
        const std::tm* utc = std::gmtime(&now);
        if (!utc)
            return "SOURCE_DATE_EPOCH " + std::string(epoch) + " is beyond the calendar";
        when = *utc;
    } else if (const std::tm* local = std::localtime(&now)) {
        when = *local;
    }
    stamp = static_cast<long>(now);
    return "";
}

template <class Record>
Record record_at(const std::array<std::byte, 1024>& buffer)
{
    Record record;
    std::memcpy(&record, buffer.data(), sizeof record);
    return record;
}

// The live record with exactly this key, read into buffer.
bool find_record(int database, int index, int16_t type, std::string_view name,
                 std::array<std::byte, 1024>& buffer)
{
    const db::ObjectKey key = db::make_object_key(type, name, 0);
    if (db::rec_find(database, index, db::key_bytes(key), buffer) < 0)
        return false;
    return std::memcmp(buffer.data(), &key, sizeof key) == 0;
}

// Whether the output path names a file the command reads from: generated
// code written over the design file or the database would lose the
// project.  A design file may be written again as a design file.
std::string replaces_project(const OpenedProject& p, const std::string& output, bool design_text)
{
    struct stat out {};
    if (output.empty() || output == "-" || ::stat(output.c_str(), &out) != 0)
        return "";
    std::vector<std::string> read;
    if (p.from_design) {
        if (!design_text)
            read.push_back(p.label);
    } else {
        read = {p.place.data_path(), p.place.index_path()};
    }
    for (const std::string& path : read) {
        struct stat in {};
        if (::stat(path.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
            return output + ": is the project being read; nothing was written";
    }
    return "";
}

std::string base_name(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The type of the window, form or menu called name, or -1 when the project
// has none.
int16_t object_type(const OpenedProject& p, std::string_view name)
{
    if (name.size() > static_cast<std::size_t>(store::name_length))
        return -1;
    std::array<std::byte, 1024> buffer{};
    for (const int16_t type : {store::type_window, store::type_form, store::type_menu})
        if (find_record(p.database, p.index, type, name, buffer))
            return type;
    return -1;
}

// ---- list -----------------------------------------------------------------------

int run_list(const Invocation& inv)
{
    OpenedProject p;
    if (std::string error = open_project(inv.args[0], *inv.program_directory, p); !error.empty())
        return fail(error);
    struct Row {
        std::string kind, name, size;
    };
    std::vector<Row> rows;
    std::array<std::byte, 1024> buffer{};
    std::vector<store::RecordKey> objects;
    for (int16_t rc = db::rec_first(p.database, p.index, buffer); rc >= 0;
         rc = db::rec_next(p.database, p.index, buffer)) {
        const auto key = record_at<store::RecordKey>(buffer);
        if (key.type >= store::first_sub_record_type)
            break;
        if (key.type == store::type_window || key.type == store::type_form || key.type == store::type_menu)
            objects.push_back(key);
    }
    for (const store::RecordKey& key : objects) {
        const std::string name(key.owner, strnlen(key.owner, store::name_length));
        const int16_t window_type = key.type == store::type_form   ? store::type_form_window
                                    : key.type == store::type_menu ? store::type_menu_window
                                                                   : store::type_window;
        std::string size = "no window";
        if (find_record(p.database, p.index, window_type, name, buffer)) {
            const auto w = record_at<store::WindowRecord>(buffer);
            size = std::to_string(w.bottom - w.top + 1) + "x" + std::to_string(w.right - w.left + 1);
        }
        rows.push_back({kind_name(key.type), cli::design::printable(cli::design::utf8_of_cp437(cli::shown_name(key))), size});
    }
    std::size_t width = 0;
    for (const Row& r : rows)
        width = std::max(width, r.name.size());
    for (const Row& r : rows)
        std::printf("%-6s  %-*s  %s\n", r.kind.c_str(), static_cast<int>(width), r.name.c_str(),
                    r.size.c_str());
    return flush_standard_output();
}

// ---- header -----------------------------------------------------------------------

int run_header(const Invocation& inv)
{
    OpenedProject p;
    if (std::string error = open_project(inv.args[0], *inv.program_directory, p); !error.empty())
        return fail(error);
    std::tm when{};
    long stamp = 0;
    if (!inv.has("declarations"))
        if (std::string error = banner_time(when, stamp); !error.empty())
            return fail(error);
    if (std::string error = replaces_project(p, inv.value("output"), false); !error.empty())
        return fail(error);
    OutputFile out;
    if (std::string error = out.open(inv.value("output"), inv.has("append")); !error.empty())
        return fail(error);
    if (inv.has("declarations")) {
        const std::string database = store::trimmed(p.record.database, sizeof p.record.database);
        const std::string guard = codegen::guard_name(
            out.path().empty() ? (database.empty() ? "korvane" : database) + "_decl" : base_name(out.path()));
        if (std::string error = codegen::write_declarations(out.file(), p.database, p.index, guard);
            !error.empty())
            return fail(p.label + ": " + error);
    } else if (codegen::write_header(out.file(), p.database, p.index, when, stamp, p.copy.path()) < 0) {
        return fail(p.copy.path() + ": the header's section files cannot be made");
    }
    if (std::string error = out.commit(); !error.empty())
        return fail(error);
    return 0;
}

// ---- source -----------------------------------------------------------------------

int run_source(const Invocation& inv)
{
    OpenedProject p;
    if (std::string error = open_project(inv.args[0], *inv.program_directory, p); !error.empty())
        return fail(error);
    // The object store loads objects, and the menu source its submenus,
    // from the open project of the program-wide state.
    store::Current& state = store::current();
    state.database = p.database;
    state.index = p.index;
    state.open_project = p.record;

    struct Wanted {
        std::string name, function;
        int16_t type;
    };
    std::vector<Wanted> wanted;
    for (std::size_t i = 1; i < inv.args.size(); ++i) {
        const std::string& arg = inv.args[i];
        const std::size_t eq = arg.find('=');
        Wanted w{arg.substr(0, eq), eq == std::string::npos ? arg : arg.substr(eq + 1), store::type_window};
        if (std::string problem = cli::design::c_name_problem(w.function); !problem.empty())
            return fail(arg + ": " + problem + "; " +
                        (eq == std::string::npos ? "name the function as NAME=FUNCTION"
                                                 : "the function needs another name"));
        const int16_t type = object_type(p, w.name);
        if (type < 0)
            return fail(p.label + ": there is no window, form or menu called '" + w.name + "'");
        w.type = type;
        // Without a FUNCTION the function takes the object's own name, as
        // the help says; a FUNCTION given is the user's choice of a name
        // for a file that includes the header, where an object's #define
        // would stand in its place.
        if (eq != std::string::npos)
            if (const int16_t clash = object_type(p, w.function); clash >= 0)
                return fail(arg + ": '" + w.function + "' is the name of a " + kind_name(clash) + " of " + p.label +
                            ", whose #define in the header would take the function's place in the "
                            "generated code");
        // One file cannot define a function twice.
        for (const Wanted& before : wanted)
            if (before.function == w.function)
                return fail(arg + ": the function '" + w.function + "' is made already for " + before.name +
                            "; each function needs a name of its own (NAME=FUNCTION)");
        wanted.push_back(w);
    }

    std::tm when{};
    long stamp = 0;
    if (std::string error = banner_time(when, stamp); !error.empty())
        return fail(error);
    if (std::string error = replaces_project(p, inv.value("output"), false); !error.empty())
        return fail(error);
    OutputFile out;
    if (std::string error = out.open(inv.value("output"), inv.has("append")); !error.empty())
        return fail(error);
    const std::string path = out.path().empty() ? "(standard output)" : out.path();
    bool append = inv.has("append") && out.existed();
    for (const Wanted& w : wanted) {
        store::RecordKey key{};
        key.type = w.type;
        store::pad_name(key.owner, w.name);
        const codegen::SourceFrame frame{.path = path, .function = w.function, .append = append, .when = when};
        if (w.type == store::type_window) {
            store::WindowObject window;
            if (store::load_window_part(key, window) < 0)
                return fail("out of memory");
            codegen::write_window_source(out.file(), frame, window);
        } else if (w.type == store::type_form) {
            store::FormObject form;
            if (store::load_form(key, form) < 0)
                return fail("out of memory");
            codegen::write_form_source(out.file(), frame, form);
        } else {
            store::MenuObject menu;
            if (store::load_menu(key, menu) < 0)
                return fail("out of memory");
            codegen::write_menu_source(out.file(), frame, menu, {.open_menus = nullptr});
        }
        // The next function follows this one in the same file.
        append = true;
    }
    state.database = -1;
    state.index = -1;
    if (std::string error = out.commit(); !error.empty())
        return fail(error);
    return 0;
}

// ---- export -----------------------------------------------------------------------

int run_export(const Invocation& inv)
{
    OpenedProject p;
    if (std::string error = open_project(inv.args[0], *inv.program_directory, p); !error.empty())
        return fail(error);
    cli::Design design;
    design.project = p.record;
    const std::vector<std::string> problems = cli::read_design_records(p.database, p.index, design);
    if (!problems.empty()) {
        const std::string more =
            problems.size() == 1 ? "" : " (and " + std::to_string(problems.size() - 1) + " more)";
        return fail(p.label + ": " + problems.front() + more +
                    "; nothing was exported, so that nothing is lost; 'korvane check " + p.label +
                    "' tells all");
    }
    if (std::string error = replaces_project(p, inv.value("output"), true); !error.empty())
        return fail(error);
    OutputFile out;
    if (std::string error = out.open(inv.value("output"), false); !error.empty())
        return fail(error);
    const std::string text = cli::write_design(design);
    std::fwrite(text.data(), 1, text.size(), out.file());
    if (std::string error = out.commit(); !error.empty())
        return fail(error);
    return 0;
}

// ---- import -----------------------------------------------------------------------

// A database name a project can take: a plain file name of at most eight
// characters, so that the database stays in its directory.
std::string database_name_problem(const std::string& name)
{
    if (name.empty())
        return "the database name is empty";
    if (name.size() > 8)
        return "the database name '" + name + "' is longer than 8 characters";
    if (name[0] == '.' || !std::all_of(name.begin(), name.end(), [](char c) {
            return static_cast<unsigned char>(c) > ' ' && c != '/' && c != '\\';
        }))
        return "'" + name + "' is no database name (a plain file name of letters and digits)";
    return "";
}

std::string database_name_from(const std::string& project_name)
{
    std::string name;
    for (const char c : project_name)
        if (name.size() < 8 && std::isalnum(static_cast<unsigned char>(c)))
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name.empty() ? "PROJECT" : name;
}

void put_text(char* field, std::size_t size, std::string_view text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

int run_import(const Invocation& inv)
{
    const std::string& file = inv.args[0];
    std::string text;
    if (std::string error = read_whole_file(file, text); !error.empty())
        return fail(error);
    cli::Design design;
    if (std::string error = cli::read_design(text, file, design); !error.empty())
        return fail(error);

    // A name given on the command line is UTF-8, as the design file's texts
    // are; the project list holds code page 437.
    std::string name = store::trimmed(design.project.name, sizeof design.project.name);
    if (inv.has("name"))
        if (std::string error = cli::design::cp437_of_utf8(inv.value("name"), name); !error.empty())
            return fail("--name: " + error);
    if (names::is_blank(name))
        return fail(file + ": the design file names no project; give the name with --name NAME");
    if (name.size() > static_cast<std::size_t>(store::project_name_length))
        return fail("the project name '" + name + "' is longer than 40 characters");

    // The project list's directory: an installed korvane makes it on first
    // use, whether the designer or a command uses it first.
    if (inv.program_directory->empty())
        return fail("there is no directory for the project list (set KORVANE_HOME, XDG_DATA_HOME or "
                    "HOME); nothing was imported");
    std::error_code error;
    fs::create_directories(*inv.program_directory, error);
    if (error)
        return fail(*inv.program_directory + ": cannot be made: " + error.message() + "; nothing was imported");

    const std::string into = inv.has("into") ? inv.value("into") : fs::current_path(error).string();
    fs::create_directories(into, error);
    if (error || !fs::is_directory(into))
        return fail(into + ": cannot be made a project's directory" + (error ? ": " + error.message() : ""));
    char resolved[PATH_MAX];
    const std::string directory = ::realpath(into.c_str(), resolved) ? resolved : into;
    if (directory.size() >= sizeof design.project.directory)
        return fail(directory + ": a project's directory holds at most " +
                    std::to_string(sizeof design.project.directory - 1) + " characters");

    std::string base = store::trimmed(design.project.database, sizeof design.project.database);
    const bool derived_base = names::is_blank(base);
    if (derived_base)
        base = database_name_from(name);
    if (std::string problem = database_name_problem(base); !problem.empty())
        return fail(file + ": " + problem);
    const DatabasePlace place{directory, base};

    ProjectList list;
    if (std::string problem = load_project_list(*inv.program_directory, list); !problem.empty())
        return fail(problem + "; nothing was imported");
    const int existing = store::find_project_name(list.projects, name);
    if (existing >= 0 && !inv.has("replace"))
        return fail("a project called '" + name + "' exists already; --replace replaces it");
    int at = 0;
    for (const auto& other : list.projects) {
        const std::string dir = store::trimmed(other->directory, sizeof other->directory);
        const std::string db_name = store::trimmed(other->database, sizeof other->database);
        if (at++ != existing && db_name == base && ::realpath(dir.c_str(), resolved) &&
            directory == resolved)
            return fail(place.data_path() + " is the database of the project '" +
                        store::trimmed(other->name, sizeof other->name) + "'; nothing was imported");
    }
    const bool files_there = fs::exists(place.data_path()) || fs::exists(place.index_path());
    if (files_there && !inv.has("replace"))
        return fail(place.data_path() + " exists already; --replace replaces it");
    // A database that another program has open (the designer, a check) is
    // not replaced under it; the lock is held until the new files are in
    // place, so that no program opens the old ones meanwhile.
    db::DatabaseLock lock;
    if (fs::exists(place.data_path()))
        if (const int16_t rc = lock.take(place.data_path(), true); rc < 0)
            return fail(place.data_path() + ": not replaced: " + engine_error(rc) + "; nothing was imported");

    // The new database is made complete beside the old one, then put in
    // its place: the old index removed first, then the data file and the
    // index renamed over, so that a crash on the way leaves a whole data
    // file, old or new, with no index beside it, which the engine makes
    // anew from it on opening (never one file's index beside another's
    // data file, which could look in step).
    TemporaryDirectory fresh;
    if (std::string problem = fresh.make(directory); !problem.empty())
        return fail(problem);
    int16_t index = -1;
    const std::string index_name = base + ".III";
    const db::IndexDefinition definitions[] = {db::object_index_definition(index, index_name)};
    const int16_t database = db::db_create_set(fresh.path(), base + ".DDD", -1, definitions);
    if (database < 0)
        return fail(fresh.path() + ": " + engine_error(database));
    const int added = cli::add_design_records(database, design);
    const int closed = db::db_close(database);
    if (added < 0 || closed < 0)
        return fail(place.data_path() + ": the new database could not be written: " +
                    engine_error(added < 0 ? added : closed));
    const std::string new_data = fresh.path() + "/" + base + ".DDD";
    const std::string new_index = fresh.path() + "/" + index_name;
    if (!store::flush_to_disk(new_data) || !store::flush_to_disk(new_index))
        return fail(place.data_path() + ": the new database could not be written: " + std::strerror(errno));
    // A signal from here on waits until the new files are in place and in
    // the list (or the import failed): the command then ends by it, with
    // the new project whole.  Held until the return, before the new
    // database's directory, emptied by the renames, is removed.
    const BlockedSignals held;
    if ((std::remove(place.index_path().c_str()) != 0 && errno != ENOENT) ||
        std::rename(new_data.c_str(), place.data_path().c_str()) != 0 ||
        std::rename(new_index.c_str(), place.index_path().c_str()) != 0)
        return fail(place.data_path() + ": the new database cannot be put in place: " + std::strerror(errno));
    store::flush_to_disk(directory, true);

    // The record is the file's, but for what the import decided.
    store::ProjectRecord record = design.project;
    if (inv.has("name"))
        store::set_padded(record.name, sizeof record.name, name, store::project_name_length);
    put_text(record.directory, sizeof record.directory, directory);
    if (derived_base)
        put_text(record.database, sizeof record.database, base);
    if (existing >= 0) {
        **list.projects.at(static_cast<std::size_t>(existing)) = record;
    } else {
        auto block = store::new_record<store::ProjectRecord>();
        if (!block || (*block = record, !list.projects.append(std::move(block))))
            return fail("out of memory");
    }
    store::sort_projects(list.projects);
    if (!store::write_project_list(list.path, list.projects, list.reserved)) {
        if (!files_there) {
            std::remove(place.data_path().c_str());
            std::remove(place.index_path().c_str());
        }
        return fail(list.path + ": the project list cannot be written" +
                    std::string(files_there ? "; the database was replaced all the same"
                                            : "; nothing was imported"));
    }
    return 0;
}

// ---- check ------------------------------------------------------------------------

int print_report(const CheckReport& report)
{
    for (const std::string& line : report.lines)
        std::printf("%s\n", cli::design::printable(line).c_str());
    for (const std::string& problem : report.problems)
        std::printf("problem: %s\n", cli::design::printable(problem).c_str());
    if (report.problems.empty())
        std::printf("no problems found\n");
    else
        std::printf("%zu problem%s found\n", report.problems.size(), report.problems.size() == 1 ? "" : "s");
    if (flush_standard_output() != 0)
        return 1;
    return report.problems.empty() ? 0 : 1;
}

int run_check(const Invocation& inv)
{
    const std::string& argument = inv.args[0];
    if (is_design_file(argument)) {
        if (inv.has("repair"))
            return fail(argument + ": a design file is repaired by editing it; --repair works on databases");
        OpenedProject p;
        if (std::string error = open_project(argument, *inv.program_directory, p); !error.empty())
            return fail(error);
        CheckReport report;
        report.lines.push_back(argument + ": read whole");
        check_objects(p.database, p.index, report);
        return print_report(report);
    }
    DatabasePlace place;
    store::ProjectRecord record{};
    if (std::string error = locate_database(argument, *inv.program_directory, place, record); !error.empty())
        return fail(error);
    const CheckReport report = check_database(place);
    if (!inv.has("repair") || report.problems.empty())
        return print_report(report);

    std::vector<std::string> repaired;
    int16_t index = -1;
    const std::string index_name = place.name + ".III";
    const db::IndexDefinition definitions[] = {db::object_index_definition(index, index_name)};
    if (report.data_damaged || report.index_damaged) {
        // The engine rebuilds the counts and the index from every record it
        // can read, in one transaction; it changes nothing when a record's
        // head is not a record's (the bytes after it may be records), or
        // when another program has the database open.
        db::RepairReport mended;
        if (const int16_t rc = db::db_repair_set(place.directory, place.name + ".DDD", definitions, &mended);
            rc < 0) {
            print_report(report);
            if (rc == db::err::in_use)
                return fail(place.data_path() + ": not repaired: " + engine_error(rc));
            return fail(place.data_path() + ": not repaired: the data file itself is damaged (" +
                        (mended.problem.empty() ? "" : mended.problem + "; ") + engine_error(rc) + ")");
        }
        if (report.data_damaged)
            repaired.push_back("rebuilt the counts of " + place.data_path() + " from its " +
                               std::to_string(mended.records) + " records (" + std::to_string(mended.deleted) +
                               " deleted)");
        if (mended.bytes_cut > 0)
            repaired.push_back("dropped the last record of " + place.data_path() + ", cut short by " +
                               std::to_string(mended.bytes_cut) + " bytes");
        repaired.push_back("rebuilt the index " + place.index_path() + " from the data file");
    }
    index = -1;
    const int16_t file = db::db_open_set(place.directory, place.name + ".DDD", definitions);
    if (file < 0 || index < 0) {
        if (file >= 0)
            db::db_close(file);
        print_report(report);
        return fail(place.data_path() + ": not repaired: the database cannot be opened: " +
                    engine_error(file < 0 ? file : index));
    }
    // The objects' counts are mended in one transaction, all or none.
    {
        db::Transaction tx(file);
        if (tx.begun() < 0) {
            db::db_close(file);
            print_report(report);
            return fail(place.data_path() + ": not repaired: " + engine_error(tx.begun()));
        }
        for (const std::string& line : repair_objects(file, index))
            repaired.push_back(line);
        if (const int16_t rc = tx.commit(); rc < 0) {
            db::db_close(file);
            return fail(place.data_path() + ": the objects' counts were not repaired: " + engine_error(rc));
        }
    }
    db::db_close(file);
    for (const std::string& line : repaired)
        std::printf("repair: %s\n", cli::design::printable(line).c_str());
    return print_report(check_database(place));
}

}  // namespace

int flush_standard_output()
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return fail(std::string("standard output: cannot write: ") + std::strerror(errno));
    return 0;
}

bool is_command(std::string_view argument)
{
    return !argument.empty() && argument[0] != '-';
}

std::string command_summary()
{
    std::string text;
    for (const Command& c : commands) {
        text += "  korvane " + std::string(c.name) + " " + std::string(c.synopsis) + "\n";
        text += "      " + std::string(c.summary) + "\n";
    }
    return text;
}

int run(int argc, char** argv, const std::string& program_directory)
{
    const Command* command = argc >= 2 ? find_command(argv[1]) : nullptr;
    if (!command) {
        std::fprintf(stderr, "korvane: '%s' is no command\nusage: korvane [--help | --version]\n%s",
                     argc >= 2 ? argv[1] : "", command_summary().c_str());
        return 2;
    }
    Invocation inv;
    inv.program_directory = &program_directory;
    if (const int code = parse(*command, argc, argv, inv); code >= 0)
        return code;
    install_signal_cleanup();
    const int16_t rc = db::db_init();
    if (rc < 0 && rc != db::err::already_initialised)
        return fail("the record engine cannot start: " + engine_error(rc));
    return command->run(inv);
}

}  // namespace cli
