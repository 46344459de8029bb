#!/usr/bin/env bash
# The Windows ZIP as a designer meets it: made by CPack from the build tree,
# unpacked, checked for what a Windows user opens (README.txt, the licence
# and the notices, in CR LF) and for stripped programs with a version
# resource, then run_example.cmd run to its end under wine in a fresh prefix
# of its own: every file of the example on drive C: must be the bytes the
# Linux programs write for the same chain. A second run, answered "n",
# must replace nothing.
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
status=0
(cd "$top" && "$wine_run" cmd /c run_example.cmd /y </dev/null) >"$scratch/cmd.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$scratch/cmd.log"; fail "run_example.cmd /y ended with status $status"; }
grep -q 'C:\\hall.svg' "$scratch/cmd.log" || { cat "$scratch/cmd.log"; fail "run_example.cmd does not say where the pictures are"; }

echo "the same chain with the Linux programs"
# In a folder named "drive C": the Windows chain's study is drive C: itself, and
# hallview names the study by its folder's last name.
linux_drive="$scratch/linux/drive C"
mkdir -p "$linux_drive"
cp "$source/examples/hall/rec.txt" "$linux_drive/"
run_example_chain "$host" "$linux_drive" >/dev/null || fail "the chain with the Linux programs"
# The consoles of hallmesh and treatsel are the same bytes on every platform;
# the others name paths as their platform shows them.
files=$(cd "$linux_drive" && find . -type f ! -name '*.log' | sort)
[ -n "$files" ] || fail "the Linux chain wrote nothing"
for file in $files hallmesh.log treatsel.log; do
  cmp "$linux_drive/$file" "$drive_c/$file" || fail "C:\\${file#./} is not what Linux writes"
done
for log in imagesource.log treatplan.log hallview.log; do
  [ -s "$drive_c/$log" ] || fail "no C:\\$log"
done

echo "a second run, answered n, replaces nothing"
touch -d '2000-01-01' "$drive_c/model.fre"
(cd "$top" && printf 'n\r\n\r\n' | "$wine_run" cmd /c run_example.cmd) >"$scratch/cmd-again.log" 2>&1 || true
grep -q 'will be replaced' "$scratch/cmd-again.log" || { cat "$scratch/cmd-again.log"; fail "it did not ask"; }
grep -q 'C:\\model.fre' "$scratch/cmd-again.log" || fail "it did not list C:\\model.fre"
[ "$(stat -c %Y "$drive_c/model.fre")" = "$(date -d '2000-01-01' +%s)" ] || fail "it replaced C:\\model.fre"
grep -q 'Nothing was changed' "$scratch/cmd-again.log" || fail "it did not say that nothing changed"

echo "a file in C:\\ that a program cannot open is explained"
rm -f "$drive_c/rec.txt"
mkdir "$drive_c/rec.txt"
status=0
(cd "$top" && "$wine_run" cmd /c run_example.cmd /y </dev/null) >"$scratch/cmd-refused.log" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "run_example.cmd ended with status 0 although C:\\rec.txt could not be written"
grep -q 'Run as administrator' "$scratch/cmd-refused.log" && grep -q 'README.txt' "$scratch/cmd-refused.log" ||
  { cat "$scratch/cmd-refused.log"; fail "it did not say what to do"; }
echo "the ZIP unpacks, runs its example to the end and writes what Linux writes"
