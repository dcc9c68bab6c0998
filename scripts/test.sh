#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: the plain build, the
# fuzz targets, then the address/undefined-behaviour and thread sanitizer
# builds.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
export LC_ALL=C

bash scripts/build.sh release
ctest --test-dir build/release --output-on-failure -j2

# Every fuzz target: its kept inputs, then 20 s of fuzzing each.
bash scripts/fuzz.sh 20

bash scripts/build.sh asan sanitize_tests
ctest --test-dir build/asan --output-on-failure -j2 -L sanitize

bash scripts/build.sh tsan threads_tests
ctest --test-dir build/tsan --output-on-failure -j2 -L threads
