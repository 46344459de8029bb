#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a while.
#
#   fuzz/run.sh [--save] [SECONDS] [TARGET ...]
#
# SECONDS per target (default 600); TARGETs default to all of them, run side
# by side, as many at once as there are processors. Each run
# starts from the seed corpus in fuzz/corpus/<target>/ and works in
# build/fuzz/work/<target>/; with --save the inputs it found interesting are
# merged (minimised) back into the seed corpus. A crash leaves its input in
# build/fuzz/artifacts/ and makes the script fail with the fuzzer's log; the
# artifacts of an earlier run of a target are removed before it starts.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

save=0
if [ "${1:-}" = "--save" ]; then save=1; shift; fi
seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_reader fuzz_layout fuzz_treatsel fuzz_hallmesh fuzz_search fuzz_treatplan fuzz_companions fuzz_brief)

tools/install-deps.sh
# The fuzz preset names the compiler; its runtime package follows it.
compiler=$(cmake --preset fuzz -N | sed -n 's/^  CMAKE_CXX_COMPILER="\(.*\)"$/\1/p')
version=${compiler#clang++-}
case $version in
  ''|*[!0-9]*) echo "fuzz/run.sh: the fuzz preset's compiler '$compiler' is not clang++-<version>" >&2; exit 1 ;;
esac
tools/install-deps.sh "clang-$version" "libclang-rt-$version-dev"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p build/fuzz/artifacts

# One target's run; its report printed whole when it ends, as the targets
# run side by side, one a processor.
run_target() {
  local t=$1
  # Absolute paths: the targets move into a scratch folder of their own.
  local seeds=$root/fuzz/corpus/$t work=$root/build/fuzz/work/$t log=$root/build/fuzz/work/$t.log
  local artifacts=$root/build/fuzz/artifacts/$t-
  rm -rf "$work" "$log" "$artifacts"* && mkdir -p "$work" "$seeds"
  local status=0
  build/fuzz/fuzz/$t -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$artifacts" \
      "$work" "$seeds" >"$log" 2>&1 || status=$?
  {
    echo "== $t for ${seconds}s"
    grep -E '^(#[0-9]+[[:space:]]+DONE|stat::|==[0-9]+==|SUMMARY|Done)' "$log" || true
  } | flock build/fuzz/report.lock cat
  if [ $status -ne 0 ] || ls "$artifacts"* >/dev/null 2>&1; then
    { tail -n 40 "$log"; echo "$t: stopped with status $status; failing input(s) in build/fuzz/artifacts/, log in $log"; } |
      flock build/fuzz/report.lock cat >&2
    return 1
  fi
  if [ $save -eq 1 ]; then
    local merged
    merged=$(mktemp -d)
    build/fuzz/fuzz/$t -merge=1 -artifact_prefix="$artifacts" "$merged" "$seeds" "$work" >/dev/null 2>&1
    rm -rf "$seeds" && mv "$merged" "$seeds"
  fi
}
export -f run_target
export root seconds save
printf '%s\n' "${targets[@]}" | xargs -P "$(nproc)" -I{} bash -c 'run_target "$1"' _ {} ||
  { echo "fuzz/run.sh: a target failed (its log above)" >&2; exit 1; }
