#!/usr/bin/env bash
# Checks that every C and C++ file of the project (src/, tests/, bench/,
# fuzz/) is formatted as .clang-format says; names each file that is not and
# exits 1. `clang-format -i <file>` formats one. Written against
# clang-format 14 (Debian's clang-format package); CLANG_FORMAT names
# another binary.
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

unformatted=()
while IFS= read -r file; do
  "$format" --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done < <(git ls-files 'src/*.cc' 'src/*.h' 'tests/*.cc' 'tests/*.h' 'tests/*.c' \
           'bench/*.cc' 'fuzz/*.cc')
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "not formatted as .clang-format says (clang-format -i formats them):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
