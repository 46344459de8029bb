#!/usr/bin/env bash
# Builds the programs and runs the main job on the bundled example hall, the
# whole chain in a fresh scratch copy of examples/hall (never in the checkout
# itself): hallmesh, imagesource (the stand-in for the ray tracer), treatsel,
# hallview. Installs what is missing first.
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

# Runs one program (built in build/release/<folder>, by default <name>) in the
# scratch folder with its console in <name>.log; on failure shows the end of
# the log and stops with the program's status.
run_in_work() {
  local name=$1 folder=${2:-$1} status=0
  echo "running $name ..."
  (cd "$work" && "$bin/$folder/$name" >"$name.log" 2>&1) || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$name ended with status $status; the end of $work/$name.log:"
    tail -n 5 "$work/$name.log"
    exit "$status"
  fi
}

lines() { [ -f "$work/$1" ] && wc -l <"$work/$1" | tr -d ' ' || echo 0; }

run_in_work hallmesh
run_in_work imagesource tools/imagesource
run_in_work treatsel
run_in_work hallview

echo
echo "Results in $work:"
echo "  rec.txt          the hall description that hallmesh read"
echo "  model4.cmd       command macro for the ray tracer ($(lines model4.cmd) lines)"
echo "  model.fre        mesh file for the ray tracer ($(lines model.fre) records)"
echo "  hallmesh.log     console of hallmesh: the description as held, every tier and corner"
echo "  sonwi/sonw11.txt ray-trace result file, written by the stand-in imagesource"
echo "  imagesource.log  console of imagesource: its surfaces, source, receiver, room parameters"
echo "  ampmod           arrival list, one record per arrival: relative time and energy ($(lines ampmod) arrivals)"
echo "  treatsel.log     console of treatsel, ending with the two winning assignments"
echo "  hall.svg         the hall in long section and plan, every panel and surface labelled"
echo "  echogram.svg     the arrivals over time, with the 20, 50 and 80 ms marks"
echo
echo "Pictures: $work/hall.svg and $work/echogram.svg (open them in a web browser)"
echo
sed -n '/definmax/,$p' "$work/treatsel.log"
