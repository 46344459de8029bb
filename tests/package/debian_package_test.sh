#!/usr/bin/env bash
# The Debian package as a designer installs it: made by CPack from the build
# tree, its control data checked, installed with dpkg into a scratch root
# (runs of the suite side by side must not meet, nor touch the machine), the
# example chain run with the installed programs and every file held to what
# the build tree's programs write, every manual page there, the copyright
# file in Debian's format, hall-example run from the installed files, and
# the package removed again.
#   tests/package/debian_package_test.sh CPACK BUILD_DIR VERSION
set -euo pipefail
cpack=$1
build=$(cd "$2" && pwd)
version=$3
source=$(cd "$(dirname "$0")/../.." && pwd)
. "$source/tools/example-chain.sh"
package=lecture-hall-acoustics
programs=(hallmesh treatsel treatplan hallview imagesource raygen)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/hall-debian-package.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

echo "making the package"
"$cpack" --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack"; }
deb=$scratch/package/${package}_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $deb; cpack made: $(ls "$scratch/package")"

echo "its control data"
[ "$(dpkg-deb -f "$deb" Package)" = "$package" ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libgcc-s1; do
  [[ ", $depends" == *", $library "* ]] || fail "Depends ($depends) does not name $library"
done

echo "installing it into a scratch root"
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
# Every file of the package, even where the machine's dpkg leaves out
# manual pages and documents (as slim container images do).
dpkg_here() { dpkg --root="$root" --log=/dev/null --force-not-root --path-include='/*' "$@"; }
dpkg_here --force-depends -i "$deb" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; fail "dpkg -i"; }
[ "$(dpkg_here -s "$package" | sed -n 's/^Status: //p')" = "install ok installed" ] || fail "not installed"

share=$root/usr/share
for program in "${programs[@]}"; do
  [ -x "$root/usr/bin/$program" ] || fail "no /usr/bin/$program"
  page=$share/man/man1/$program.1.gz
  [ -f "$page" ] || fail "no manual page $program.1.gz"
  MANWIDTH=80 man -l "$page" 2>/dev/null >"$scratch/$program.man" || fail "man -l $program.1.gz"
  grep -q "^NAME" "$scratch/$program.man" && grep -Eq "^ *$program +- " "$scratch/$program.man" ||
    fail "the manual page of $program names no $program: $(head -5 "$scratch/$program.man")"
done
for doc in README LICENSE NOTICES.txt copyright docs/guide.md docs/treatplan.md docs/design/search.md; do
  [ -s "$share/doc/$package/$doc" ] || fail "no /usr/share/doc/$package/$doc"
done
! grep -q 'run_example' "$share/doc/$package/README" || fail "the package's README names a script it does not install"
grep -q 'hall-example' "$share/doc/$package/README" || fail "the package's README does not name hall-example"

echo "its copyright file, in Debian's machine-readable format"
copyright=$share/doc/$package/copyright
head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright: no Format line"
# Paragraphs: every Files paragraph with Copyright and License; every
# licence named has its text, in a paragraph of its own or in
# /usr/share/common-licenses; continuation lines start with a blank.
awk -v RS= '
  { if ($0 ~ /(^|\n)Files:/ && !($0 ~ /\nCopyright:/ && $0 ~ /\nLicense:/)) { print "paragraph " NR " lacks Copyright or License"; bad = 1 } }
  END { exit bad }' "$copyright" || fail "copyright: a Files paragraph is not whole"
