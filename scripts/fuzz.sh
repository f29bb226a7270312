#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# in build/fuzz (apart from the gcc builds), then fuzzes each target for the given seconds, all
# targets at once, one core each.
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]    (default: 60 s, wav_reader and bank_reader)
# New inputs gather in build/fuzz/corpus/TARGET, findings in build/fuzz/findings/TARGET, the
# fuzzer's output in build/fuzz/logs/TARGET.log. Exits 1 when a target found something.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(wav_reader bank_reader)

build="$MORSELLO_ROOT/build/fuzz"
programs=()
for target in "${targets[@]}"; do programs+=("${target}_fuzz"); done
morsello_install_packages
CC=clang CXX=clang++ cmake -S "$MORSELLO_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" -DMORSELLO_FUZZ=ON -DMORSELLO_TESTS=OFF -DMORSELLO_BENCH=OFF
cmake --build "$build" --parallel "$(nproc)" --target "${programs[@]}"

export ASAN_OPTIONS="abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The targets' input files: a job that ends on a finding or at its time leaves its file behind.
export TMPDIR="$build/tmp"
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"
pids=()
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target" findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings" "$build/logs"
  # New inputs go into the first folder; the seeds in the repository stay as they are. One job
  # at a time in a child process, which goes on past a finding so that a long run reports all.
  "$build/fuzz/${target}_fuzz" "$corpus" "$MORSELLO_ROOT/fuzz/corpus/$target" \
    -fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" > "$build/logs/$target.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target="${targets[$i]}"
  wait "${pids[$i]}" || status=1
  # The fork driver's last line: executions, coverage, features, corpus, ooms/timeouts/crashes.
  echo "== $target: $(grep -E '^#[0-9]+: cov:' "$build/logs/$target.log" | tail -1)"
  findings=("$build/findings/$target"/*)
  [ -e "${findings[0]}" ] && status=1 && printf '   finding: %s\n' "${findings[@]}"
done
rm -rf "$TMPDIR"
exit "$status"
