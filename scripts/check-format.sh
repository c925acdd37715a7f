#!/usr/bin/env bash
# Checks that every C++ source and header follows .clang-format, and names each file that
# does not with the first line clang-format would change. `clang-format -i FILE` puts it right.
#
#   scripts/check-format.sh [TREE]      (default: this checkout)
#
# In a git checkout the files are those git tracks or would track (.gitignore keeps the build
# folders out); elsewhere every .cpp and .h under src, tools, tests, bench and fuzz. The tree
# is kept in the form of the clang-format scripts/deps.sh installs (CLANG_FORMAT names
# another); another major version may lay out a few lines differently.
# Exits 1 when a file is off, 2 when clang-format is missing.
set -euo pipefail

tree=${1:-$(dirname "$0")/..}
cd "$tree"
clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null; then
  echo "$0: no $clang_format (scripts/deps.sh installs it)" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h'
else
  dirs=()
  for d in src tools tests bench fuzz; do
    [ -d "$d" ] && dirs+=("$d")
  done
  [ ${#dirs[@]} -gt 0 ] && find "${dirs[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) -print0
fi | while IFS= read -r -d '' f; do
  # A file deleted but not yet staged is still listed by git.
  [ -f "$f" ] && printf '%s\0' "$f"
done | LC_ALL=C sort -z > "$work/files"

count=$(tr -cd '\0' < "$work/files" | wc -c)
# clang-format names every line it would change as "FILE:LINE:COL: error: ..."; the first
# one of each file is enough to find it.
xargs -0 -r "$clang_format" --dry-run -Werror < "$work/files" > "$work/out" 2>&1 || true
grep -E '^[^ ].*:[0-9]+:[0-9]+: (error|warning): ' "$work/out" |
  awk -F: '!seen[$1]++ { print $1 ":" $2 }' > "$work/off" || true
if [ -s "$work/off" ]; then
  echo "off .clang-format ($("$clang_format" --version | head -1)); clang-format -i puts them right:" >&2
  sed 's/^/  /' "$work/off" >&2
  exit 1
fi
# An error clang-format raised without a line (an unreadable file, a .clang-format it does
# not understand) is no pass either.
if grep -q . "$work/out"; then
  cat "$work/out" >&2
  exit 1
fi
echo "format in order: $count files"
