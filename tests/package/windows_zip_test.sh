#!/usr/bin/env bash
# The Windows ZIP as a designer meets it: made by CPack from the build tree,
# unpacked, checked for what a Windows user opens (README.txt, the licence
# and the notices, in CR LF) and for stripped programs with a version
# resource, then run_example.cmd run to its end under wine in a fresh prefix
# of its own: every file of the example in the study folder under the user's
# profile (with the design brief's run in its bands folder) must be the bytes
# the Linux programs write for the same chain, and nothing is written in C:\
# or where it was started. A second run, answered "n", must replace nothing.
#   tests/package/windows_zip_test.sh CPACK BUILD_DIR HOST_BUILD_DIR VERSION
set -euo pipefail
cpack=$1
build=$(cd "$2" && pwd)
host=$(cd "$3" && pwd)
version=$4
source=$(cd "$(dirname "$0")/../.." && pwd)
. "$source/tools/example-chain.sh"
programs=(hallmesh treatsel treatplan hallview imagesource raygen)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/hall-windows-zip.XXXXXX")
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
# The prefix's wine server goes before its folder does.
trap 'WINEPREFIX=$scratch/wine "$wineserver" -k 2>/dev/null; rm -rf -- "$scratch"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

echo "making the ZIP"
"$cpack" --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack"; }
name=lecture-hall-acoustics-$version-windows-x86_64
unzip -q "$scratch/package/$name.zip" -d "$scratch/unpacked" || fail "unzip $name.zip"
top=$scratch/unpacked/$name

echo "what a Windows user opens"
for text in README.txt LICENSE.txt NOTICES.txt run_example.cmd; do
  [ -s "$top/$text" ] || fail "no $text"
  awk '!/\r$/ { bad = 1 } END { exit bad }' "$top/$text" || fail "$text has a line without CR LF"
  ! LC_ALL=C grep -q '[^[:print:][:space:]]' "$top/$text" || fail "$text is not plain ASCII text"
done
grep -q "MIT License" "$top/LICENSE.txt" || fail "LICENSE.txt is not the MIT licence"
grep -q "winpthreads" "$top/NOTICES.txt" || fail "NOTICES.txt names no winpthreads"
grep -q "Version $version" "$top/README.txt" || fail "README.txt names no version $version"
grep -q -- "--brief brief.toml" "$top/README.txt" && grep -q "lecture-hall-example" "$top/README.txt" &&
  grep -q -- "-C FOLDER" "$top/README.txt" || fail "README.txt covers neither -C, the study folder nor the brief"
[ -f "$top/examples/hall/brief.toml" ] || fail "no examples/hall/brief.toml"
[ -f "$top/examples/hall/rec.txt" ] || fail "no examples/hall/rec.txt"

# utf16 TEXT: a grep -P pattern for TEXT in UTF-16LE, as resources hold it.
utf16() {
  local text=$1 pattern="" i c
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    [ "$c" != . ] || c='\.'
    pattern+="$c\\x00"
  done
  printf '%s' "$pattern"
}
for program in "${programs[@]}"; do
  exe=$top/$program.exe
  [ -f "$exe" ] || fail "no $program.exe"
  ! x86_64-w64-mingw32-objdump -h "$exe" | grep -q '\.debug_' || fail "$program.exe carries debugging sections"
  x86_64-w64-mingw32-nm "$exe" 2>&1 | grep -q 'no symbols' || fail "$program.exe is not stripped"
  for text in ProductVersion "$version" OriginalFilename "$program.exe"; do
    LC_ALL=C grep -qaP "$(utf16 "$text")" "$exe" || fail "the version resource of $program.exe holds no $text"
  done
done

echo "run_example.cmd under wine, in a fresh prefix"
export HALL_WINE_PREFIX=$scratch/wine
wine_run=$source/tools/wine-run.sh
"$wine_run" "$top/treatsel.exe" --version >/dev/null  # creates the prefix
drive_c=$(readlink -f "$HALL_WINE_PREFIX/dosdevices/c:")
# The study folder in the user's profile, as the host sees it.
profile=$("$wine_run" cmd /c echo %USERPROFILE% </dev/null | tr -d '\r')
case $profile in
  [Cc]:\\users\\*) ;;
  *) fail "the user's profile is $profile, not under C:\\users" ;;
