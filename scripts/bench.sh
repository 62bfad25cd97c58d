#!/usr/bin/env bash
# Builds the benchmarks of the data paths in Release and prints one table:
# each path, our figure, its baseline measured in the same run, and the ratio.
#   ./scripts/bench.sh            (PAVIK_BUILD_DIR picks another build folder,
#                                  PAVIK_BENCH_RUNS the number of runs, 5;
#                                  PAVIK_SCALING_SECONDS the time limit of the
#                                  scaling benchmark, 1800; PAVIK_SCALING_PLOT
#                                  where its plot goes, bench/scaling.png)
# The packet and document paths run with TZ unset and with TZ=Europe/Moscow:
# local-time conversion must not depend on how the zone is set.
# Each path runs several times, ours and its baseline next to each other in
# every run; the table gives the medians of the CPU times and of the per-run
# ratios. The machines are noisy: compare ratios, not times. Where a tool
# measures ours and its baseline in alternation, pair by pair, each pair is
# a sample; the notes give each row's spread of ratios.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PAVIK_BUILD_DIR:-$root/build}
runs=${PAVIK_BENCH_RUNS:-5}
half=$(((runs + 1) / 2))
for target in bench_zenkot_packet bench_document_load bench_mqtt_throughput bench_livemodel bench_chartwriter bench_journalproxy bench_scene \
    bench_scene_frame bench_chartview bench_generics bench_siren bench_siren_cpu bench_click bench_synchronizer_routing bench_ews_answer bench_hostile_answers bench_firstframe bench_console bench_scaling pavik; do
    PAVIK_BUILD_DIR=$build PAVIK_BUILD_TYPE=Release PAVIK_BUILD_TARGET=$target \
        "$root/scripts/build.sh" -DPAVIK_BENCH=ON >/dev/null
done
export QT_QPA_PLATFORM=offscreen
bench=$build/bench

rows=$(mktemp)
samples=$(mktemp)
notes=$(mktemp)
trap 'rm -f "$rows" "$samples" "$notes"' EXIT

