#!/usr/bin/env bash
# Builds the programs and runs the main job on the bundled example hall, the
# whole chain in a fresh scratch copy of examples/hall (never in the checkout
# itself), for six seats: hallmesh, imagesource (the stand-in for the ray
# tracer) with one result file per seat, treatsel on seat 1, treatplan on all
# six, hallview; then treatplan for the design brief brief.toml in bands/,
# and hallview on that plan. Installs what is missing first.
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

. tools/example-chain.sh
seats=$example_seats
status=0
run_example_chain "$bin" "$work" || status=$?
[ "$status" -eq 0 ] || exit "$status"
run_band_example "$bin" "$work" || status=$?
[ "$status" -eq 0 ] || exit "$status"

lines() { [ -f "$work/$1" ] && wc -l <"$work/$1" | tr -d ' ' || echo 0; }

echo
echo "Results in $work:"
echo "  rec.txt          the hall description that hallmesh read"
echo "  model4.cmd       command macro for the ray tracer ($(lines model4.cmd) lines)"
echo "  model.fre        mesh file for the ray tracer ($(lines model.fre) records)"
echo "  hallmesh.log     console of hallmesh: the description as held, every tier and corner"
echo "  sonwi/sonw11.txt to sonw1$seats.txt"
echo "                   ray-trace result files of $seats seats, written by the stand-in imagesource;"
echo "                   seat 1's is the one treatsel reads"
echo "  imagesource.log  console of imagesource: its surfaces, the source, each seat and its file"
echo "  ampmod           arrival list of seat 1, one record per arrival: relative time and energy ($(lines ampmod) arrivals)"
echo "  treatsel.log     console of treatsel on seat 1, ending with the two winning assignments"
echo "  treatplan.log    console of treatplan: one treatment for all $seats seats, both winners and the front"
echo "  plan.csv         the plan: both winners and the front, each with every seat's D and C ($(lines plan.csv) lines)"
echo "  hall.svg         the hall in long section and plan, every panel and surface labelled"
echo "  echogram.svg     the arrivals at seat 1 over time, with the 20, 50 and 80 ms marks"
echo "  plan.svg         the hall with the treatment codes of the plan's definition winner, the source and"
echo "                   every seat with its D and C"
echo "  front.svg        worst clarity against worst definition of every front entry, both winners marked"
echo "  report.html      the report to hand over: the study, the schedule of surfaces, the seats, every picture (prints on A4)"
echo "  brief.toml       a design brief: six octave bands, their times, a catalogue of six materials"
echo "  bands/           treatplan for that brief, with a copy of model.fre and sonwi/:"
echo "    treatplan.log  its console: every band's requirement, the catalogue, both winners, the front"
echo "    plan.csv       the plan with each surface's material, rt per band, each seat's D and C per scored band ($(lines bands/plan.csv) lines)"
echo "    brief.toml     the brief it was made for, byte for byte"
echo "    bands.svg      the reverberation time per band of both winners against the target and its window"
echo "    hall.svg, plan.svg, front.svg, report.html"
echo "                   as above, for the band plan (plan.svg's legend names the materials)"
echo
echo "Pictures: hall.svg, echogram.svg, plan.svg and front.svg in $work, bands.svg and the others in"
echo "$work/bands, with report.html in each (open them in a web browser)"
echo
echo "treatsel on seat 1:"
sed -n '/definmax/,$p' "$work/treatsel.log"
echo
echo "treatplan on all $seats seats:"
sed -n '/^highest worst definition/,$p' "$work/treatplan.log"
echo
echo "treatplan for the design brief:"
sed -n '/^highest worst definition/,$p' "$work/bands/treatplan.log"
