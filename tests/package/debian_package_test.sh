#!/usr/bin/env bash
# The Debian package as a designer installs it: made by CPack from the build
# tree, its control data checked, installed with dpkg into a scratch root
# (runs of the suite side by side must not meet, nor touch the machine), the
# example chain run with the installed programs and every file held to what
# the build tree's programs write, every manual page there, and the package
# removed again.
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
for doc in README.md LICENSE NOTICES.txt docs/treatplan.md docs/design/search.md; do
  [ -s "$share/doc/$package/$doc" ] || fail "no /usr/share/doc/$package/$doc"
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
cp -R "$share/$package/examples/hall/." "$installed/"
cp -R "$source/examples/hall/." "$built/"
diff -r "$installed" "$built" || fail "the installed example hall is not the bundled one"
run_example_chain "$root/usr/bin" "$installed" || fail "the chain with the installed programs"
run_example_chain "$build" "$built" || fail "the chain with the built programs"
[ -s "$installed/sonwi/sonw1$example_seats.txt" ] && [ -s "$installed/front.svg" ] && [ -s "$installed/report.html" ] ||
  fail "the chain left out files"
diff -r "$installed" "$built" || fail "the installed programs wrote other files"

echo "removing it"
dpkg_here --purge "$package" >>"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; fail "dpkg --purge"; }
left=$(find "$root/usr" -type f 2>/dev/null | head -5 || true)
[ -z "$left" ] || fail "files left after removal: $left"
echo "the package installs, runs as the build and leaves nothing behind"