# Samples are "run|ours|baseline[|ratio]" lines, one per run (the ratio is
# ours / baseline unless given); each path becomes one table row with the
# medians and whether the median ratio meets the target ("<= 1.20", ">= 20").
median_row() { # label unit target
    awk -F'|' -v label="$1" -v unit="$2" -v target="$3" -v notes="$notes" '
        function median(list, n,    i, j, t) {
            for (i = 2; i <= n; ++i) for (j = i; j > 1 && list[j - 1] > list[j]; --j) { t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
            return n % 2 ? list[(n + 1) / 2] : (list[n / 2] + list[n / 2 + 1]) / 2
        }
        $2 > 0 && $3 > 0 { ++n; ours[n] = $2; base[n] = $3; ratio[n] = NF >= 4 && $4 > 0 ? $4 : $2 / $3 }
        END {
            if (!n) { printf "%s|failed|||%s|not met\n", label, target; exit }
            r = median(ratio, n) # sorts the ratios
            if (n > 1)
                printf "spread of %s: %d samples, ratios %.2f to %.2f, middle half %.2f to %.2f\n", label, n, ratio[1], ratio[n],
                    ratio[int((n + 3) / 4)], ratio[n + 1 - int((n + 3) / 4)] >>notes
            split(target, t, " ")
            met = t[1] == "<=" ? r <= t[2] : r >= t[2]
            printf "%s|%.2f %s|%.2f %s|%.2f|%s|%s\n", label, median(ours, n), unit, median(base, n), unit, r, target, met ? "met" : "not met"
        }' "$samples" >>"$rows"
    : >"$samples"
}

# Google Benchmark CSV: name,iterations,real_time,cpu_time,time_unit,...;
# "<path>/ours" is compared with "<path>/baseline".
gbench() { # label target binary [environment...]
    local label=$1 target=$2 binary=$3
    shift 3
    for ((run = 0; run < runs; ++run)); do
        env "$@" "$binary" --benchmark_format=csv --benchmark_min_time=0.5 2>/dev/null |
            awk -F, '$1 ~ /\/ours"?$/ { ours = $4 } $1 ~ /\/baseline"?$/ { base = $4 } END { printf "run|%s|%s\n", ours, base }' \
                >>"$samples"
    done
    median_row "$label" ms "$target"
}

# A tool that measures ours and its baseline in alternation and prints
# "pair <path> <ours ms> <baseline ms> <ratio>" for each pair: every pair of
# $runs processes is a sample.
paired() { # label target binary [environment...]
    local label=$1 target=$2 binary=$3
    shift 3
    for ((run = 0; run < runs; ++run)); do
        env "$@" "$binary" --pairs 7 2>/dev/null | awk '$1 == "pair" { printf "run|%s|%s|%s\n", $3, $4, $5 }' >>"$samples"
    done
    median_row "$label" ms "$target"
}

# A benchmark with a report of its own: each run's output through an awk
# program that prints the sample line.
reported() { # label unit target times awk-program command...
    local label=$1 unit=$2 target=$3 times=$4 program=$5
    shift 5
    for ((run = 0; run < times; ++run)); do
        "$@" 2>/dev/null | awk "$program" >>"$samples" || true
    done
    median_row "$label" "$unit" "$target"
}

paired "read + pack 10,000-item packet (TZ unset)" "<= 1.10" "$bench/zenkot/bench_zenkot_packet" -u TZ
paired "read + pack 10,000-item packet (TZ=Europe/Moscow)" "<= 1.10" "$bench/zenkot/bench_zenkot_packet" TZ=Europe/Moscow
paired "read project into document + index (TZ unset)" "<= 1.20" "$bench/bam/bench_document_load" -u TZ
paired "read project into document + index (TZ=Europe/Moscow)" "<= 1.20" "$bench/bam/bench_document_load" TZ=Europe/Moscow

# MQTT: "result <subscriber> <received> <lost> <cpu us per message>" per subscriber.
lost=""
for ((run = 0; run < half; ++run)); do
    out=$("$bench/mqtt/bench_mqtt_throughput" 2>/dev/null || true)
    echo "$out" | awk '$1 == "result" { cpu[$2] = $5 } END { printf "run|%s|%s\n", cpu["QMqttSocket"], cpu["libmosquitto"] }' >>"$samples"
    lost+=$(echo "$out" | awk '$1 == "result" { printf " %s %s", $2, $4 }')";"
done
median_row "MQTT receive, 200,000 x 64 B at QoS 0, CPU per message" us "<= 0.85"
echo "MQTT messages lost per run (subscriber lost):${lost}" >>"$notes"

paired "live model build of the 10,000-enginery project" "<= 2.00" "$bench/logic/bench_livemodel"
reported "chart writer: 1,000,000 candle samples + 100,000 live values / raw binary" ms "<= 2.00" "$half" \
    '/^chart writer merge:/ { printf "run|%s|%s\n", $4, $7 }' \
    "$bench/logic/bench_chartwriter"
paired "journal proxy: 100,000 rows, location set + time stamp / plain proxy" "<= 1.00" "$bench/engine/bench_journalproxy"
reported "label occlusion, brute force / triangle tree" ms ">= 20" "$half" \
    '$1 == "BM_OcclusionTree" { tree = $4 } $1 ~ /^BM_OcclusionBruteForce/ { brute = $4 }
     END { if (tree > 0) printf "run|%s|%s|%s\n", tree, brute, brute / tree }' \
    "$bench/engine/bench_scene" --benchmark_color=false
# One display for both scene rows: the build and the frame come from one run.
frame_runs=$(mktemp)
trap 'rm -f "$rows" "$samples" "$notes" "$frame_runs"' EXIT
for ((run = 0; run < half; ++run)); do
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$bench/engine/bench_scene_frame" 2>/dev/null >>"$frame_runs" || true
done
awk '/^scene model build:/ { for (i = 1; i <= NF; ++i) if ($i ~ /^ms[,:;]?$/) { n++; v[n] = $(i - 1) }
                             printf "run|%s|%s\n", v[1], v[2]; n = 0 }' "$frame_runs" >>"$samples"
median_row "scene model build of the 10,000-enginery project" ms "<= 2.00"
awk '/^scene frame/ { for (i = 1; i <= NF; ++i) if ($i ~ /^ms[,:;]?$/) { n++; v[n] = $(i - 1) }
                      printf "run|%s|%s\n", v[1], v[2]; n = 0 }' "$frame_runs" >>"$samples"
median_row "scene frame, one level of the project / empty" ms "<= 4.00"
# The chart view against a Qt Charts line series: one run on one display.
chart_runs=$(mktemp)
trap 'rm -f "$rows" "$samples" "$notes" "$frame_runs" "$chart_runs"' EXIT
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$bench/engine/bench_chartview" 2>/dev/null >>"$chart_runs" || true
awk '/^chart first frame/ { for (i = 1; i <= NF; ++i) if ($i ~ /^ms[,:;]?$/) { n++; v[n] = $(i - 1) }
                            printf "run|%s|%s\n", v[1], v[2]; n = 0 }' "$chart_runs" >>"$samples"
