#!/usr/bin/env bash
# Installs what the build and the tests need when it is missing (Debian).
# Quiet and quick when everything is there already.
set -euo pipefail

need=()
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

have_cmd cmake  || need+=(cmake)
have_cmd g++    || need+=(g++)
have_cmd gcc    || need+=(gcc)
have_cmd clang  || need+=(clang)   # the tests compile generated C with gcc and clang
have_cmd make   || need+=(make)
have_cmd tmux   || need+=(tmux)
have_cmd clang  || need+=(clang)
have_cmd pkg-config || need+=(pkg-config)
for p in libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev locales; do
  have_pkg "$p" || need+=("$p")
done

if [ ${#need[@]} -gt 0 ]; then
  echo "setup: installing ${need[*]}"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}" >/dev/null
fi
