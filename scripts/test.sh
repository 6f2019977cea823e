#!/usr/bin/env bash
# Builds and runs every test twice: a normal build, then a build under
# AddressSanitizer and UndefinedBehaviorSanitizer; then, when clang is there,
# a few seconds of fuzzing per file loader. Never needs a display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
jobs="$(nproc)"

# The tests get a temporary folder of their own: every file a test makes goes
# there and is gone when the test ends, so the folder must be empty after
# each pass. Failed real-window runs, kept on purpose, are the only files
# allowed to stay (vantrel-xfailed); the folder is kept when a pass fails.
tests_tmp="$(mktemp -d "${TMPDIR:-/tmp}/vantrel-tests-XXXXXX")"
check_left_behind() {
  local left
  left="$(find "$tests_tmp" -mindepth 1 -maxdepth 1 ! -name vantrel-xfailed | sort)"
  if [ -n "$left" ]; then
    echo "test.sh: the $1 tests left files behind in their temporary folder $tests_tmp:" >&2
    find "$tests_tmp" -mindepth 1 -maxdepth 3 ! -path "$tests_tmp/vantrel-xfailed*" | sort | head -40 >&2
    exit 1
  fi
}
# Runs one pass of the tests in the temporary folder, then checks it.
run_tests() {
  local what=$1
  shift
  local rc=0
  TMPDIR="$tests_tmp" ctest "$@" || rc=$?
  if [ "$rc" != "0" ]; then
    if [ -d "$tests_tmp/vantrel-xfailed" ]; then
      echo "test.sh: failed real-window runs are kept in $tests_tmp/vantrel-xfailed" >&2
    fi
    exit "$rc"
  fi
  check_left_behind "$what"
}

# The normal build's tests run in a shuffled order, each program's own, so
# that a test that passes only after another one fails here. The seed is
# fixed, so a failure repeats: rerun a program with
# `--gtest_shuffle --gtest_random_seed=<seed>`. VANTREL_TEST_SEED sets
# another one.
shuffle_seed="${VANTREL_TEST_SEED:-22}"

# Optimised without debug information: the quickest build to compile on CI's
# two cores; asserts stay on.
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2" -DVANTREL_WERROR=ON
cmake --build build/test -j"$jobs"

# The fuzz targets need clang with libFuzzer. When it is there, one clang
# build under the sanitizers serves both the test suite and the fuzz targets
# (its libraries carry libFuzzer's coverage hooks, which cost the tests
# little): on CI's two cores a second full sanitizer build would cost minutes.
fuzz_ok=0
if [ "${VANTREL_SKIP_FUZZ:-0}" != "1" ] && bash scripts/fuzz-smoke.sh --probe; then
  fuzz_ok=1
fi

# The sanitizer build compiles while the normal build's tests run: they leave
# about half of the cores idle (real-time play on virtual displays, waits for
# child games), and at a lower priority the build takes little more than that
# half. Its output goes to a log, shown once it ends.
asan_pid=""
asan_log=build/asan-build.log
stop_asan_build() {
  if [ -n "$asan_pid" ]; then
    kill -- "-$asan_pid" 2>/dev/null || kill "$asan_pid" 2>/dev/null || true
    wait "$asan_pid" 2>/dev/null || true
  fi
}
trap stop_asan_build EXIT
if [ "${VANTREL_SKIP_SANITIZE:-0}" != "1" ]; then
  # -O1 keeps the sanitizers' reports exact and the run several times faster;
  # line tables are all their stack traces need.
  if [ "$fuzz_ok" = "1" ]; then
    CC=clang CXX=clang++ cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O1" \
      -DVANTREL_FUZZ=ON -DVANTREL_BENCH=OFF -DVANTREL_WERROR=ON
  else
    cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O1" -DVANTREL_SANITIZE=ON -DVANTREL_BENCH=OFF -DVANTREL_WERROR=ON
  fi
  # A process group of its own (job control), so that a failed run stops all
  # of it; the same session, where nice counts against the tests (a session
  # of its own would be a scheduler group with an equal share of the cores).
  set -m
  nice -n 10 cmake --build build/asan -j"$jobs" >"$asan_log" 2>&1 &
  asan_pid=$!
  set +m
fi

# The timeouts only end a hung entry: a loaded machine runs the game's
# starts several times slower, and no entry may fail for that.
echo "test.sh: the normal build's tests run shuffled with the seed $shuffle_seed"
GTEST_SHUFFLE=1 GTEST_RANDOM_SEED="$shuffle_seed" \
  run_tests "normal build's" --test-dir build/test -j"$jobs" --output-on-failure --timeout 1800

if [ -n "$asan_pid" ]; then
  asan_rc=0
  wait "$asan_pid" || asan_rc=$?
  asan_pid=""
  cat "$asan_log"
  if [ "$asan_rc" != "0" ]; then
    echo "test.sh: the sanitizer build failed (exit $asan_rc)" >&2
    exit "$asan_rc"
  fi
  export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan_suppressions.txt"
  run_tests "sanitizer build's" --test-dir build/asan -j"$jobs" --output-on-failure --timeout 1800
fi
rm -rf "$tests_tmp"

if [ "$fuzz_ok" = "1" ]; then
  if [ "${VANTREL_SKIP_SANITIZE:-0}" != "1" ]; then
    VANTREL_FUZZ_BUILD=build/asan bash scripts/fuzz-smoke.sh
  else
    bash scripts/fuzz-smoke.sh
  fi
elif [ "${VANTREL_SKIP_FUZZ:-0}" != "1" ]; then
  bash scripts/fuzz-smoke.sh
fi
