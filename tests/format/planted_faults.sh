#!/usr/bin/env bash
# Plants, one at a time in a small tree laid out as the repository, a file scripts/check-format.sh
# must refuse (or must leave alone), and checks the refusal names the file and its first line
# off. The tree passes untouched first, so each refusal is the planted file's.
#   planted_faults.sh REPOSITORY
set -uo pipefail
repo=$(cd "$1" && pwd)
check=$repo/scripts/check-format.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
fail() { echo "FAIL: $*"; failed=1; }

# A tree of the repository's form file and one real source of each kind.
tree=$work/tree
mkdir -p "$tree/src/base" "$tree/tests"
cp "$repo/.clang-format" "$tree/"
source_file=$(find "$repo/src/platform/base" -maxdepth 1 -name '*.cpp' | LC_ALL=C sort | head -1)
header_file=$(find "$repo/src/platform/base" -maxdepth 1 -name '*.h' | LC_ALL=C sort | head -1)
cp "$source_file" "$tree/src/base/"
cp "$header_file" "$tree/src/base/"
printf 'int twice(int n)\n{\n    const int m = n;\n    return 2 * m;\n}\n' > "$tree/tests/Twice.cpp"

# check CASE EXPECTED_STATUS [TEXT...]: the check's status, and every TEXT in its output.
check() {
  local name=$1 want=$2 out status
  shift 2
  out=$(bash "$check" "$tree" 2>&1)
  status=$?
  [ "$status" -eq "$want" ] || fail "$name: status $status, not $want:"$'\n'"$out"
  for t in "$@"; do
    grep -qF -- "$t" <<< "$out" || fail "$name: no \"$t\" in:"$'\n'"$out"
  done
}
# plant CASE FILE TEXT EXPECTED_STATUS [TEXT...]: FILE written with TEXT, checked, removed.
plant() {
  local name=$1 file=$2 text=$3
  shift 3
  mkdir -p "$(dirname "$tree/$file")"
  printf '%s' "$text" > "$tree/$file"
  check "$name" "$@"
  rm -f "$tree/$file"
}

check "untouched tree" 0 "format in order: 3 files"

plant "two-space indent" src/base/Indent.cpp $'int f(int n)\n{\n    const int m = n;\n  return m;\n}\n' 1 "src/base/Indent.cpp:3"
plant "function brace on the line it opens" tests/Brace.cpp $'int g(int n) {\n    const int m = n;\n    return m;\n}\n' 1 "tests/Brace.cpp:1"
plant "line past 120 columns" src/base/Long.h $'#pragma once\nint h(int aaaaaaaaaa, int bbbbbbbbbb, int cccccccccc, int dddddddddd, int eeeeeeeeee, int ffffffffff, int gggggggggg, int hh);\n' 1 "src/base/Long.h:2"
plant "the first of two files off" src/base/Spaces.cpp $'int  a;\nint b ;\n' 1 "src/base/Spaces.cpp:1"
CLANG_FORMAT=$work/no-such-clang-format check "clang-format missing" 2 "scripts/deps.sh installs it"

# In a git checkout: what .gitignore leaves out is not read, a file not yet added is.
if command -v git >/dev/null; then
  git -C "$tree" init -q
  printf '/build*/\n' > "$tree/.gitignore"
  plant "ignored build folder" build/gen/Moc.cpp $'int  generated ;\n' 0 "format in order: 3 files"
  plant "file not yet added" src/base/New.cpp $'int  fresh ;\n' 1 "src/base/New.cpp:1"
fi

[ $failed -eq 0 ] && echo "every planted fault refused"
exit $failed
