#!/usr/bin/env bash
# Builds everything and runs the whole test suite, optimised (with g++ and
# with clang++) and under the address and undefined-behaviour sanitizers, then
# a short run of every fuzz target and the bundled example, the Windows build
# under wine and the 64-bit ARM build under qemu-user. Installs what is
# missing first.
set -euo pipefail
cd "$(dirname "$0")"
# fuzz/run.sh installs the clang and runtime that the fuzz preset names.
tools/install-deps.sh clang libxml2-utils librsvg2-bin g++-mingw-w64-x86-64-posix wine64 dpkg-dev man-db unzip \
  g++-aarch64-linux-gnu qemu-user chromium poppler-utils
cmake --workflow --preset release
cmake --workflow --preset asan
cmake --workflow --preset clang
cmake --workflow --preset windows
cmake --workflow --preset aarch64
fuzz/run.sh "${FUZZ_SECONDS:-30}"
./run_example.sh
