#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each in turn, for a time or a number of executions.
# Usage: scripts/fuzz.sh [seconds] [target ...]      each target for the given seconds (default 600)
#        scripts/fuzz.sh --runs N [target ...]       each target until N inputs have been executed
# Targets are named like fuzz_xml (or xml); none means all under fuzz/. Flags a target needs (such
# as its -max_len) are in fuzz/<name>/options. Any finding makes the command fail once all have run.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
DIR=${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}

limit=(-max_total_time=600)
what="600s"
if [ "${1:-}" = "--runs" ]; then
  [[ "${2:-}" =~ ^[0-9]+$ ]] || { echo "usage: $0 --runs N [target ...]" >&2; exit 2; }
  limit=(-runs="$2"); what="$2 runs"; shift 2
elif [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  limit=(-max_total_time="$1"); what="$1s"; shift
fi

targets=()
for t in "$@"; do targets+=("fuzz_${t#fuzz_}"); done
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(cd "$ROOT/fuzz" && find . -mindepth 1 -maxdepth 1 -type d -exec test -f {}/CMakeLists.txt \; -printf 'fuzz_%f\n' | sort)
fi

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPONDMERE_FUZZ=ON >/dev/null
cmake --build "$DIR" -j2 --target "${targets[@]}"

# Recording the stack of every allocation costs a quarter of the run; a finding is run again with
# full stacks below.
fast_asan=malloc_context_size=0
mkdir -p "$ROOT/fuzz-out"
failed=()
for t in "${targets[@]}"; do
  name=${t#fuzz_}
  work="$ROOT/fuzz-out/$name"; mkdir -p "$work/corpus"
  options=()
  [ -f "$ROOT/fuzz/$name/options" ] && read -r -a options < "$ROOT/fuzz/$name/options"
  rm -f "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* "$work"/slow-unit-*
  echo "== $t for $what"
  start=$(date +%s)
  ASAN_OPTIONS=${ASAN_OPTIONS:-$fast_asan} "$DIR/fuzz/$t" "${limit[@]}" "${options[@]}" -print_final_stats=1 \
    -artifact_prefix="$work/" "$work/corpus" "$ROOT/fuzz/$name/seeds" >"$work/log" 2>&1 || true
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
  echo "$t: ${runs:-0} executions in $(( $(date +%s) - start ))s ($(date -u +%F))"
  if [ -z "$runs" ] || grep -q -E 'ERROR: (libFuzzer|AddressSanitizer|UndefinedBehaviorSanitizer|LeakSanitizer)|SUMMARY: |^==[0-9]+== ?ERROR' "$work/log"; then
    echo "$t: finding, see $work/log" >&2
    for artifact in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
      [ -f "$artifact" ] || continue
      echo "   input: $artifact (full stacks in $work/rerun.log)" >&2
      "$DIR/fuzz/$t" "$artifact" >"$work/rerun.log" 2>&1 || true
    done
    failed+=("$t")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "findings in: ${failed[*]}" >&2
  exit 1
fi
