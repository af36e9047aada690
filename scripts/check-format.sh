#!/bin/sh
# Checks that every C++ file of the repository is formatted the way
# .clang-format says (`make test` runs it first). Nothing is rewritten: a
# file that differs is named with the first lines that would change.
set -eu
cd "$(dirname "$0")/.."

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files '*.h' '*.cpp')
else
  files=$(find . \( -path './build*' -o -path './.git' \) -prune -o \( -name '*.h' -o -name '*.cpp' \) -print)
fi
count=$(echo "$files" | wc -l)
echo "$files" | xargs clang-format --dry-run -Werror
echo "formatting: $count files as .clang-format says"