esac
profile_here=$drive_c/${profile:3}
profile_here=${profile_here//\\//}
study=$profile_here/lecture-hall-example
listing() { (cd "$1" && find . -maxdepth 1 | sort); }
listing "$drive_c" >"$scratch/drive-before"
listing "$top" >"$scratch/top-before"
status=0
(cd "$top" && "$wine_run" cmd /c run_example.cmd /y </dev/null) >"$scratch/cmd.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$scratch/cmd.log"; fail "run_example.cmd /y ended with status $status"; }
grep -q 'lecture-hall-example\\bands' "$scratch/cmd.log" && grep -q 'bands.svg' "$scratch/cmd.log" ||
  { cat "$scratch/cmd.log"; fail "run_example.cmd does not say where the pictures are"; }
grep -q '^treatplan for the design brief:' "$scratch/cmd.log" || fail "run_example.cmd does not show the brief's plan"
[ -d "$study" ] || fail "no study folder $study"
listing "$drive_c" | cmp -s - "$scratch/drive-before" || fail "run_example.cmd wrote in C:\\: $(listing "$drive_c" | comm -13 "$scratch/drive-before" -)"
listing "$top" | cmp -s - "$scratch/top-before" || fail "run_example.cmd wrote where it was started"

echo "the same chain with the Linux programs"
# A folder of the same name: the pictures name the study by it.
linux=$scratch/linux/lecture-hall-example
mkdir -p "$linux"
cp "$source/examples/hall/rec.txt" "$source/examples/hall/brief.toml" "$linux/"
run_example_chain "$host" "$linux" >/dev/null || fail "the chain with the Linux programs"
run_band_example "$host" "$linux" >/dev/null || fail "the brief's run with the Linux programs"
# The consoles of hallmesh and treatsel are the same bytes on every platform;
# the others name paths as their platform shows them.
files=$(cd "$linux" && find . -type f ! -name '*.log' | sort)
[ -n "$files" ] || fail "the Linux chain wrote nothing"
[[ "$files" == *./bands/bands.svg* ]] || fail "the Linux chain wrote no bands/bands.svg"
for file in $files hallmesh.log treatsel.log; do
  cmp "$linux/$file" "$study/$file" || fail "${file#./} of the study is not what Linux writes"
done
for log in imagesource.log treatplan.log hallview.log bands/treatplan.log bands/hallview.log; do
  [ -s "$study/$log" ] || fail "no $log in the study folder"
done

echo "a second run, answered n, replaces nothing"
touch -d '2000-01-01' "$study/model.fre"
(cd "$top" && printf 'n\r\n\r\n' | "$wine_run" cmd /c run_example.cmd) >"$scratch/cmd-again.log" 2>&1 || true
grep -q 'will be replaced' "$scratch/cmd-again.log" || { cat "$scratch/cmd-again.log"; fail "it did not ask"; }
grep -q 'lecture-hall-example\\model.fre' "$scratch/cmd-again.log" || fail "it did not list model.fre"
[ "$(stat -c %Y "$study/model.fre")" = "$(date -d '2000-01-01' +%s)" ] || fail "it replaced model.fre"
grep -q 'Nothing was changed' "$scratch/cmd-again.log" || fail "it did not say that nothing changed"

echo "a study folder given by name, where a file of the example cannot go, is explained"
other="$profile_here/another study"
mkdir -p "$other/rec.txt"
status=0
(cd "$top" && "$wine_run" cmd /c run_example.cmd /y "$profile\\another study" </dev/null) >"$scratch/cmd-refused.log" 2>&1 ||
  status=$?
[ "$status" -ne 0 ] || fail "run_example.cmd ended with status 0 although rec.txt could not be written"
grep -q 'another study' "$scratch/cmd-refused.log" && grep -q 'README.txt' "$scratch/cmd-refused.log" ||
  { cat "$scratch/cmd-refused.log"; fail "it did not say what to do"; }
! grep -qi 'administrator' "$scratch/cmd-refused.log" || fail "it asks for administrator rights"
echo "the ZIP unpacks, runs its example to the end in the user's profile and writes what Linux writes"
