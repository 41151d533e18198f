# install.sh - KORVANE as a C programmer gets it: one install into a
# temporary prefix whose path has a blank (pkg-config, CMake and make
# must all cope), then from there, out of the source tree:
#  - the headers compile with only PREFIX/include, and libkvkit.so exports
#    exactly the C functions its headers declare;
#  - examples/hello builds with -Wall -Wextra -Werror under gcc and clang
#    (a kit built with the sanitizers: under its own compiler, with them),
#    with its Makefile and pkg-config (static libkvkit.a) and with its
#    CMake project and the kvkit package (shared libkvkit.so, found through
#    the run path, or static with KVKIT_STATIC);
#  - both make its generated files from its design file with the installed
#    korvane: the same bytes in every build, again when the design file is
#    touched, nothing again when nothing changed, the edited text when it
#    is edited, and a mistake in it fails every build until it is mended;
#  - a static and a shared build, of the edited design, run in tmux: the
#    designed window, form and menu appear, the field takes a typed name,
#    the menu's choice greets it, Esc ends the program with exit code 0;
#  - the installed designer, with nothing but HOME set, makes its project
#    list under ~/.local/share/korvane and shows help on F1; a directory
#    that cannot be made is a message and exit code 1 before the terminal;
#    with no HOME at all, import writes nothing anywhere;
#  - an install prefix that cannot be made is CMake's error.
. "$KORVANE_SRC/tests/term/lib.sh"
work=$(mktemp -d)
cleanup() { term_stop; rm -rf "$work"; }
trap cleanup EXIT
# start COMMAND: a tmux session for COMMAND (term_start sets its own trap).
start() { term_start 80 25 "$1"; trap cleanup EXIT; }
prefix="$work/pre fix"
hello=$KORVANE_SRC/examples/hello

cmake --install "$KORVANE_BUILD" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  fail "install failed: $(cat "$work/install.log")"
for f in bin/korvane bin/korvane-demo lib/libkvkit.a lib/libkvkit.so lib/libkvkit.so.1 \
         include/korvane/kvkit.h include/korvane/kv_struc.h include/korvane/krvnkeys.def \
         include/korvane/kvtables.h lib/pkgconfig/kvkit.pc lib/cmake/kvkit/kvkitConfig.cmake \
         lib/cmake/kvkit/kvkitConfigVersion.cmake share/korvane/KORVANE.HLP share/man/man1/korvane.1; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
while IFS= read -r f; do
  case $f in "$prefix"/*) ;; *) fail "installed outside the prefix: $f" ;; esac
done < "$KORVANE_BUILD/install_manifest.txt"
[ "$(readelf -d "$prefix/lib/libkvkit.so" | sed -n 's/.*SONAME.*\[\(.*\)\]/\1/p')" = libkvkit.so.1 ] ||
  fail "soname is not libkvkit.so.1"

# ---- headers and exports ------------------------------------------------------
cat > "$work/headers.c" <<'EOF'
#include <korvane/kv_struc.h>
#include <korvane/kvtables.h>
#include <korvane/krvnkeys.def>
static WINDOW w;
int main(void) { return w.handle + TBL_FAIL + 2 + (KEY_ESC != 0x011B); }
EOF
gcc -std=c99 -Wall -Wextra -Werror -pedantic -fsyntax-only -I"$prefix/include" "$work/headers.c" ||
  fail "the installed headers need more than PREFIX/include"
declared=$(sed -nE 's/^(int|void|char|KBND)[ *]+([A-Za-z]+)\(.*/\2/p' \
  "$prefix/include/korvane/kvkit.h" "$prefix/include/korvane/kvtables.h" | sort)
exported=$(nm -D --defined-only "$prefix/lib/libkvkit.so" | awk '{print $3}' | sort)
[ "$(wc -l <<<"$declared")" -gt 90 ] || fail "too few declarations read: $declared"
[ "$declared" = "$exported" ] ||
  fail "exports differ from the headers' functions: $(diff <(echo "$declared") <(echo "$exported"))"

