#!/usr/bin/env bash
# Builds the benchmarks of the data paths in Release and prints one table:
# each path, our figure, its baseline measured in the same run, and the ratio.
#   ./scripts/bench.sh            (PAVIK_BUILD_DIR picks another build folder,
#                                  PAVIK_BENCH_RUNS the number of runs, 5)
# The packet and document paths run with TZ unset and with TZ=Europe/Moscow:
# local-time conversion must not depend on how the zone is set.
# Each path runs several times, ours and its baseline next to each other in
# every run; the table gives the medians of the CPU times and of the per-run
# ratios. The machines are noisy: compare ratios, not times.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PAVIK_BUILD_DIR:-$root/build}
runs=${PAVIK_BENCH_RUNS:-5}
for target in bench_zenkot_packet bench_document_load bench_mqtt_throughput; do
    PAVIK_BUILD_DIR=$build PAVIK_BUILD_TYPE=Release PAVIK_BUILD_TARGET=$target \
        "$root/scripts/build.sh" -DPAVIK_BENCH=ON >/dev/null
done
export QT_QPA_PLATFORM=offscreen

rows=$(mktemp)
samples=$(mktemp)
trap 'rm -f "$rows" "$samples"' EXIT

# "label|ours ms|baseline ms" per run, then one table row with the medians.
median_row() { # label unit
    awk -F'|' -v label="$1" -v unit="$2" '
        function median(list, n,    i, j, t) {
            for (i = 2; i <= n; ++i) for (j = i; j > 1 && list[j - 1] > list[j]; --j) { t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
            return n % 2 ? list[(n + 1) / 2] : (list[n / 2] + list[n / 2 + 1]) / 2
        }
        $2 > 0 && $3 > 0 { ++n; ours[n] = $2; base[n] = $3; ratio[n] = $2 / $3 }
        END {
            if (!n) { printf "%s|failed|||\n", label; exit }
            printf "%s|%.2f %s|%.2f %s|%.2f\n", label, median(ours, n), unit, median(base, n), unit, median(ratio, n)
        }' "$samples" >>"$rows"
    : >"$samples"
}

# Google Benchmark CSV: name,iterations,real_time,cpu_time,time_unit,...;
# "<path>/ours" is compared with "<path>/baseline".
gbench() { # label binary [environment...]
    local label=$1 binary=$2
    shift 2
    for ((run = 0; run < runs; ++run)); do
        env "$@" "$binary" --benchmark_format=csv --benchmark_min_time=0.5 2>/dev/null |
            awk -F, '$1 ~ /\/ours"?$/ { ours = $4 } $1 ~ /\/baseline"?$/ { base = $4 } END { printf "run|%s|%s\n", ours, base }' \
                >>"$samples"
    done
    median_row "$label" ms
}

gbench "read + pack 10,000-item packet (TZ unset)" "$build/bench/zenkot/bench_zenkot_packet" -u TZ
gbench "read + pack 10,000-item packet (TZ=Europe/Moscow)" "$build/bench/zenkot/bench_zenkot_packet" TZ=Europe/Moscow
gbench "read project into document + index (TZ unset)" "$build/bench/bam/bench_document_load" -u TZ
gbench "read project into document + index (TZ=Europe/Moscow)" "$build/bench/bam/bench_document_load" TZ=Europe/Moscow

# MQTT: "result <subscriber> <received> <lost> <cpu us per message>" per subscriber.
lost=""
for ((run = 0; run < (runs + 1) / 2; ++run)); do
    out=$("$build/bench/mqtt/bench_mqtt_throughput" 2>/dev/null || true)
    echo "$out" | awk '$1 == "result" { cpu[$2] = $5 } END { printf "run|%s|%s\n", cpu["QMqttSocket"], cpu["libmosquitto"] }' >>"$samples"
    lost+=$(echo "$out" | awk '$1 == "result" { printf " %s %s", $2, $4 }')";"
done
median_row "MQTT receive, 200,000 x 64 B at QoS 0, CPU per message" us

{
    echo "path|ours|baseline|ratio"
    cat "$rows"
} | awk -F'|' '
    { for (i = 1; i <= NF; ++i) { cell[NR, i] = $i; if (length($i) > width[i]) width[i] = length($i) } }
    END {
        for (r = 1; r <= NR; ++r) {
            printf "%-*s  %*s  %*s  %*s\n", width[1], cell[r, 1], width[2], cell[r, 2], width[3], cell[r, 3], width[4], cell[r, 4]
            if (r == 1) {
                line = ""
                for (i = 1; i <= 4; ++i) { dash = sprintf("%*s", width[i], ""); gsub(/ /, "-", dash); line = line (i > 1 ? "  " : "") dash }
                print line
            }
        }
    }'
echo
echo "Medians of $runs runs (MQTT: $(((runs + 1) / 2))). Baselines: a plain QJsonDocument parse + compact"
echo "write of the same packet text; a plain QJsonDocument parse of the same project"
echo "sections; a libmosquitto subscriber (callback loop) on the same MQTT stream."
echo "MQTT messages lost per run (subscriber lost):${lost}"
