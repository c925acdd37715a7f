#!/usr/bin/env bash
# What no test reaches: builds the program, its tools and the tests with GCC's coverage counters
# into build-coverage/ (BUILD_DIR overrides; never the everyday build/), runs the suite there,
# and writes in build-coverage/coverage/:
#   index.html       every source file, its lines and functions, those no test ran in red;
#   unreached.txt    per file, the lines no test ran;
#   functions.txt    the functions no test called, file and line.
# No figure is judged: the report tells, and the script fails only when the build does. Arguments
# go to ctest (`scripts/coverage.sh -R Delivery` runs part of the suite, and TARGETS, as for
# scripts/build.sh, builds only the executables named); a failing test is reported and its
# counters count all the same. JOBS=N limits the build and the tests run at once.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/deps.sh
BUILD_DIR=${BUILD_DIR:-build-coverage}
JOBS=${JOBS:-$(nproc)}
# Unoptimised, so that each line runs where it is written; no benchmark, which no test runs.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMV_DEBUG_INFO=OFF -DMV_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="--coverage -O0" -DCMAKE_EXE_LINKER_FLAGS=--coverage -DCMAKE_SHARED_LINKER_FLAGS=--coverage \
    >/dev/null
targets=()
for t in ${TARGETS:-}; do
  targets+=(--target "$t")
done
cmake --build "$BUILD_DIR" -j "$JOBS" "${targets[@]}"

# Counters of an earlier run would add to this one's.
find "$BUILD_DIR" -name '*.gcda' -delete
(cd "$BUILD_DIR" && QT_QPA_PLATFORM=offscreen ctest -j "$JOBS" --timeout 1200 "$@") \
    || echo "coverage.sh: some tests failed; the report counts what ran" >&2

out=$BUILD_DIR/coverage
rm -rf "$out"
mkdir -p "$out"
# The sources the program and its tool are made of; the tests themselves and the code Qt
# generates are not what is measured.
filters=(--root "$root" --filter "$root/src/" --filter "$root/tools/" --exclude '.*_autogen/.*')
gcovr "${filters[@]}" -j "$JOBS" --gcov-ignore-parse-errors \
    --json "$out/coverage.json" "$BUILD_DIR"
gcovr --add-tracefile "$out/coverage.json" --root "$root" \
    --html-details "$out/index.html" --txt "$out/summary.txt" --print-summary
python3 - "$out" <<'EOF'
import json, sys
out = sys.argv[1]
data = json.load(open(f"{out}/coverage.json"))
with open(f"{out}/unreached.txt", "w") as lines, open(f"{out}/functions.txt", "w") as functions:
    for f in sorted(data["files"], key=lambda f: f["file"]):
        missed = sorted(l["line_number"] for l in f["lines"] if l["count"] == 0 and not l.get("gcovr/noncode"))
        if missed:
            # Runs of lines shown as ranges: 12-19, 40
            runs, start = [], missed[0]
            for a, b in zip(missed, missed[1:] + [None]):
                if b != a + 1:
                    runs.append(str(start) if start == a else f"{start}-{a}")
                    start = b
            lines.write(f"{f['file']}: {len(missed)} lines: {', '.join(runs)}\n")
        for fn in f.get("functions", []):
            if fn.get("execution_count", 0) == 0:
                functions.write(f"{f['file']}:{fn['lineno']}: {fn['name']}\n")
EOF
echo "coverage.sh: report in $out/index.html, unreached lines in $out/unreached.txt, functions in $out/functions.txt"