# ---- examples/hello, out of the tree ---------------------------------------------
# A copy of the example's own files, so that its design file can be edited.
src=$work/hello
mkdir "$src"
cp "$hello/main.c" "$hello/hello.kvd" "$hello/Makefile" "$hello/CMakeLists.txt" "$src"
unset SOURCE_DATE_EPOCH
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
# The compilers hello is built with.  A kit built with the sanitizers needs
# their runtime, and only its own compiler's: then that compiler alone,
# with the sanitizers' flags.
san=${KORVANE_SANITIZE_FLAGS:-}
if [ -n "$san" ]; then compilers=("$(basename "$KORVANE_C_COMPILER")"); else compilers=(gcc clang); fi
first=${compilers[0]} last=${compilers[-1]}
# build_make DIR CC / build_cmake DIR: (re)build DIR, logged in DIR.log.
build_make() {
  mkdir -p "$1"
  make -s -C "$1" -f "$src/Makefile" CC="$2" CFLAGS="-Wall -Wextra -Werror $san" LDFLAGS="$san" >"$1.log" 2>&1
}
build_cmake() { cmake --build "$1" >"$1.log" 2>&1; }
for cc in "${compilers[@]}"; do
  build_make "$work/make-$cc" "$cc" || fail "make with $cc: $(cat "$work/make-$cc.log")"
  readelf -d "$work/make-$cc/hello" | grep -q 'libkvkit' && fail "the pkg-config build ($cc) is not static"
  cmake -S "$src" -B "$work/cmake-$cc" -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="-Werror $san" \
    -DCMAKE_EXE_LINKER_FLAGS="$san" -DCMAKE_PREFIX_PATH="$prefix" >"$work/cmake-$cc.log" 2>&1 &&
    build_cmake "$work/cmake-$cc" || fail "CMake build with $cc: $(cat "$work/cmake-$cc.log")"
  readelf -d "$work/cmake-$cc/hello" | grep -q 'NEEDED.*libkvkit.so.1' ||
    fail "the CMake build ($cc) does not use libkvkit.so.1"
done
# The package's static library, as a user chooses it.
cmake -S "$src" -B "$work/cmake-static" -DCMAKE_C_COMPILER="$first" -DCMAKE_C_FLAGS="-Werror $san" \
  -DCMAKE_EXE_LINKER_FLAGS="$san" -DKVKIT_STATIC=ON \
  -DCMAKE_PREFIX_PATH="$prefix" >"$work/cmake-static.log" 2>&1 && build_cmake "$work/cmake-static" ||
  fail "CMake build with KVKIT_STATIC: $(cat "$work/cmake-static.log")"
readelf -d "$work/cmake-static/hello" | grep -q 'libkvkit' && fail "KVKIT_STATIC linked libkvkit.so"

# ---- hello's generated files, from its design file ----------------------------------
# The builds that run: each one's generated header and source, and the program.
made=("$work/make-$first/hello_ui.h" "$work/make-$first/hello_win.c" "$work/make-$first/hello")
cmade=("$work/cmake-$last/korvane/hello/hello_ui.h" "$work/cmake-$last/korvane/hello/hello_win.c"
       "$work/cmake-$last/hello")
rebuild() {
  build_make "$work/make-$first" "$first" || fail "make again: $(cat "$work/make-$first.log")"
  build_cmake "$work/cmake-$last" || fail "CMake build again: $(cat "$work/cmake-$last.log")"
}
stamps() { stat -c '%n %y' "${made[@]}" "${cmade[@]}"; }

# What korvane makes of the design file with no SOURCE_DATE_EPOCH: the same
# bytes in every build, dated 1970 (not the clock) so that builds repeat.
(cd "$work" && export SOURCE_DATE_EPOCH=0 &&
  "$prefix/bin/korvane" header "$src/hello.kvd" -o hello_ui.h &&
  "$prefix/bin/korvane" source "$src/hello.kvd" GREETING=OpenGreeting -o hello_win.c) ||
  fail "korvane cannot read hello.kvd"
