#!/bin/bash
# layers.sh - the libraries of the designer depend only downwards.
#
# 1. Every #include "..." of a library's sources names a header of the
#    library itself or of a library below it (the table below).
# 2. Every program and test links each of our libraries once, and each one
#    before the libraries it depends on: plain order, no group, no repeat.
#
# Usage: layers.sh SOURCE_DIR [BUILD_DIR]; without BUILD_DIR only the
# includes are checked.
set -u
src=${1:?source directory}
build=${2:-}

# folder: the folders it may include, besides its own (transitively closed
# below).  sdk holds the headers of programs built on the kit.
declare -A uses=(
  [kit]=""
  [store/db]=""
  [sdk]="kit"
  [runtime]="kit sdk"
  [shell/ui]="runtime"
  [store]="shell/ui store/db"
  [dialogs]="store"
  [codegen]="dialogs"
  [designers]="codegen"
  [cli]="codegen"
  [shell]="designers cli"
  [demo]="kit sdk"
)
# library: the libraries it links.  kvkit is libkvkit.a, the one library
# of programs, made of the kit's parts and the table runtime (kvtables).
declare -A links=(
  [kvkit_core]="" [kvkit_menu]="kvkit_core" [kvkit_form]="kvkit_core"
  [kvkit_term]="kvkit_core" [kvdb]=""
  [kvtables]="kvkit_core kvkit_menu kvkit_form" [kvkit]=""
  [kvruntime]="kvkit_core kvkit_menu kvkit_form"
  [kvui]="kvruntime kvkit_term"
  [kvstore]="kvui kvdb"
  [kvdialogs]="kvstore"
  [kvcodegen]="kvdialogs"
  [kvdesigners]="kvcodegen"
  [kvcli]="kvcodegen"
  [kvshell]="kvdesigners kvcli"
)

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# closure TABLE NAME: NAME and everything below it, one per line.
closure() {
  local -n table=$1
  local -A seen=()
  local todo=("$2") item next
  while ((${#todo[@]})); do
    item=${todo[0]}; todo=("${todo[@]:1}")
    [ -n "${seen[$item]:-}" ] && continue
    seen[$item]=1
    echo "$item"
    for next in ${table[$item]}; do todo+=("$next"); done
  done
}

# owner PATH: the folder of the table that holds PATH (relative to src);
# the longest folder wins, so store/db/x.h is store/db's.
owner() {
  local best="" folder
  for folder in "${!uses[@]}"; do
    case $1 in
      "$folder"/*) ((${#folder} > ${#best})) && best=$folder ;;
    esac
  done
  echo "$best"
}

# ---- includes ---------------------------------------------------------------
# A quoted include is looked up beside the file, then in the include
# directories the libraries export.
for folder in "${!uses[@]}"; do
  [ -d "$src/$folder" ] || fail "no folder $folder"
  allowed=" $(closure uses "$folder" | tr '\n' ' ') "
  while IFS= read -r file; do
    rel=${file#"$src"/}
    [ "$(owner "$rel")" = "$folder" ] || continue
    while IFS= read -r name; do
      found=""
      for dir in "$(dirname "$file")" "$src" "$src/kit" "$src/sdk" "$src/store/db"; do
        if [ -f "$dir/$name" ]; then found=$(realpath --relative-to="$src" "$dir/$name"); break; fi
      done
      if [ -z "$found" ]; then
        fail "$rel includes \"$name\", which is in no library"
        continue
      fi
      target=$(owner "$found")
      [[ $allowed == *" $target "* ]] ||
        fail "$rel ($folder) includes $found ($target): $folder may use only$allowed"
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  done < <(find "$src/$folder" -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' -o -name '*.def' \))
done

# ---- link lines -------------------------------------------------------------
if [ -n "$build" ]; then
  programs=0
  while IFS= read -r link; do
    grep -q -- ' -o ' "$link" || continue   # an archive, not a program
    programs=$((programs + 1))
    what=${link#"$build"/}; what=${what%/link.txt}
    grep -q -- '--start-group' "$link" && fail "$what links a group of libraries"
    mapfile -t libs < <(grep -oE 'lib(kv[a-z_]+)\.a' "$link" | sed 's/^lib//; s/\.a$//')
    declare -A at=()
    for i in "${!libs[@]}"; do
      lib=${libs[$i]}
      [ -n "${links[$lib]+x}" ] || { fail "$what links $lib, which the table does not know"; continue; }
      [ -n "${at[$lib]:-}" ] && fail "$what links $lib twice: ${libs[*]}"
      at[$lib]=$((i + 1))
    done
    for lib in "${!at[@]}"; do
      while IFS= read -r below; do
        [ "$below" = "$lib" ] && continue
        if [ -n "${at[$below]:-}" ] && ((at[$below] < at[$lib])); then
          fail "$what links $below before $lib, which needs it: ${libs[*]}"
        fi
      done < <(closure links "$lib")
    done
    unset at
  done < <(find "$build" -name link.txt -path '*CMakeFiles*')
  ((programs > 0)) || fail "no link commands under $build (the check reads the Makefile generator's link.txt)"
fi

((failures == 0)) || exit 1
echo "layers: ok"
