#!/usr/bin/env bash
# Runs the Windows programs (under wine) and the Linux build of them on the
# same inputs: treatsel and hallmesh on every end-to-end fixture, the bundled
# example hall, generated halls, and inputs that end in an error report or a
# trap (an output that is a folder among them); and the whole chain of the
# example hall with six seats, hallmesh, imagesource --seats 6, treatplan and
# hallview, started in C:\ and in another folder. Standard output, standard
# error, the exit status and every file the run leaves must be the same bytes.
#   tools/compare-windows.sh LINUX_BIN_DIR WINDOWS_BIN_DIR WORK_DIR
# Each bin folder holds <folder>/<program>[.exe] for treatsel, hallmesh,
# treatplan and hallview, and tools/<tool>/<tool>[.exe] for imagesource; the
# Linux one also tools/raygen/raygen, which makes the generated halls.
#
# The Windows programs use drive C: itself. They run in a wine prefix of
# their own (WORK_DIR/wine), one after another, so no other run meets them:
# a case's files are put on C:\, the program runs in C:\ (or in the folder
# C:\users\elsewhere, which stays empty), and whatever is on C:\ afterwards
# that was not there before is the case's result.
set -euo pipefail

linux=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
work=$3
source=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$work"
work=$(cd "$work" && pwd)

export HALL_WINE_PREFIX="$work/wine"
run_wine="$source/tools/wine-run.sh"
"$run_wine" "$windows/treatsel/treatsel.exe" --version >/dev/null  # creates the prefix once
drive_c=$(readlink -f "$HALL_WINE_PREFIX/dosdevices/c:")
shopt -s dotglob nullglob
is_system_entry() {
  local system
  for system in "${system_entries[@]}"; do [ "$system" = "$1" ] && return 0; done
  return 1
}

# What drive C: holds of its own, noted once when the prefix is new; a case
# that an earlier run left there is cleared away.
[ -f "$work/drive-c-entries" ] || printf '%s\n' "$drive_c"/* >"$work/drive-c-entries"
mapfile -t system_entries <"$work/drive-c-entries"

for entry in "$drive_c"/*; do is_system_entry "$entry" || rm -rf "$entry"; done

# A folder other than C:\ to start the programs in; on Linux the working
# folder stands for C:\ itself, so it has no twin there.
elsewhere="$drive_c/users/elsewhere"
mkdir -p "$elsewhere"
windows_start="$drive_c"

failures=0
cases=0

# Where a program's build lies in a bin folder: the tools in tools/.
program_path() {
  case $1 in
    imagesource|raygen) echo "tools/$1/$1" ;;
    *) echo "$1/$1" ;;
  esac
}

# run_linux "PROGRAM [ARGUMENT...]" FOLDER: runs the Linux program on the
# files of FOLDER, where the working directory stands for C:\. It runs in a
# folder named "drive C", as the Windows program's study is drive C: itself:
# hallview names the study by its folder's last name.
linux_drive="$work/linux-drive/drive C"
run_linux() {
  local -a command=($1)
  local folder=$2 entry
  rm -rf "$linux_drive"
  mkdir -p "$linux_drive"
  for entry in "$folder"/*; do mv "$entry" "$linux_drive/"; done
  set +e
  (cd "$linux_drive" && "$linux/$(program_path "${command[0]}")" "${command[@]:1}" \
    >"$folder.out" 2>"$folder.err" </dev/null)
  echo $? >"$folder.status"
  set -e
  for entry in "$linux_drive"/*; do mv "$entry" "$folder/"; done
}

# run_windows "PROGRAM [ARGUMENT...]" FOLDER: the same with the Windows
# program and drive C:, started in $windows_start.
run_windows() {
  local -a command=($1)
  local folder=$2 entry
  for entry in "$folder"/*; do mv "$entry" "$drive_c/"; done
  set +e
  (cd "$windows_start" && "$run_wine" "$windows/$(program_path "${command[0]}").exe" "${command[@]:1}" \
    >"$folder.out" 2>"$folder.err" </dev/null)
  echo $? >"$folder.status"
  set -e
  for entry in "$drive_c"/*; do
    is_system_entry "$entry" || mv "$entry" "$folder/"
  done
  if [ -n "$(ls -A "$elsewhere")" ]; then
    echo "a program left files in the folder it started in:" "$elsewhere"/* >>"$folder.err"
    rm -rf "${elsewhere:?}"/*
  fi
}

# compare NAME "PROGRAM [ARGUMENT...]"... : runs the programs in turn in a
# copy of $work/input on each side and compares everything they left.
compare() {
  local name=$1
  shift
  local side program
  for side in linux windows; do
    rm -rf "$work/$name.$side" "$work/$name.$side".*
    cp -r "$work/input" "$work/$name.$side"
    : >"$work/$name.$side.log"
    for program in "$@"; do
      "run_$side" "$program" "$work/$name.$side"
      for part in out err status; do
        cat "$work/$name.$side.$part" >>"$work/$name.$side.log"
      done
    done
  done
  cases=$((cases + 1))
  if diff -r "$work/$name.linux" "$work/$name.windows" >/dev/null &&
     cmp -s "$work/$name.linux.log" "$work/$name.windows.log"; then
    echo "same: $name"
  else
    echo "DIFFERENT: $name"
    diff -r "$work/$name.linux" "$work/$name.windows" || true
    diff <(od -c "$work/$name.linux.log") <(od -c "$work/$name.windows.log") | head -20 || true
    failures=$((failures + 1))
  fi
}

fresh_input() {
  rm -rf "$work/input"
  mkdir -p "$work/input"
}

stale_records() {
  for _ in $(seq 500); do printf '    stale record\r\n'; done
}

for fixture in "$source"/tests/treatsel/fixtures/*.txt; do
  name=treatsel-$(basename "$fixture" .txt)
  fresh_input
  mkdir "$work/input/sonwi"
  cp "$fixture" "$work/input/sonwi/sonw11.txt"
  compare "$name" treatsel
  stale_records >"$work/input/ampmod"
  compare "$name-over-old-list" treatsel
done

for hall in "$source"/tests/hallmesh/expected/*/; do
  fresh_input
  cp "$hall/rec.txt" "$work/input/"
  compare "hallmesh-$(basename "$hall")" hallmesh