median_row "chart view first frame, 1,000,000 points / Qt Charts" ms "<= 0.50"
awk '/^chart sliding frame/ { for (i = 1; i <= NF; ++i) if ($i ~ /^ms[,:;]?$/) { n++; v[n] = $(i - 1) }
                              printf "run|%s|%s\n", v[1], v[2]; n = 0 }' "$chart_runs" >>"$samples"
median_row "chart view frame while sliding / Qt Charts" ms "<= 0.50"
gbench "updateColors of 1,000 generic markers / dimming lamps" "<= 2.00" "$bench/engine/bench_generics"
echo "generic markers: $("$bench/engine/bench_generics" --benchmark_filter=none 2>/dev/null | grep '^applySurfaces allocations' || echo 'applySurfaces allocations: run failed')" >>"$notes"
# The siren from a start to sound on a private pulseaudio, the worst of ten
# starts after stops over its loop, against the one-second target (one run).
siren_out=$("$bench/engine/bench_siren" 2>/dev/null || true)
echo "$siren_out" | awk '/^siren start to sound:/ { printf "run|%s|1000\n", $(NF - 1) }' >>"$samples"
median_row "alarm siren, start to sound after a stop, worst of 10 (baseline: 1 s)" ms "<= 1.00"
echo "${siren_out:-siren benchmark: run failed}" >>"$notes"
# The sound thread's CPU over 60 s of the looping siren against pacat
# playing 60 s of the same samples on the same private server (one run).
siren_cpu_out=$("$bench/engine/bench_siren_cpu" 60 2>/dev/null || true)
echo "$siren_cpu_out" | awk '/^siren loop cpu:/ { printf "run|%s|%s\n", $6, $9 }' >>"$samples"
median_row "alarm siren loop, sound thread CPU over 60 s / pacat of the same samples" ms "<= 1.50"
echo "${siren_cpu_out:-siren CPU benchmark: run failed}" >>"$notes"
# The touch click from playTouch() to sound, the first of a run and the
# median of 20, against paplay of the same file measured the same way
# ($runs runs, each a fresh program and server).
click_out=$(for ((run = 0; run < runs; ++run)); do "$bench/engine/bench_click" 2>/dev/null || true; done)
echo "$click_out" | awk '/^click to sound:/ { printf "run|%s|%s\n", $5, $12 }' >>"$samples"
median_row "touch click, playTouch to sound, first of a run / paplay's first" ms "<= 1.00"
echo "$click_out" | awk '/^click to sound:/ { printf "run|%s|%s\n", $8, $15 }' >>"$samples"
median_row "touch click, playTouch to sound, median of 20 / paplay's median" ms "<= 1.00"
echo "${click_out:-click benchmark: run failed}" >>"$notes"
reported "route 1,000,000 items to 10,000 readers (baseline: 1 s)" ms "<= 1.00" "$half" \
    'BEGIN { FS = "," } $1 ~ /^"?BM_RouteItems/ && $1 !~ /Parking/ { printf "run|%s|1000\n", $3 }' \
    "$bench/synchronizer/bench_synchronizer_routing" --benchmark_format=csv --benchmark_min_time=0.5
paired "read 10,000-item Exchange answer / plain stream pass" "<= 3.00" "$bench/ews/bench_ews_answer"
# The first-frame tool interleaves its own runs and reports their medians.
unset QT_QPA_PLATFORM
reported "first frame of the embedded demo / bare QML window" ms "<= 2.00" 1 \
    '/bare QML window:/ { bare = $5 } /embedded demo: +median/ { demo = $4 }
     END { printf "run|%s|%s\n", demo, bare }' \
    "$bench/app/bench_firstframe" --runs "$runs"
# Idle CPU in a broker project's room view against a bare QML window (the
# CPU ticks of both over the same 30 s once settled, the median of three
# such windows; under one tick counts as one tick), the room's equipment with its values retained on the broker;
# the same room with every device without a value (blinking) against a QML
# window animating one item without pause; the embedded demo's Office 101 as
# its operator sees it (its temperature widget fed a value every second)
# against a QML window that moves one item once a second; and the heap over
# 500 navigate-and-tap cycles: one run of the console tool.
console_out=$(mktemp)
trap 'rm -f "$rows" "$samples" "$notes" "$frame_runs" "$chart_runs" "$console_out"' EXIT
"$bench/app/bench_console" --cycles 500 2>/dev/null >"$console_out" || true
# The ratio is the tool's own, of the two tick counts: the rounded shares
# would make 2 ticks against 1 read as 2.003.
awk '/^idle cpu:/ { match($0, /project [0-9.]+ %/); room = substr($0, RSTART + 8, RLENGTH - 10)
                    match($0, /window [0-9.]+ %/); bare = substr($0, RSTART + 7, RLENGTH - 9) }
     /^idle ratio:/ { ratio = $3 }
     END { if (room != "") printf "run|%s|%s|%s\n", room, bare, ratio }' "$console_out" >>"$samples"
