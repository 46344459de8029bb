#!/usr/bin/env bash
# Builds everything and runs the whole test suite, optimised and under the
# address and undefined-behaviour sanitizers. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake --workflow --preset release
cmake --workflow --preset asan
./run_example.sh
