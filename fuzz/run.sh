#!/usr/bin/env bash
# Runs every fuzz target of a built fuzz tree for a while and prints, per
# target, the executions and what was found.
#
#   fuzz/run.sh <fuzz build dir> <seconds per target> [--scratch]
#
# The corpus each target grows is kept in <dir>/corpus/<target> and read
# again by the next run; --scratch starts from the seeds alone and keeps
# nothing (the short run of ./build.sh test). Findings (crash-, leak-,
# timeout-, oom- files) land in <dir>/findings/<target>/, the fuzzer's
# output in <dir>/logs/<target>.log. FUZZ_JOBS (default 1) targets run at
# once, each at the lowest priority; FUZZ_TARGETS (names, space-separated)
# runs only those. Exits non-zero when anything was found.
set -uo pipefail

BUILD=$(cd "${1:?fuzz build dir}" && pwd)
SECONDS_EACH=${2:?seconds per target}
SCRATCH=0
[ "${3:-}" = --scratch ] && SCRATCH=1
JOBS=${FUZZ_JOBS:-1}
# Stack traces with file and line.
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && [ -x /usr/lib/llvm-14/bin/llvm-symbolizer ]; then
  export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
fi

mapfile -t TARGETS < "$BUILD/fuzzers.txt"
if [ -n "${FUZZ_TARGETS:-}" ]; then read -ra TARGETS <<< "$FUZZ_TARGETS"; fi
mkdir -p "$BUILD/logs" "$BUILD/findings"
WORK=""
if [ $SCRATCH -eq 1 ]; then
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/kx-fuzz-XXXXXX")
  trap 'rm -rf "$WORK"' EXIT
fi

run_one() {
  local t=$1 corpus findings
  if [ $SCRATCH -eq 1 ]; then corpus="$WORK/$t"; else corpus="$BUILD/corpus/$t"; fi
  findings="$BUILD/findings/$t"
  mkdir -p "$corpus" "$findings"
  # A mark to tell this run's findings from earlier ones.
  touch "$findings/.run-start"
  # -timeout: seconds one input may take, wall clock, so with room for a
  # busy machine (the slowest input takes well under a second on an idle
  # one); -rss_limit_mb: what one may hold.
  local start=$SECONDS
  nice -n 19 "$BUILD/$t" -max_total_time="$SECONDS_EACH" -timeout=60 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$BUILD/seeds/$t" \
    > "$BUILD/logs/$t.log" 2>&1
  echo $? > "$BUILD/logs/$t.rc"
  echo $((SECONDS - start)) > "$BUILD/logs/$t.seconds"
}

running=0
for t in "${TARGETS[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ $running -ge "$JOBS" ]; then wait -n; running=$((running - 1)); fi
done
wait

count_new() {  # count_new <findings dir> <prefix>
  find "$1" -maxdepth 1 -name "$2-*" -newer "$1/.run-start" | wc -l
}

status=0
printf '%-24s %8s %12s %9s %8s %8s %6s %9s %5s\n' target seconds executions exec/s corpus crashes leaks timeouts ooms
for t in "${TARGETS[@]}"; do
  log="$BUILD/logs/$t.log"
  f="$BUILD/findings/$t"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  corpus=$(grep -o 'corp: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  crashes=$(count_new "$f" crash)
  leaks=$(count_new "$f" leak)
  timeouts=$(count_new "$f" timeout)
  ooms=$(count_new "$f" oom)
  rc=$(cat "$BUILD/logs/$t.rc")
  printf '%-24s %8s %12s %9s %8s %8s %6s %9s %5s\n' "$t" "$(cat "$BUILD/logs/$t.seconds")" "${execs:-?}" \
    "${rate:-?}" "${corpus:-?}" "$crashes" "$leaks" "$timeouts" "$ooms"
  if [ $((crashes + leaks + timeouts + ooms)) -gt 0 ] || [ "$rc" -ne 0 ] || [ -z "$execs" ]; then
    status=1
    echo "   $t: exit code $rc, see $log and $f/" >&2
  fi
done
exit $status