dirs=(cmake-static/korvane/hello)
for cc in "${compilers[@]}"; do dirs+=("make-$cc" "cmake-$cc/korvane/hello"); done
for dir in "${dirs[@]}"; do
  for f in hello_ui.h hello_win.c; do
    cmp -s "$work/$f" "$work/$dir/$f" || fail "$dir/$f differs from korvane's: $(diff "$work/$f" "$work/$dir/$f")"
  done
done
grep -qF "Date: 01-01-1970" "$work/hello_ui.h" || fail "the header is not dated 1970: $(head "$work/hello_ui.h")"
grep -qF "Welcome to a program designed in KORVANE." "$work/hello_win.c" || fail "no greeting in hello_win.c"

before=$(stamps)
rebuild
[ "$(stamps)" = "$before" ] || fail "a build with no change made something again: $(diff <(echo "$before") <(stamps))"
touch "$src/hello.kvd"
rebuild
for f in "${made[@]}" "${cmade[@]}"; do
  [ "$f" -nt "$src/hello.kvd" ] || fail "$f was not made again after hello.kvd was touched"
done
cmp -s "$work/hello_ui.h" "${made[0]}" && cmp -s "$work/hello_ui.h" "${cmade[0]}" ||
  fail "touching hello.kvd changed the generated header"

# An edited text: the window's function and the header's table both show it.
sed -i 's/^text = "Welcome to a program designed in KORVANE."$/text = "Welcome back: designed as a text file."/' \
  "$src/hello.kvd"
rebuild
for f in "${made[@]:0:2}" "${cmade[@]:0:2}"; do
  grep -qF "Welcome back: designed as a text file." "$f" || fail "$f does not show the edited text"
done

# A mistake is FILE:LINE, leaves the files as they were, and fails again on
# the next build: an old header must not pass for the design's.
cp "$src/hello.kvd" "$work/edited.kvd"
echo "colur = red" >>"$src/hello.kvd"
line=$(wc -l <"$src/hello.kvd")
before=$(stamps)
for attempt in 1 2; do
  build_make "$work/make-$first" "$first" && fail "make took a design file with a mistake"
  grep -qF "korvane: $src/hello.kvd:$line: 'colur' is no property" "$work/make-$first.log" ||
    fail "make's build says no FILE:LINE: $(cat "$work/make-$first.log")"
  build_cmake "$work/cmake-$last" && fail "the CMake build took a design file with a mistake"
  grep -qF "korvane: $src/hello.kvd:$line: 'colur' is no property" "$work/cmake-$last.log" ||
    fail "the CMake build says no FILE:LINE: $(cat "$work/cmake-$last.log")"
done
[ "$(stamps)" = "$before" ] || fail "a design file with a mistake changed a file: $(diff <(echo "$before") <(stamps))"
cp "$work/edited.kvd" "$src/hello.kvd"
rebuild

# KORVANE_EXECUTABLE names the korvane to run.
cmake -S "$src" -B "$work/cmake-other" -DCMAKE_PREFIX_PATH="$prefix" -DKORVANE_EXECUTABLE="$work/none" \
  >"$work/cmake-other.log" 2>&1 && fail "CMake took a KORVANE_EXECUTABLE that is not there"
tr -s ' \n' ' ' <"$work/cmake-other.log" | grep -qF "no korvane program at '$work/none'" ||
  fail "no message for a missing korvane: $(cat "$work/cmake-other.log")"

