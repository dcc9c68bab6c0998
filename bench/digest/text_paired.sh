#!/usr/bin/env bash
# Hashing short texts (digest_text, as the Text Hash screen does) at this
# tree against an earlier commit: builds text_bench.cpp against both, runs
# them in turns and prints the median time per call of each and their ratio.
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
echo "building $earlier and this tree..." >&2
build_at "$work/earlier" "$work/earlier-build"
build_at "$root" "$work/this-build"

for ((round = 0; round < rounds; round++)); do
    for side in earlier this; do
        "$work/$side-build/bench/digest/digest_text_bench" --benchmark_min_time=0.05 \
            --benchmark_format=json >"$work/$side-$round.json"
    done
done

echo "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs), load average $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$work" "$rounds" <<'PY'
import json, statistics, sys
from collections import defaultdict
work, rounds = sys.argv[1], int(sys.argv[2])
times = defaultdict(lambda: defaultdict(list))
order = []
for side in ("earlier", "this"):
    for r in range(rounds):
        for b in json.load(open(f"{work}/{side}-{r}.json"))["benchmarks"]:
            times[b["name"]][side].append(b["cpu_time"])
            if b["name"] not in order:
                order.append(b["name"])
print(f"{'benchmark':<18} {'earlier ns':>11} {'this ns':>9} {'this/earlier':>13}")
ratios = []
for name in order:
    e, t = statistics.median(times[name]["earlier"]), statistics.median(times[name]["this"])
    ratios.append(t / e)
    print(f"{name:<18} {e:11.0f} {t:9.0f} {t / e:13.3f}")
print(f"geometric mean of the ratios: {statistics.geometric_mean(ratios):.3f}")
PY
