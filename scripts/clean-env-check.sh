#!/usr/bin/env bash
# Runs every test program's CTest entry of a build folder as a developer
# would start it by hand: directly, with no SDL_* variable, no display and a
# fresh empty HOME and TMPDIR of its own. Fails naming each entry that
# failed or left anything in either folder (a test that opened the machine's
# sound leaves the sound server client's folders there; a failed real-window
# run kept in vantrel-xfailed counts too). A developer's tool, not part of CI.
#
# Usage: scripts/clean-env-check.sh [-j JOBS] [-R REGEX] [BUILD_DIR]
#   BUILD_DIR defaults to build/test; -R picks entries as ctest -R does;
#   -j runs that many entries side by side (default 3).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=3
regex=""
while getopts "j:R:" opt; do
  case "$opt" in
    j) jobs="$OPTARG" ;;
    R) regex="$OPTARG" ;;
    *) echo "usage: $0 [-j JOBS] [-R REGEX] [BUILD_DIR]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
build="${1:-build/test}"
[ -f "$build/CTestTestfile.cmake" ] || { echo "clean-env-check: no CTest entries in $build" >&2; exit 2; }

# Whatever could point a program somewhere other than the two folders
# looked at (a display, a sound server, XDG folders) or change what the
# tests run, the caller's own.
unset_args=()
while read -r name; do
  case "$name" in
    SDL_* | VANTREL_* | GTEST_* | XDG_* | PULSE_* | DISPLAY | WAYLAND_DISPLAY | XAUTHORITY) unset_args+=(-u "$name") ;;
  esac
done < <(compgen -e)

work="$(mktemp -d "${TMPDIR:-/tmp}/vantrel-clean-env-XXXXXX")"
echo "clean-env-check: $build, $jobs at a time; the runs' folders are under $work"

# One line a test program's entry: name, working folder, its environment
# (NAME=value words), "--", its command; each word shell-quoted.
mapfile -t entries < <(
  ctest --test-dir "$build" --show-only=json-v1 ${regex:+-R "$regex"} | jq -r '
    .tests[]
    | select(.command != null and (.command[0] | split("/") | last | startswith("test_")))
    | ((.properties // []) | map({(.name): .value}) | add // {}) as $p
    | [.name, ($p.WORKING_DIRECTORY // ".")] + ($p.ENVIRONMENT // []) + ["--"] + .command
    | @sh')

# Runs one entry in its folders and writes its verdict to $base/verdict.
run_entry() {
  local name=$1 cwd=$2
  shift 2
  local base="$work/$name"
  mkdir -p "$base/home" "$base/tmp"
  local env_words=()
  while [ "$1" != "--" ]; do
    case "$1" in SDL_*) ;; *) env_words+=("$1") ;; esac
    shift
  done
  shift
  local start=$SECONDS rc=0
  (cd "$cwd" && env "${unset_args[@]}" HOME="$base/home" TMPDIR="$base/tmp" ${env_words[@]+"${env_words[@]}"} \
    timeout 1800 "$@") >"$base/output.txt" 2>&1 || rc=$?
  local secs=$((SECONDS - start))
  local left
  left="$(find "$base/home" "$base/tmp" -mindepth 1 -maxdepth 4 | sed "s|^$base/||" | sort | head -40)"
  {
    if [ "$rc" = "0" ] && [ -z "$left" ]; then
      echo "ok   $name (${secs} s)"
    else
      echo "FAIL $name (${secs} s)$([ "$rc" = "0" ] || echo ", exit status $rc; its output: $base/output.txt")"
      [ -z "$left" ] || { echo "  left behind:"; echo "$left" | sed 's/^/    /'; }
    fi
  } >"$base/verdict"
  cat "$base/verdict"
}

started=$SECONDS
for line in "${entries[@]}"; do
  eval "set -- $line"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_entry "$@" &
done
wait

failed=0
for line in "${entries[@]}"; do
  eval "set -- $line"
  if grep -q '^FAIL' "$work/$1/verdict" 2>/dev/null; then
    failed=$((failed + 1))
  else
    rm -rf "${work:?}/$1"
  fi
done
echo "clean-env-check: ${#entries[@]} entries in $((SECONDS - started)) s, $failed failed"
if [ "$failed" != "0" ]; then
  echo "clean-env-check: the failed entries' folders are kept in $work" >&2
  for line in "${entries[@]}"; do
    eval "set -- $line"
    [ ! -f "$work/$1/verdict" ] || ! grep -q '^FAIL' "$work/$1/verdict" || cat "$work/$1/verdict" >&2
  done
  exit 1
fi
rmdir "$work"
