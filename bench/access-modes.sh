#!/usr/bin/env bash
# The benchmarks that work on a shop, run in both access modes, and their figures side by side:
# "Normale (monoutente)" (the write-ahead log and the memory map) and "Multiutente" (the
# rollback journal, no map, every write synced; MV_BENCH_ACCESS=multi, bench/BenchAccess.h):
# the opening of a closed shop, a scan into the shown sale window, a sale line stored, the
# import of a delivery file of 100,000 lines, the month's save with deletion, a view's first
# 100 rows (warm, and cold on a connection just opened). Wall time throughout
# (MV_BENCH_CLOCK=wall): the journal's synced writes wait for the disk, which the processor's
# time does not see. Each mode's shops lie in TMPDIR (keep it on the disk the shop would use).
#   bench/access-modes.sh [BUILD_DIR] [--table]   BUILD_DIR: default build-rel, a Release build (README)
# The JSON of every run stays in BUILD_DIR/access-modes/; --table prints the table of the last
# runs again without running anything. A benchmark that failed or was stopped shows "nan".
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build-rel}
TABLE_ONLY=0
[ "${2:-}" = --table ] && TABLE_ONLY=1
OUT="$BUILD_DIR/access-modes"
mkdir -p "$OUT"
export MV_BENCH_CLOCK=wall
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

# KEY|PROGRAM|FILTER: one run of a program per mode (a benchmark with a fixed count of iterations
# or a least time is named with it: "BM_OpenClosedShop/iterations:5").
RUNS=(
  "opening|opening_bench|^BM_OpenClosedShop/"
  "scan|counter_bench|^BM_ScanIntoSaleWindow/"
  "line|stock_bench|^BM_SaleLineByArticleCode/"
  "import|import_bench|^BM_ImportDeliveryFile/100000/"
  "save|backup_bench|^BM_MonthMove/save_with_deletion"
  "views|views_bench|^BM_View/(Vendite/month|Articoli Venduti/month/cold)\$"
)
# KEY|BENCHMARK NAME (a regex)|FIELD|TO MS|WHAT: one line of the table.
ROWS=(
  "opening|^BM_OpenClosedShop|real_time|1|opening a closed shop (1M sale lines)"
  "scan|^BM_ScanIntoSaleWindow|median_ms|1|a scan into the shown sale window"
  "line|^BM_SaleLineByArticleCode|project_ms|1|a sale line stored by article code"
  "import|^BM_ImportDeliveryFile/100000/|project_ms|1|delivery import, 100,000 lines"
  "save|^BM_MonthMove/save_with_deletion|program_s|1000|month's save with deletion"
  "views|^BM_View/Vendite/month\$|project_ms|1|view Vendite, month: first 100 rows"
  "views|^BM_View/Articoli Venduti/month/cold\$|project_ms|1|view Articoli Venduti, month, cold: first 100"
)

for mode in single multi; do
  [ "$TABLE_ONLY" = 1 ] && break
  for run in "${RUNS[@]}"; do
    IFS='|' read -r key program filter <<<"$run"
    echo "== $mode: $program $filter" >&2
    # A program whose own speed target was missed ends with status 1; its figures still count.
    MV_BENCH_ACCESS=$mode "$BUILD_DIR/bench/$program" --benchmark_filter="$filter" \
      --benchmark_out="$OUT/$mode-$key.json" --benchmark_out_format=json >&2 || true
  done
done

value() {   # FILE NAME FIELD SCALE
  [ -f "$1" ] || { echo "-"; return; }
  jq -r --arg n "$2" --arg f "$3" --argjson s "$4" \
    '[.benchmarks[] | select((.name | test($n)) and (.error_occurred | not)) | .[$f] * $s][0] // "-"' "$1" 2>/dev/null \
    || echo "-"
}

printf '\n%-48s %14s %14s %8s\n' "milliseconds (wall)" "Normale" "Multiutente" "ratio"
for row in "${ROWS[@]}"; do
  IFS='|' read -r key name field scale what <<<"$row"
  single=$(value "$OUT/single-$key.json" "$name" "$field" "$scale")
  multi=$(value "$OUT/multi-$key.json" "$name" "$field" "$scale")
  ratio=-
  if [[ "$single" != - && "$multi" != - ]]; then ratio=$(jq -n --argjson a "$single" --argjson b "$multi" '$b / $a'); fi
  printf '%-48s %14.3f %14.3f %8.2f\n' "$what" "${single/-/nan}" "${multi/-/nan}" "${ratio/-/nan}"
done