! grep -nvE '^($|[A-Z][A-Za-z-]*:| )' "$copyright" || fail "copyright: a line is neither a field nor its continuation"
grep -q '^Files: \*$' "$copyright" && grep -q '^License: MIT$' "$copyright" || fail "copyright: the project is not MIT"
for licence in $(sed -n 's/^Files:.*//; /^License: /{s/^License: //; s/ /_/g; p}' "$copyright" | sort -u); do
  name=${licence//_/ }
  [ "$(awk -v RS= -v name="$name" 'index($0, "License: " name "\n ") == 1' "$copyright" | wc -l)" -gt 1 ] ||
    fail "copyright: no text of the licence $name"
done
grep -q 'Permission is hereby granted' "$copyright" && grep -q 'Redistribution and use' "$copyright" &&
  grep -q 'GCC RUNTIME LIBRARY EXCEPTION' "$copyright" || fail "copyright: a licence text is missing"
# What NOTICES.txt lists for every build (not only for Windows) has a
# paragraph of its own.
sed -n '/^Contents/,/^$/{/^  [0-9]/p}' "$source/NOTICES.txt" | grep -v 'the Windows programs' |
  sed 's/^  [0-9]*\. //; s/:.*//; s/ (.*//' | while read -r notice; do
    grep -qF "$notice" "$copyright" || fail "copyright: nothing of $notice, which NOTICES.txt lists"
  done

echo "the installed programs answer as the built ones"
for program in "${programs[@]}"; do
  for option in --help --version; do
    status=0
    "$root/usr/bin/$program" "$option" >"$scratch/installed.out" 2>&1 || status=$?
    echo "status $status" >>"$scratch/installed.out"
    status=0
    "$(example_program "$build" "$program")" "$option" >"$scratch/built.out" 2>&1 || status=$?
    echo "status $status" >>"$scratch/built.out"
    cmp -s "$scratch/installed.out" "$scratch/built.out" || fail "$program $option differs"
  done
done

echo "the example chain with the installed programs and with the built ones"
# Both in a folder named hall: hallview names the study by its folder's last name.
installed="$scratch/installed/hall" built="$scratch/built/hall"
mkdir -p "$installed" "$built"
cp -R "$share/doc/$package/examples/hall/." "$installed/"
cp -R "$source/examples/hall/." "$built/"
diff -r "$installed" "$built" || fail "the installed example hall is not the bundled one"
run_example_chain "$root/usr/bin" "$installed" || fail "the chain with the installed programs"
run_example_chain "$build" "$built" || fail "the chain with the built programs"
[ -s "$installed/sonwi/sonw1$example_seats.txt" ] && [ -s "$installed/front.svg" ] && [ -s "$installed/report.html" ] ||
  fail "the chain left out files"
diff -r "$installed" "$built" || fail "the installed programs wrote other files"

echo "hall-example runs the example from the installed files, in a folder of the user's"
home=$scratch/home
mkdir "$home"
(cd "$scratch" && HOME=$home "$root/usr/bin/hall-example") >"$scratch/hall-example.log" 2>&1 ||
  { cat "$scratch/hall-example.log"; fail "hall-example"; }
study=$home/lecture-hall-example
[ -s "$study/bands/bands.svg" ] && [ -s "$study/front.svg" ] || fail "hall-example left out files"
grep -q '^treatplan for the design brief:' "$scratch/hall-example.log" || fail "hall-example does not show the brief's plan"
by_hand=$scratch/by-hand/lecture-hall-example  # of the study's name, which the pictures carry
mkdir -p "$by_hand"
cp -R "$source/examples/hall/." "$by_hand/"
run_example_chain "$build" "$by_hand" >/dev/null || fail "the chain with the built programs"
run_band_example "$build" "$by_hand" >/dev/null || fail "the brief's run with the built programs"
diff -r "$study" "$by_hand" || fail "hall-example wrote other files than the chain started in the folder"
named=$scratch/studies/one
HOME=$home "$root/usr/bin/hall-example" "$named" >/dev/null 2>&1 || fail "hall-example FOLDER"
[ -s "$named/plan.csv" ] || fail "hall-example FOLDER wrote no plan.csv"
status=0
HOME=$home "$root/usr/bin/hall-example" "$named" >/dev/null 2>"$scratch/again.err" || status=$?
[ "$status" -eq 1 ] && grep -qF "$named" "$scratch/again.err" || fail "hall-example ran again into a folder that holds files"
[ "$(ls -A "$scratch" | grep -c '^sonwi$\|^model.fre$\|^plan.csv$')" -eq 0 ] || fail "hall-example wrote where it was started"

mpi_deb=$scratch/package/${package}-mpi_${version}_$(dpkg --print-architecture).deb
if [ -f "$mpi_deb" ]; then
  echo "the cluster's package of its own, and none of MPI in the main one"
  ! dpkg-deb -f "$deb" Depends | grep -qi 'mpi' || fail "the main package depends on MPI: $(dpkg-deb -f "$deb" Depends)"
  mpi_depends=$(dpkg-deb -f "$mpi_deb" Depends)
  [[ "$mpi_depends" == *"$package (= $version)"* && "$mpi_depends" == *openmpi-bin* ]] ||
    fail "the cluster's package depends on $mpi_depends"
  dpkg_here --force-depends -i "$mpi_deb" >>"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; fail "dpkg -i $mpi_deb"; }
  [ -x "$root/usr/bin/treatplan-mpi" ] || fail "no /usr/bin/treatplan-mpi"
  MANWIDTH=80 man -l "$share/man/man1/treatplan-mpi.1.gz" 2>/dev/null | grep -Eq "^ *treatplan-mpi +- " ||
    fail "no manual page of treatplan-mpi"
  dpkg_here --purge "$package-mpi" >>"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; fail "dpkg --purge $package-mpi"; }
fi

echo "removing it"
dpkg_here --purge "$package" >>"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; fail "dpkg --purge"; }
left=$(find "$root/usr" -type f 2>/dev/null | head -5 || true)
[ -z "$left" ] || fail "files left after removal: $left"
echo "the package installs, runs as the build and leaves nothing behind"
