#!/usr/bin/env bash
# Builds a small project with the repository's build rules (cmake/BuildSpeed.cmake, its shared
# precompiled header included, and cmake/HeaderCheck.cmake) and plants, one at a time, a header
# the check must refuse. The project builds untouched first, with a header that needs its
# folder's own include folder and macro, so each refusal is the planted header's.
#   planted_faults.sh REPOSITORY CXX_COMPILER GENERATOR [CMAKE OPTION...]
set -uo pipefail
repo=$(cd "$1" && pwd)
compiler=$2
generator=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
fail() { echo "FAIL: $*"; failed=1; }

tree=$work/tree
mkdir -p "$tree/src/lib/sub" "$tree/include"
cat > "$tree/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(Planted LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
find_package(Qt6 REQUIRED COMPONENTS Core)
include($repo/cmake/BuildSpeed.cmake)
include($repo/cmake/HeaderCheck.cmake)
add_subdirectory(src/lib)
mv_use_pch_everywhere()
mv_check_headers()
CMAKE
cat > "$tree/src/lib/CMakeLists.txt" <<'CMAKE'
add_library(lib STATIC Lib.cpp sub/Inner.h)
target_link_libraries(lib PUBLIC Qt6::Core)
target_include_directories(lib PRIVATE ${PROJECT_SOURCE_DIR}/include)
target_compile_definitions(lib PRIVATE LIB_WIDTH=3)
CMAKE
printf '#pragma once\n#include <QString>\ninline QString good() { return QString(); }\n' > "$tree/src/lib/Good.h"
printf '#pragma once\n#include "Private.h"\nconstexpr int kWidth = LIB_WIDTH * kPrivate;\n' > "$tree/src/lib/Uses.h"
printf '#pragma once\n#include <string>\ninline std::string inner() { return "inner"; }\n' > "$tree/src/lib/sub/Inner.h"
printf '#pragma once\nconstexpr int kPrivate = 2;\n' > "$tree/include/Private.h"
printf '#include "Good.h"\n#include "Uses.h"\n#include "sub/Inner.h"\nint width() { return kWidth; }\n' > "$tree/src/lib/Lib.cpp"

# step CASE EXPECTED_STATUS [TEXT...]: configures the tree again and builds it, in the same
# build folder each time (a planted file is seen as CI's build would see it); checks the status
# and every TEXT in the output.
dir=$work/build
step() {
  local name=$1 want=$2 out status
  shift 2
  out=$(cmake -S "$tree" -B "$dir" -G "$generator" -DCMAKE_CXX_COMPILER="$compiler" -DMV_CHECK_HEADERS=ON \
          "${options[@]}" 2>&1 && cmake --build "$dir" 2>&1)
  status=$?
  if [ "$want" -eq 0 ] && [ "$status" -ne 0 ]; then
    fail "$name: refused:"$'\n'"$out"
  elif [ "$want" -ne 0 ] && [ "$status" -eq 0 ]; then
    fail "$name: accepted"
  fi
  for t in "$@"; do
    grep -qF -- "$t" <<< "$out" || fail "$name: no \"$t\" in:"$'\n'"$out"
  done
}
options=("$@")

step "untouched project" 0 "header-check/src/lib/Good.h.cpp" "header-check/src/lib/Uses.h.cpp" \
  "header-check/src/lib/sub/Inner.h.cpp"

# A header that uses QString without including it: the library's own file includes it after
# <QString>, or gets it from the precompiled header, and builds; the header alone does not.
printf '#pragma once\ninline int planted(const QString& s) { return int(s.size()); }\n' > "$tree/src/lib/Planted.h"
printf '#include <QString>\n#include "Planted.h"\nint use() { return planted(QString()); }\n' > "$tree/src/lib/Use.cpp"
sed -i 's/add_library(lib STATIC Lib.cpp/add_library(lib STATIC Lib.cpp Use.cpp/' "$tree/src/lib/CMakeLists.txt"
step "a header missing an include" 1 "src/lib/Planted.h:2"
rm "$tree/src/lib/Planted.h" "$tree/src/lib/Use.cpp"
sed -i 's/ Use.cpp//' "$tree/src/lib/CMakeLists.txt"
step "the planted header taken away" 0

# A header in a folder no target's sources name would never be compiled alone.
mkdir -p "$tree/src/lib/lost"
printf '#pragma once\n' > "$tree/src/lib/lost/Lost.h"
step "a header no target reaches" 1 "src/lib/lost/Lost.h"
rm -r "$tree/src/lib/lost"

[ $failed -eq 0 ] && echo "every planted fault refused"
exit $failed