median_row "idle CPU, room view of a broker project at rest / bare QML window" "% core" "<= 2.00"
awk '/^blink cpu:/ { match($0, /values [0-9.]+ %/); room = substr($0, RSTART + 7, RLENGTH - 9)
                     match($0, /window [0-9.]+ %/); bare = substr($0, RSTART + 7, RLENGTH - 9) }
     /^blink ratio:/ { ratio = $3 }
     END { if (room != "") printf "run|%s|%s|%s\n", room, bare, ratio }' "$console_out" >>"$samples"
median_row "blinking CPU, the same room with every device without a value / animated QML window" "% core" "<= 3.00"
awk '/^home cpu:/ { match($0, /sees it [0-9.]+ %/); room = substr($0, RSTART + 8, RLENGTH - 10)
                    match($0, /window [0-9.]+ %/); bare = substr($0, RSTART + 7, RLENGTH - 9) }
     /^home ratio:/ { ratio = $3 }
     END { if (room != "") printf "run|%s|%s|%s\n", room, bare, ratio }' "$console_out" >>"$samples"
median_row "CPU of the demo's Office 101 at rest as the operator sees it (a value a second) / QML window moving one item a second" "% core" "<= 2.00"
{
    grep -E '^(idle|blink|home|heap growth|cycles [0-9]+:|steps that)' "$console_out" || echo "console benchmark: run failed"
    grep '^top: ' "$console_out" | head -80
} >>"$notes"
export QT_QPA_PLATFORM=offscreen

# Scaling: each stage's cost per enginery at 100,000 engineries against the
# same at 10,000, each pair from one round of the tool (the sizes run in
# turn, round after round, until the median ratios settle), and the
# program's peak resident memory on the 100,000 project against the
# archive's unpacked size (the median of its runs). The tool runs under a
# time limit; a size it did not reach leaves its rows "failed".
scaling_out=$(mktemp)
trap 'rm -f "$rows" "$samples" "$notes" "$frame_runs" "$chart_runs" "$console_out" "$scaling_out"' EXIT
timeout "${PAVIK_SCALING_SECONDS:-1800}" "$bench/app/bench_scaling" --runs "$runs" --max-runs $((3 * runs)) \
    --frame-runs "$half" --max-frame-runs "$runs" 2>/dev/null >"$scaling_out" || true
for stage in archive livemodel scene frame; do
    case $stage in
    archive) label="archive load (unzip + document + index)" ;;
    livemodel) label="live model build" ;;
    scene) label="scene model build" ;;
    frame) label="program start to first frame on the project" ;;
    esac
    awk -v stage="$stage" '$1 == "scaling" && $2 == "pair" && $3 == stage && $4 == "100000/10000" { printf "run|%s|%s|%s\n", $6, $7, $8 }' \
        "$scaling_out" >>"$samples"
    median_row "scaling, $label, per enginery: 100,000 / 10,000" us "<= 1.25"
done
awk '$1 == "scaling" && $2 == 100000 && $3 == "memory" { printf "run|%s|%s\n", $5, $8 }' "$scaling_out" >>"$samples"
median_row "scaling, peak resident memory opening 100,000 / unpacked archive" MB "<= 3.00"
scaling_plot=${PAVIK_SCALING_PLOT:-$root/bench/scaling.png}
scaling_data=$(mktemp)
trap 'rm -f "$rows" "$samples" "$notes" "$frame_runs" "$chart_runs" "$console_out" "$scaling_out" "$scaling_data"' EXIT
awk '$1 == "scaling" && $5 == "ms" { cost[$2, $3] = $6; sizes[$2] = 1 }
     END { for (n in sizes) printf "%s %s %s %s %s\n", n, (n SUBSEP "archive") in cost ? cost[n, "archive"] : "NaN",
               (n SUBSEP "livemodel") in cost ? cost[n, "livemodel"] : "NaN", (n SUBSEP "scene") in cost ? cost[n, "scene"] : "NaN",
               (n SUBSEP "frame") in cost ? cost[n, "frame"] : "NaN" }' "$scaling_out" | sort -n >"$scaling_data"