# run_hello PROGRAM: the user's road through hello, with the edited greeting.
run_hello() {
  local rc
  start "$1"
  term_wait "Welcome back: designed as a text file." 5 || fail "$1: no greeting window"
  term_screen | grep -qF "═ Hello ═" || fail "$1: no title on the greeting window"
  term_wait "║ Quit     ║" 5 || fail "$1: no menu"
  [ "$(term_cell 11 4)" = "N 30 47" ] || fail "$1: the bar is not on Name: $(term_cell 11 4)"
  term_keys n
  term_wait "Your name:" 5 || fail "$1: no form"
  term_screen | grep -qF "═ Your name ═" || fail "$1: no title on the form's window"
  term_keys -l "Kim"
  term_wait "Your name: Kim" 5 || fail "$1: the field did not take the typed text"
  [ "$(term_cell 14 29)" = "K 30 47" ] || fail "$1: the field is not in its colours: $(term_cell 14 29)"
  term_keys Enter
  term_gone "Your name:"
  term_keys g
  term_wait "Hello, Kim!" 5 || fail "$1: the menu's Greet did not greet the name"
  term_keys Escape
  rc=$(term_wait_exit 10) || fail "$1: did not end on Esc"
  [ "$rc" = 0 ] || fail "$1: exit code $rc"
  term_check_restored
  term_stop
}
run_hello "$work/make-$first/hello"
run_hello "$work/cmake-$last/hello"

# ---- the installed designer -----------------------------------------------------
home=$work/home
mkdir -p "$home" "$work/proj"
env -i HOME="$home" XDG_DATA_HOME="$work/xdg" "$prefix/bin/korvane" --help </dev/null |
  grep -qF "Project list: $work/xdg/korvane/PROJECTS.LST (from XDG_DATA_HOME)" ||
  fail "--help does not name \$XDG_DATA_HOME/korvane"
key() { term_keys "$@"; sleep 0.3; }
start "env -i HOME=$home TERM=tmux-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 sh -c 'cd $work/proj && exec \"$prefix/bin/korvane\"'"
term_wait " version 1.00a " 5 || fail "the installed designer did not start"
key x                          # ends the about box's wait
term_wait "cReate" 5 || fail "the Project menu did not come down"
[ -d "$home/.local/share/korvane" ] || fail "no ~/.local/share/korvane"
key r
key p
term_wait "Project Definition" 5 || fail "no project definition dialog"
key Hello
key Enter
key "$work/proj"
key Enter
key HELLO
key C-j
key Escape
term_wait "Save changes" 5 || fail "no save question"
key y
for i in $(seq 40); do [ -s "$home/.local/share/korvane/PROJECTS.LST" ] && break; sleep 0.1; done
[ -s "$home/.local/share/korvane/PROJECTS.LST" ] || fail "no PROJECTS.LST under ~/.local/share/korvane"
key Escape
key Escape
key F1
term_wait "Keys of the design screen:" 5 || fail "F1 shows no help from share/korvane"
key Escape
term_stop

touch "$work/file"
rc=0
env -i HOME="$home" XDG_DATA_HOME="$work/file" TERM=tmux-256color "$prefix/bin/korvane" \
  </dev/null >"$work/out" 2>"$work/err" || rc=$?
[ "$rc" = 1 ] || fail "exit code $rc for a data directory that cannot be made"
grep -qF "korvane: cannot create $work/file/korvane" "$work/err" || fail "no message: $(cat "$work/err")"
[ -s "$work/out" ] && fail "the terminal was written to: $(od -c "$work/out" | head)"

# No KORVANE_HOME, XDG_DATA_HOME or HOME: no place for the project list.
rc=0
(cd "$work" && env -i "$prefix/bin/korvane" import "$src/hello.kvd" --into "$work/nowhere") \
  </dev/null >"$work/out" 2>"$work/err" || rc=$?
[ "$rc" = 1 ] || fail "import with no directory for the project list ended with $rc"
grep -qF "korvane: there is no directory for the project list" "$work/err" || fail "no message: $(cat "$work/err")"
[ -e "$work/nowhere" ] && fail "import with no project list made its project's directory"

rc=0
cmake --install "$KORVANE_BUILD" --prefix "$work/file/prefix" >"$work/bad.log" 2>&1 || rc=$?
[ "$rc" != 0 ] || fail "an install into $work/file/prefix succeeded"
grep -q "CMake Error" "$work/bad.log" || fail "no CMake error: $(cat "$work/bad.log")"
echo "install: ok"