done

fresh_input
cp -r "$source/examples/hall/." "$work/input/"
compare example-hall hallmesh treatsel

# The chain with six seats, from C:\ and from another folder: the same files.
chain=(hallmesh "imagesource --seats 6" treatplan hallview)
compare chain-from-drive-root "${chain[@]}"
windows_start="$elsewhere"
compare chain-from-another-folder "${chain[@]}"
windows_start="$drive_c"

# Generated halls: a search of 2^20 visits over all threads, ties, and
# energies that overflow (a trap while reading) or vanish (a fault inside the
# search, met again on the calling thread).
generated() {
  local name=$1
  shift
  fresh_input
  mkdir "$work/input/sonwi"
  "$linux/tools/raygen/raygen" "$@" -o "$work/input/sonwi/sonw11.txt" 2>/dev/null
  compare "treatsel-$name" treatsel
}
generated search-20 --seed 7 --free 20 --arrivals 1000 --reflections 10 --share 0.5
generated equal-areas --seed 3 --free 14 --arrivals 300 --equal-areas
generated overflowing --seed 5 --free 10 --arrivals 200 --level-offset 400
generated vanishing --seed 5 --free 10 --arrivals 200 --level-offset -500

# Errors: no input at all, a malformed value, a division by zero.
fresh_input
compare treatsel-no-input treatsel
compare hallmesh-no-input hallmesh
printf '2\n20\n1O\n8\n20\n0\n0\n16\n3\n80\n6\n20\n6\n' >"$work/input/rec.txt"
compare hallmesh-not-a-number hallmesh
printf '2\n20\n10\n8\n20\n0\n0\n16\n3\n80\n6\n0\n6\n' >"$work/input/rec.txt"
compare hallmesh-divide-by-zero hallmesh

# An output path that is a folder.
fresh_input
mkdir -p "$work/input/sonwi" "$work/input/ampmod"
cp "$source/tests/treatsel/fixtures/small_hall.txt" "$work/input/sonwi/sonw11.txt"
compare treatsel-arrival-list-is-a-folder treatsel
fresh_input
cp "$source/examples/hall/rec.txt" "$work/input/"
mkdir "$work/input/model.fre"
compare hallmesh-mesh-is-a-folder hallmesh

echo "$cases cases, $failures different"
[ "$failures" -eq 0 ]
