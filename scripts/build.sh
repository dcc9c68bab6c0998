#!/usr/bin/env bash
# Configures and builds one variant: scripts/build.sh [release|asan|tsan] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."

variant=${1:-release}
shift || true
case "$variant" in
    release) flags=() ;;
    asan) flags=(-DHASHGEN_ASAN=ON -DHASHGEN_BUILD_BENCHMARKS=OFF) ;;
    tsan) flags=(-DHASHGEN_TSAN=ON -DHASHGEN_BUILD_BENCHMARKS=OFF) ;;
    *) echo "unknown variant: $variant" >&2; exit 2 ;;
esac
cmake -S . -B "build/$variant" -G Ninja "${flags[@]}" >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "build/$variant" -j"$(nproc)" "${targets[@]}"
