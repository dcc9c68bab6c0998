#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan + UBSan) and runs each: every
# input ever kept (fuzz/regressions/NAME, fuzz/corpus/NAME) once, then fuzzing
# for a fixed time. scripts/fuzz.sh [seconds per target, default 20] [NAME...]
# New inputs go to a temporary folder; the repository's corpus is not written.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
shift || true
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DHASHGEN_FUZZ=ON \
    -DHASHGEN_BUILD_TESTS=OFF -DHASHGEN_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build/fuzz -j"$(nproc)" --target fuzz_targets

names=("$@")
if ((${#names[@]} == 0)); then
    for dir in fuzz/corpus/*/; do names+=("$(basename "$dir")"); done
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
passed=0
for name in "${names[@]}"; do
    binary=build/fuzz/fuzz/${name}_fuzz
    kept=()
    for f in fuzz/regressions/"$name"/* fuzz/corpus/"$name"/*; do
        [[ -f $f ]] && kept+=("$f")
    done
    mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
    log=$work/$name/log
    echo "== $name: ${#kept[@]} kept inputs, then ${seconds} s of fuzzing"
    if "$binary" "${kept[@]}" >"$log" 2>&1 &&
        "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
            -artifact_prefix="$work/$name/artifacts/" "$work/$name/corpus" "fuzz/corpus/$name" \
            >>"$log" 2>&1; then
        grep -E '^stat::number_of_executed_units' "$log" | sed "s/^/   /" || true
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        tail -n 40 "$log"
        for artifact in "$work/$name/artifacts"/*; do
            [[ -f $artifact ]] || continue
            mkdir -p build/fuzz/found
            cp "$artifact" build/fuzz/found/
            echo "FAILED: $name on build/fuzz/found/$(basename "$artifact"): fix it and keep the input in fuzz/regressions/$name/"
        done
    fi
done
echo "fuzz: $passed passed, $failed failed"
((failed == 0))
