#!/usr/bin/env bash
# Digest throughput: DigestState::feed ("ours") per algorithm against every
# packaged library measured in the same run: each library's own API over the
# same 256 MiB buffer (digest_bench) and `openssl speed -evp` (16 KiB
# blocks). Prints GB/s (1e9 bytes/s of CPU time), best of N repetitions and
# median, the ratio ours / fastest for each (target >= 0.97), the library our
# state chose on this CPU, and how often each library won the race on a
# 16 MiB first piece (as the file worker's first read gives it). Then, less
# swayed by load from elsewhere, PAIRED rounds (default 7) of ours and every
# library back to back over the buffer: ours' speed / each library's, the
# median over the rounds of CPU time.
# On a loaded machine the spread between repetitions is several per cent:
# "ours" and the library it chose run the same code, so their gap shows the
# noise.
#
# Usage: [MIN_TIME=s] [RACES=n] [PAIRED=n] bench/digest/compare.sh [build-dir] [repetitions]
#   build-dir defaults to build/digest-bench (configured as Release if absent);
#   MIN_TIME (default 0.1 s) is each repetition's least running time: longer
#   ones average over more passes of the buffer on a busy machine.
# Hiding CPU features, to see the choice follow them:
#   OPENSSL_ia32cap=':~0x20000000' GCRYPT_DENY=intel-shaext bench/digest/compare.sh
#   (OpenSSL without SHA-NI; libgcrypt without SHA-NI; GCRYPT_DENY takes
#   libgcrypt's feature names, comma-separated, e.g. intel-avx2,intel-shaext)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$root/build/digest-bench}
repetitions=${2:-7}
races=${RACES:-30}
min_time=${MIN_TIME:-0.1}
paired=${PAIRED:-7}
deny=()
[[ -n ${GCRYPT_DENY:-} ]] && deny=("--gcrypt-deny=$GCRYPT_DENY")

if [[ ! -f $build/build.ninja ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHASHGEN_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target digest_bench -j2 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench=$build/bench/digest/digest_bench

echo "digest_bench: $repetitions repetitions, random interleaving..." >&2
"$bench" "${deny[@]}" \
    --benchmark_repetitions="$repetitions" \
    --benchmark_enable_random_interleaving=true \
    --benchmark_min_time="$min_time" \
    --benchmark_out="$work/bench.json" --benchmark_out_format=json >/dev/null

echo "digest_bench: $races races per algorithm..." >&2
"$bench" "${deny[@]}" --races="$races" >"$work/races.tsv"

echo "digest_bench: $paired paired rounds per algorithm..." >&2
"$bench" "${deny[@]}" --paired="$paired" >"$work/paired.tsv"

echo "openssl speed -evp ... -bytes 16384 -seconds 3..." >&2
for pair in sha256:SHA-256 md5:MD5 sha1:SHA-1 sha512:SHA-512 sha224:SHA-224 sha384:SHA-384 \
    blake2b512:BLAKE2 sha3-256:SHA3-256 sha3-512:SHA3-512; do
    # -mr prints "+F:<n>:<alg>:<bytes per second>".
    openssl speed -mr -evp "${pair%%:*}" -bytes 16384 -seconds 3 2>/dev/null |
        awk -F: -v name="${pair#*:}" '/^\+F:/ { print name "\t" $NF }' >>"$work/openssl-speed.tsv"
done

echo "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs), load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "OPENSSL_ia32cap=${OPENSSL_ia32cap:-(unset)} GCRYPT_DENY=${GCRYPT_DENY:-(unset)}"
python3 - "$work/bench.json" "$work/openssl-speed.tsv" "$work/races.tsv" "$work/paired.tsv" <<'PY'
import json, statistics, sys
from collections import defaultdict

order = ["SHA-256", "MD5", "SHA-1", "SHA-512", "CRC32", "SHA-224", "SHA-384", "BLAKE2",
         "SHA3-256", "SHA3-512"]
runs = defaultdict(list)  # (library, algorithm) -> bytes/s per repetition
chosen = defaultdict(set)  # algorithm -> labels of our runs
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "iteration":
        library, algorithm = b["run_name"].split("/", 1)
        runs[(library, algorithm)].append(b["bytes_per_second"])
        if library == "ours":
            chosen[algorithm].add(b.get("label", ""))
best = {k: max(v) for k, v in runs.items()}
median = {k: statistics.median(v) for k, v in runs.items()}
for line in open(sys.argv[2]):
    algorithm, rate = line.split("\t")
    best[("openssl speed", algorithm)] = median[("openssl speed", algorithm)] = float(rate)
races = dict(line.rstrip("\n").split("\t") for line in open(sys.argv[3]))
paired = {}
for line in open(sys.argv[4]):
    algorithm, *cells = line.split()
    paired[algorithm] = {lib: float(r) for lib, r in (c.split("=") for c in cells)}

def gb(rate):
    return f"{rate / 1e9:6.3f}"

print(f"{'algorithm':<9} {'ours GB/s':>10}  {'fastest library figure':<26} {'ratio':>6}"
      f"   {'median: ours':>12}  {'fastest':<26} {'ratio':>6}   ours ran on")
for algorithm in order:
    cells = []
    for figures in (best, median):
        ours = figures[("ours", algorithm)]
        peers = {lib: r for (lib, alg), r in figures.items() if alg == algorithm and lib != "ours"}
        lib = max(peers, key=peers.get)
        ratio = ours / peers[lib]
        cells.append((ours, f"{gb(peers[lib])} {lib}", f"{ratio:6.3f}" + ("*" if ratio < 0.97 else " ")))
    (o1, f1, r1), (o2, f2, r2) = cells
    print(f"{algorithm:<9} {gb(o1):>10}  {f1:<26} {r1}  {gb(o2):>12}  {f2:<26} {r2}   "
          + " | ".join(sorted(chosen[algorithm])))
print("* below 0.97")

print()
print("Races on a 16 MiB first piece (wins per library):")
for algorithm in order:
    print(f"  {algorithm:<9} {races.get(algorithm, '?')}")

print()
print("Paired rounds: ours' speed / each library's (median); the lowest is against the fastest:")
for algorithm in order:
    cells = paired.get(algorithm, {})
    lowest = min(cells.values()) if cells else float("nan")
    print(f"  {algorithm:<9} {lowest:6.3f}{'*' if lowest < 0.97 else ' '}  " + ", ".join(
        f"{lib} {ratio:.3f}" for lib, ratio in sorted(cells.items(), key=lambda c: c[1])))

print()
print("All figures, best-of-N GB/s (median):")
for algorithm in order:
    figures = sorted(((rate, lib) for (lib, alg), rate in best.items() if alg == algorithm),
                     reverse=True)
    print(f"  {algorithm:<9} " + ", ".join(
        f"{lib} {gb(rate).strip()} ({gb(median[(lib, algorithm)]).strip()})"
        for rate, lib in figures))
PY
