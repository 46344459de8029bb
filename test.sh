#!/usr/bin/env bash
# Builds everything and runs the whole test suite, optimised (with g++ and
# with clang++), under the address and undefined-behaviour sanitizers, and
# cross-built for 64-bit ARM under qemu-user, then a short run of every fuzz
# target and the bundled example. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")"
# fuzz/run.sh installs the clang and runtime that the fuzz preset names.
# The aarch64 workflow needs the cross compiler and qemu-user.
tools/install-deps.sh clang libxml2-utils librsvg2-bin g++-aarch64-linux-gnu qemu-user
cmake --workflow --preset release
cmake --workflow --preset asan
cmake --workflow --preset clang
cmake --workflow --preset aarch64
fuzz/run.sh "${FUZZ_SECONDS:-30}"
./run_example.sh
