#!/usr/bin/env bash
# Hashing short texts (digest_text, as the Text Hash screen does) at this
# tree against an earlier commit: builds text_bench.cpp against both, runs
# them in turns and prints the median CPU time per call of each and the
# median ratio of the round pairs.
#
# Usage: bench/digest/text_paired.sh <earlier commit> [rounds]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
earlier=$1
rounds=${2:-5}
work=$(mktemp -d "${TMPDIR:-/tmp}/text-paired.XXXXXX")
trap 'rm -rf "$work"' EXIT

build_at() {  # source dir, build dir
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHASHGEN_BUILD_TESTS=OFF >/dev/null
    cmake --build "$2" --target digest_text_bench -j2 >/dev/null
}

mkdir "$work/earlier"
git -C "$root" archive "$earlier" | tar -x -C "$work/earlier"
# The same benchmark source on both sides.
cp "$root/bench/digest/text_bench.cpp" "$work/earlier/bench/digest/"
if ! grep -q digest_text_bench "$work/earlier/bench/digest/CMakeLists.txt"; then
    sed -n '/^# digest_text over short texts/,$p' "$root/bench/digest/CMakeLists.txt" \
        >>"$work/earlier/bench/digest/CMakeLists.txt"
fi
# Before the digest library had a folder (and a library) of its own.
if [[ ! -d "$work/earlier/src/hashing/digest" ]]; then
    sed -i 's|"hashing/digest/|"hashing/|' "$work/earlier/bench/digest/text_bench.cpp"
    sed -i 's|hashgen_digest|hashgen_core|' "$work/earlier/bench/digest/CMakeLists.txt"
fi
echo "building $earlier and this tree..." >&2
build_at "$work/earlier" "$work/earlier-build"
build_at "$root" "$work/this-build"

# One benchmark at a time, the two builds back to back (the order turning
# every round), so that load from elsewhere weighs on both alike.
names=$("$work/this-build/bench/digest/digest_text_bench" --benchmark_list_tests)
for ((round = 0; round < rounds; round++)); do
    sides=(earlier this)
    ((round % 2)) && sides=(this earlier)
    for name in $names; do
        for side in "${sides[@]}"; do
            "$work/$side-build/bench/digest/digest_text_bench" --benchmark_min_time=0.05 \
                --benchmark_filter="^$name\$" --benchmark_format=json \
                >"$work/$side-$round-${name//\//_}.json"
        done
    done
done

echo "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs), load average $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$work" "$rounds" $names <<'PY'
import json, statistics, sys
work, rounds, names = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
def cpu_ns(side, r, name):
    return json.load(open(f"{work}/{side}-{r}-{name.replace('/', '_')}.json"))["benchmarks"][0]["cpu_time"]
print(f"{'benchmark':<18} {'earlier ns':>11} {'this ns':>9} {'this/earlier':>13}")
ratios = []
for name in names:
    earlier = [cpu_ns("earlier", r, name) for r in range(rounds)]
    this = [cpu_ns("this", r, name) for r in range(rounds)]
    ratio = statistics.median(t / e for t, e in zip(this, earlier))
    ratios.append(ratio)
    print(f"{name:<18} {statistics.median(earlier):11.0f} {statistics.median(this):9.0f} {ratio:13.3f}")
print(f"geometric mean of the ratios (median per round pair): {statistics.geometric_mean(ratios):.3f}")
PY
