#!/usr/bin/env bash
# Times the file worker (engine_hash, 16 MB buffer as in the application)
# against command-line peers on one file of random bytes (512 MiB unless
# SIZE_MB says otherwise), hot cache and cold cache, and prints the speed
# ratio peer time / our time per algorithm (above 1: we are faster).
#
#   bench/engine/compare.sh [build dir]          from the repository root
#   RUNS=5 SIZE_MB=2048 ALGORITHMS="CRC32 SHA-256" MODES=hot bench/engine/compare.sh
#   CLOCK=cpu ...   times user + system CPU time instead of wall time: on a
#                   machine busy with other work, waiting for a core then
#                   does not count (hot cache only: the disk's time is wall time)
#
# Runs are interleaved (ours, peer 1, peer 2, ours, ...) so that load from
# elsewhere hits every command alike; each command's best run counts. Cold
# runs evict the file's cached pages (posix_fadvise DONTNEED) before each run.
set -euo pipefail

build=${1:-build/engine}
runs=${RUNS:-3}
buffer_mb=${BUFFER_MB:-16}
size_mb=${SIZE_MB:-512}
modes=${MODES:-"hot cold"}
clock=${CLOCK:-wall}
algorithms=${ALGORITHMS:-"SHA-256 MD5 SHA-1 SHA-512 CRC32 SHA-224 SHA-384 BLAKE2 SHA3-256 SHA3-512"}
ours=$build/bench/engine/engine_hash
[[ -x $ours ]] || { echo "build engine_hash first: cmake --build $build --target engine_hash" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/var/tmp}/engine-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
file=$work/data.bin
head -c $((size_mb * 1048576)) /dev/urandom >"$file"
sync "$file"

# Peers per algorithm, one command per line; the file name is appended.
peers() {
    case $1 in
        SHA-256) printf '%s\n' "openssl dgst -sha256" "rhash --openssl=sha-256 --sha256" "sha256sum" ;;
        MD5) printf '%s\n' "openssl dgst -md5" "rhash --md5" "md5sum" ;;
        SHA-1) printf '%s\n' "openssl dgst -sha1" "rhash --sha1" ;;
        SHA-512) printf '%s\n' "openssl dgst -sha512" "rhash --sha512" "rhash --openssl=sha-512 --sha512" ;;
        CRC32) printf '%s\n' "7z h -scrcCRC32" "rhash --crc32" ;;
        SHA-224) printf '%s\n' "openssl dgst -sha224" "rhash --openssl=sha-224 --sha224" ;;
        SHA-384) printf '%s\n' "openssl dgst -sha384" "rhash --sha384" "rhash --openssl=sha-384 --sha384" ;;
        BLAKE2) printf '%s\n' "openssl dgst -blake2b512" "b2sum" "rhash --blake2b" ;;
        SHA3-256) printf '%s\n' "openssl dgst -sha3-256" "rhash --sha3-256" ;;
        SHA3-512) printf '%s\n' "openssl dgst -sha3-512" "rhash --sha3-512" ;;
    esac
}

seconds_of() {  # runs the command once, prints its wall (or CPU) time in seconds
    if [[ $clock == cpu ]]; then
        local TIMEFORMAT='%3U %3S'
        { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ printf "%.3f", $1 + $2 }'
        return
    fi
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e9 }'
}

echo "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs), ${size_mb} MiB file, ${buffer_mb} MB buffer, $clock time, load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-9s %-5s %-34s %8s %8s %8s\n' algorithm cache peer "ours s" "peer s" "ratio"
for mode in $modes; do
    for algorithm in $algorithms; do
        mapfile -t commands < <(printf '%s\n' "$ours $algorithm $buffer_mb"; peers "$algorithm")
        declare -A best=()
        [[ $mode == hot ]] && cat "$file" >/dev/null
        for ((run = 0; run < runs; run++)); do
            for command in "${commands[@]}"; do
                [[ $mode == cold ]] && "$ours" --drop-cache "$file"
                # shellcheck disable=SC2086
                t=$(seconds_of $command "$file")
                if [[ -z ${best[$command]:-} ]] || awk -v a="$t" -v b="${best[$command]}" 'BEGIN { exit !(a < b) }'; then
                    best[$command]=$t
                fi
            done
        done
        mine=${best[${commands[0]}]}
        for command in "${commands[@]:1}"; do
            ratio=$(awk -v p="${best[$command]}" -v o="$mine" 'BEGIN { printf "%.2f", p / o }')
            printf '%-9s %-5s %-34s %8s %8s %8s\n' "$algorithm" "$mode" "$command" "$mine" \
                "${best[$command]}" "$ratio"
        done
        unset best
    done
done
