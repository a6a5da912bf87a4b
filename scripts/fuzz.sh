#!/usr/bin/env bash
# Builds every libFuzzer target with clang and runs each for the given seconds (default 600).
# Usage: scripts/fuzz.sh [seconds] [target-name ...]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
DIR=${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}
SECONDS_EACH=${1:-600}; shift || true
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPONDMERE_FUZZ=ON >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(cd "$ROOT/fuzz" && find . -mindepth 1 -maxdepth 1 -type d -exec test -f {}/CMakeLists.txt \; -printf 'fuzz_%f\n' | sort)
fi
cmake --build "$DIR" --target "${targets[@]}"
mkdir -p "$ROOT/fuzz-out"
for t in "${targets[@]}"; do
  name=${t#fuzz_}
  work="$ROOT/fuzz-out/$name"; mkdir -p "$work/corpus"
  echo "== $t for ${SECONDS_EACH}s"
  "$DIR/fuzz/$t" -max_total_time="$SECONDS_EACH" -print_final_stats=1 -artifact_prefix="$work/" \
    "$work/corpus" "$ROOT/fuzz/$name/seeds" 2>&1 | tee "$work/log" | grep -E 'stat::number_of_executed_units|ERROR|SUMMARY' || true
  if grep -q -E 'ERROR: (libFuzzer|AddressSanitizer|UndefinedBehaviorSanitizer)|SUMMARY: ' "$work/log"; then
    echo "$t: finding, see $work/log" >&2; exit 1
  fi
done
