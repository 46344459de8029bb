#!/usr/bin/env bash
# Builds both programs and runs the main job on the bundled example hall:
# hallmesh, then treatsel, in a fresh scratch copy of examples/hall (never in
# the checkout itself). Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")"
repo=$(pwd)
bin="$repo/build/release"

tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release

work="${TMPDIR:-/tmp}/lecture-hall-example"
rm -rf -- "$work"
mkdir -p -- "$work"
cp -R examples/hall/. "$work/"
echo
echo "example hall copied to $work"

# Runs one program in the scratch folder with its console in <name>.log;
# on failure shows the end of the log and stops with the program's status.
run_in_work() {
  local name=$1 status=0
  echo "running $name ..."
  (cd "$work" && "$bin/$name/$name" >"$name.log" 2>&1) || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$name ended with status $status; the end of $work/$name.log:"
    tail -n 5 "$work/$name.log"
    exit "$status"
  fi
}

lines() { [ -f "$work/$1" ] && wc -l <"$work/$1" | tr -d ' ' || echo 0; }

run_in_work hallmesh

ran_treatsel=no
if [ ! -x "$bin/treatsel/treatsel" ]; then
  echo "treatsel is not part of this build yet; skipped"
elif [ ! -f "$work/sonwi/sonw11.txt" ]; then
  echo "the example has no ray-trace result file sonwi/sonw11.txt; treatsel skipped"
else
  run_in_work treatsel
  ran_treatsel=yes
fi

echo
echo "Results in $work:"
echo "  rec.txt        the hall description that hallmesh read"
echo "  model4.cmd     command macro for the ray tracer ($(lines model4.cmd) lines)"
echo "  model.fre      mesh file for the ray tracer ($(lines model.fre) records)"
echo "  hallmesh.log   console of hallmesh: the description as held, every tier and corner"
if [ "$ran_treatsel" = yes ]; then
  echo "  sonwi/         the ray-trace result file that treatsel read"
  echo "  ampmod         arrival list, one record per arrival: relative time and energy ($(lines ampmod) arrivals)"
  echo "  treatsel.log   console of treatsel, ending with the two winning assignments"
  echo
  sed -n '/definmax/,$p' "$work/treatsel.log"
fi
