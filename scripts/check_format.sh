#!/usr/bin/env bash
# Checks that every C and C++ file of the project (src/, tests/, bench/,
# fuzz/) is formatted as .clang-format says, and that the page's scripts
# (src/view/*.js) parse (node --check); names each file that is not and
# exits 1. `clang-format -i <file>` formats one. Written against
# clang-format 14 (Debian's clang-format package); CLANG_FORMAT names
# another binary. Node is Debian's nodejs package, installed when missing
# and run as root.
#
#   scripts/check_format.sh
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
format=${CLANG_FORMAT:-clang-format}
if ! command -v "$format" >/dev/null; then
  echo "the format check needs $format (Debian package clang-format)" >&2
  exit 1
fi
if ! command -v node >/dev/null; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "the check of the page's scripts needs node (Debian package nodejs)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y --no-install-recommends nodejs >/dev/null ||
    { apt-get update >/dev/null && apt-get install -y --no-install-recommends nodejs >/dev/null; }
fi

unformatted=()
while IFS= read -r file; do
  "$format" --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done < <(git ls-files 'src/*.cc' 'src/*.h' 'tests/*.cc' 'tests/*.h' 'tests/*.c' \
           'bench/*.cc' 'fuzz/*.cc')
broken=()
while IFS= read -r file; do
  node --check "$file" 2>/dev/null || broken+=("$file")
done < <(git ls-files 'src/*.js')
if [ ${#broken[@]} -gt 0 ]; then
  echo "scripts that do not parse (node --check <file> says where):" >&2
  printf '  %s\n' "${broken[@]}" >&2
fi
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "not formatted as .clang-format says (clang-format -i formats them):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
fi
[ ${#unformatted[@]} -eq 0 ] && [ ${#broken[@]} -eq 0 ]
