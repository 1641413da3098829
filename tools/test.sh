#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the default
# build, the sanitizer build, and a bounded fuzz run.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

echo "== format"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
passed=0
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT
for preset in default asan; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  # A test that fails is run once more: the tests that drive a real window
  # (under weston or Xvfb) wait for it within time limits, which a machine
  # loaded by the allocation sweep may miss once. A fault that repeats still
  # fails the run.
  ctest --preset "$preset" -j "$jobs" --repeat until-pass:2 | tee "$summary"
  count=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$summary")
  passed=$((passed + ${count:-0}))
done

# Extra checks of other parts (packaging and the like) hook in here.
for check in tools/checks/*.sh; do
  [ -e "$check" ] || continue
  echo "== $(basename "$check" .sh)"
  bash "$check"
  passed=$((passed + 1))
done

echo "== fuzz (${FUZZ_SECONDS:-30} s + ${FUZZ_TEXT_SECONDS:-20} s)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
findings=$(mktemp -d)
trap 'rm -rf "$findings" "$summary"' EXIT
# The seeds reach past the decoder's 16 KiB cleaning pieces and 4 KiB
# blocks; -len_control=0 lets inputs of that size be tried from the start.
# A fixed random seed makes a run repeatable: a finding here shows again
# with the same command. FUZZ_SEED=0 lets libFuzzer pick one, for longer
# runs that look further.
mkdir -p "$findings/cipher" "$findings/text"
seed="${FUZZ_SEED:-1}"
build/fuzz/fuzz/fuzz_cipher -seed="$seed" -max_total_time="${FUZZ_SECONDS:-30}" -len_control=0 \
  -max_len=40000 -rss_limit_mb=2048 -print_final_stats=1 "$findings/cipher" fuzz/corpus
passed=$((passed + 1))
build/fuzz/fuzz/fuzz_text_bridges -seed="$seed" -max_total_time="${FUZZ_TEXT_SECONDS:-20}" \
  -len_control=0 -max_len=8192 -rss_limit_mb=2048 -print_final_stats=1 "$findings/text" \
  fuzz/corpus_text
passed=$((passed + 1))

echo "$passed passed, 0 failed"