if command -v gnuplot >/dev/null && [ -s "$scaling_data" ]; then
    gnuplot <<GNUPLOT
set terminal pngcairo size 900,560 noenhanced
set output "$scaling_plot"
set title "Cost per enginery as the site grows"
set xlabel "engineries"
set ylabel "microseconds per enginery (log)"
set logscale xy
set xrange [700:140000]
set xtics ("1,000" 1000, "10,000" 10000, "100,000" 100000)
set key outside right
set grid
set datafile missing "NaN"
plot "$scaling_data" using 1:2 with linespoints title "archive load", \
     "" using 1:3 with linespoints title "live model", \
     "" using 1:4 with linespoints title "scene model", \
     "" using 1:5 with linespoints title "first frame"
GNUPLOT
    echo "Scaling plot: $scaling_plot" >>"$notes"
fi
{
    echo "Scaling, microseconds per enginery (size archive live-model scene first-frame):"
    sed 's/^/  /' "$scaling_data"
    grep -E '^(cores|scaling ([0-9]+ (memory|archive of)|rounds|ratio))' "$scaling_out" | sed 's/^/  /'
} >>"$notes"

{
    echo "path|ours|baseline|ratio|target|status"
    cat "$rows"
} | awk -F'|' '
    { for (i = 1; i <= 6; ++i) { cell[NR, i] = $i; if (length($i) > width[i]) width[i] = length($i) } }
    END {
        for (r = 1; r <= NR; ++r) {
            printf "%-*s  %*s  %*s  %*s  %-*s  %s\n", width[1], cell[r, 1], width[2], cell[r, 2], width[3], cell[r, 3],
                width[4], cell[r, 4], width[5], cell[r, 5], cell[r, 6]
            if (r == 1) {
                line = ""
                for (i = 1; i <= 6; ++i) { dash = sprintf("%*s", width[i], ""); gsub(/ /, "-", dash); line = line (i > 1 ? "  " : "") dash }
                print line
            }
        }
    }'
echo
echo "Medians of $runs runs (MQTT, occlusion, scene, routing: $half; first frame: one run of $runs"
echo "interleaved starts; packet, document, live model, journal proxy and Exchange answer: the pairs of $runs runs, ours and the"
echo "baseline in alternation, 7 pairs a run, CPU time). The ratio is ours / baseline, except occlusion"
echo "(brute force / tree)."
echo "Baselines: a plain QJsonDocument parse + compact write of the same packet text; a plain"
echo "QJsonDocument parse of the same project sections (also for the live model and scene build);"
echo "a libmosquitto subscriber (callback loop) on the same MQTT stream; testing every triangle;"
echo "the scene window showing an empty project; one second per million routed items; one second"
echo "from a start of the siren to its sound (one run, ten starts after stops over its loop); pacat"
echo "playing a minute of the siren's samples on the same server (its whole process), against the"
echo "sound thread's CPU over a minute of the looping siren (one run); paplay"
echo "of the click's own file, from its start to sound on the same monitor (first and median of 20 in each run); a bare"
echo "QML window started as the program is (first frame; idle CPU: both at once, their CPU ticks over the same 30 s"
echo "once settled, the median of three windows of one run, a figure under one tick counted as one; blinking CPU: the same against such a window"
echo "turning one item without pause; the demo's Office 101: the same against such a window moving one item a pixel once a second);"
echo "a QXmlStreamReader pass that only counts the start"
echo "elements of the same Exchange answer; for the chart writer, the same samples written"
echo "and read as raw binary (QDataStream of time and double); for the journal proxy, a"
echo "QSortFilterProxyModel over the same rows sorting by the time-stamp role with a fixed-string filter."
echo "Scaling rows (one run of bench_scaling): the cost per enginery of the 100,000-enginery project"
echo "against the 10,000 one, the median of the rounds' pairs (the in-process stages in CPU time, at"
echo "least $runs rounds and at most $((3 * runs)); the first frame in wall time, $half to $runs rounds; each"
echo "until its median ratio moved under 3 % with each of the last two rounds); memory: the program's"
echo "peak resident memory once its opening of the 100,000 project has settled against the archive's"
echo "unpacked size, the median of its runs."
cat "$notes"
echo
echo "Answers and a settings file built to flood the log (bench_hostile_answers, one run):"
"$bench/logic/bench_hostile_answers" || echo "bench_hostile_answers failed"
