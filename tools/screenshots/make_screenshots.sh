#!/usr/bin/env bash
# Remakes the screenshots of docs/screenshots/ with a built pomu-plus, headless.
#
#   tools/screenshots/make_screenshots.sh [PROGRAM [OUTPUT_DIR]]
#
# PROGRAM defaults to build/default/app/pomu-plus and OUTPUT_DIR to
# docs/screenshots/, both under the repository. This script builds nothing.
# Every run starts on a fresh, empty save-data folder, empty settings, English
# and a fixed wall clock, so a program makes the same pictures on every run. Each
# run's trace is checked for the event its picture needs; a run that misses
# it (the game changed under the replay) stops the script with its trace.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
replays="$here/replays"
game=${1:-$repo/build/default/app/pomu-plus}
out=${2:-$repo/docs/screenshots}

if [[ ! -x "$game" ]]; then
    echo "make_screenshots: no pomu-plus program at $game (build it first, or pass its path)" >&2
    exit 2
fi
mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/pomu-screenshots.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo '{}' >"$work/settings.json"

# 2026-01-01 00:00 UTC: any fixed time will do; it keeps the energy clock still between runs.
readonly clock=1767225600

# The window of the runs; the phone-shaped pictures at the end change it.
size=640x1136

# shoot DATA NAME PATTERN FRAMES [--screenshot F:FILE.png]... [OPTION|LINK]...
# Plays one run of FRAMES frames, on a window of $size pixels, with its save data in the folder DATA (under
# the work folder; a new name is a fresh, empty folder). FILE names are taken
# relative to the output folder. The run's trace must contain PATTERN (a
# fixed string).
shoot() {
    local data="$work/$1" name=$2 pattern=$3 frames=$4
    shift 4
    local args=()
    while (($#)); do
        if [[ $1 == --screenshot ]]; then
            args+=(--screenshot "${2%%:*}:$out/${2#*:}")
            shift 2
        else
            args+=("$1")
            shift
        fi
    done
    local trace="$work/$name.trace.jsonl" log="$work/$name.log"
    if ! "$game" --headless --size "$size" --settings "$work/settings.json" --language en \
        --clock "$clock" --data-dir "$data" --frames "$frames" --trace "$trace" "${args[@]}" >"$log" 2>&1; then
        echo "make_screenshots: $name: pomu-plus failed" >&2
        cat "$log" >&2
        exit 1
    fi
    if ! grep -qF -- "$pattern" "$trace"; then
        echo "make_screenshots: $name: the trace lacks $pattern; the replay no longer fits the game:" >&2
        grep -vF '"event":"sound"' "$trace" >&2
        exit 1
    fi
    echo "$name"
}

# The title view once the splash has gone (frame 102), at a moment when the
# logo's glow and the start prompt are both fully shown.
shoot title title '"layer":"title"' 200 --screenshot 197:title.png

# The stage grid after 22 cleared stages, handed over by a link: rows 1 to 5
# open, 23 to 25 still to play. Clearing 16 or more stages shows the review
# prompt on the first visit, so the first run is the alert picture and the
# second visit, on the same save data, shows the grid alone.
shoot grid alert '"event":"alert"' 270 --replay "$replays/tap-title.jsonl" \
    --screenshot 260:alert.png "pomu-plus://clear/$(seq -s+ 1 22)"
shoot grid stage-grid '"layer":"menu"' 270 --replay "$replays/tap-title.jsonl" \
    --screenshot 260:stage-grid.png

# Stage 41 (nine balls) before the attempt: the ball-size choice at 100 points.
shoot ball-size ball-size '"layer":"game"' 40 --stage 41 --screenshot 30:ball-size.png

# Stage 41 with its clearing drop (size 2 at x 376, 2 s after the choice):
# the frame the dropped ball meets the first two balls, trails behind every
# ball; then the result with the next stage offered.
shoot cleared in-play-and-cleared '"cleared":true' 380 --stage 41 --replay "$replays/stage41-clear.jsonl" \
    --screenshot 178:in-play.png --screenshot 372:cleared.png

# The same frame in the palette for colour-blind players (chosen on the
# settings screen, kept in the data folder's settings.json).
mkdir -p "$work/colour-blind"
echo '{"colourBlindPalette":true}' >"$work/colour-blind/settings.json"
shoot colour-blind in-play-colour-blind '"event":"drop"' 180 --stage 41 --replay "$replays/stage41-clear.jsonl" \
    --screenshot 178:in-play-colour-blind.png

# The same drop, paused by the stop button just before the balls meet; the
# trails are still fading under the dim layer.
shoot pause pause '"event":"drop"' 180 --stage 41 --replay "$replays/stage41-pause.jsonl" \
    --screenshot 176:pause.png

# Stage 41 without a drop: the balls rise out of the top and the attempt is lost.
shoot lost lost '"cleared":false' 320 --stage 41 --replay "$replays/stage41-no-drop.jsonl" \
    --screenshot 300:lost.png

# Additional stage 2 from the bundled stages: the loading overlay stays at
# least 0.5 s (30 frames) over the game screen while the stage downloads.
shoot loading loading 'plusadditions/2.json' 40 --stage 52 --screenshot 15:loading.png

# The stage editor on a copy of stage 41's level file: its first-use tutorial
# skipped, the ball in column 5, row 3 selected: the velocity arrow with its
# handle and the path of its first three seconds, every other ball's arrow.
# Then a new stage: three balls placed, the first selected and its handle
# being dragged, frame 30. Every replay skips the tutorial first, at its first
# start on a fresh save (editor-tutorial-phone.png shows it).
cp "$repo/Resources/data/lvl41.csv" "$work/stage41.csv"
shoot editor editor '"change":"select"' 20 --edit "$work/stage41.csv" --replay "$replays/editor-select.jsonl" \
    --screenshot 12:editor.png
shoot editor-velocity editor-velocity '"change":"place"' 35 --edit "$work/new-stage.json" \
    --replay "$replays/editor-velocity.jsonl" --screenshot 30:editor-velocity.png

# The stage editor on a bundled stage document (two balls crossing): "Prove"
# tapped (editor-prove.jsonl); the paced proof plays 256 drops a frame and
# shows the clear map of the full grid, with the built-in stage as hard.
shoot editor-prove editor-clear-map '"event":"proved"' 95 --edit "$repo/tools/stages/additional/03-crossing.json" \
    --replay "$replays/editor-prove.jsonl" --screenshot 90:editor-clear-map.png

# The editor on a phone held upright (390 × 844, one column of buttons) with
# its tutorial's first step, and after it with a ball selected; and on a wide
# window (1280 × 720, two columns).
size=390x844
shoot editor-tutorial editor-tutorial-phone '"event":"editorTutorial"' 5 --edit "$work/stage41.csv" \
    --screenshot 3:editor-tutorial-phone.png
shoot editor-phone editor-phone '"change":"select"' 20 --edit "$work/stage41.csv" \
    --replay "$replays/editor-select-phone.jsonl" --screenshot 12:editor-phone.png
size=1280x720
shoot editor-wide editor-wide '"change":"select"' 20 --edit "$work/stage41.csv" \
    --replay "$replays/editor-select-wide.jsonl" --screenshot 12:editor-wide.png
size=640x1136

# A phone-shaped window (1080 × 2340 pixels, 19.5:9): the field keeps its
# whole width, with black margins above and below it. The grid as above (the
# first visit only shows the review prompt); stage 41's clearing drop with the
# replay's touches 125.33 units higher, as the field sits that much higher on
# this window, at the frame the dropped ball meets the first balls.
size=1080x2340
shoot phone-grid phone-alert '"event":"alert"' 270 --replay "$replays/tap-title.jsonl" \
    "pomu-plus://clear/$(seq -s+ 1 22)"
shoot phone-grid phone-stage-grid '"layer":"menu"' 270 --replay "$replays/tap-title.jsonl" \
    --screenshot 260:phone-stage-grid.png
shoot phone-in-play phone-in-play '"event":"drop"' 180 --stage 41 --replay "$replays/stage41-clear-phone.jsonl" \
    --screenshot 178:phone-in-play.png

# The settings screen, reached by the menu's gear, on a phone of 390 × 844
# and a window of 1280 × 720.
for shape in phone:390x844 wide:1280x720; do
    size=${shape#*:}
    shoot "settings-${shape%%:*}" "settings-${shape%%:*}" '"layer":"settings"' 320 \
        --replay "$replays/settings-${shape%%:*}.jsonl" --screenshot "315:settings-${shape%%:*}.png"
done
size=1080x2340

# The menu's players' pages and MAKE against a pomu-server on loopback holding the
# bundled stages (imported, in their order), on a phone of 390 × 844 and a
# window of 1280 × 720; skipped when the build has no pomu-server.
build=$(cd "$(dirname "$game")/.." && pwd)
server=$build/server/pomu-server
if [[ -x "$server" && -x "$build/tools/pomu-stages" ]]; then
    "$build/tools/pomu-stages" publish "$repo/tools/stages/additional" "$work/www" >/dev/null
    "$server" import "$work/www" --database "sqlite:$work/stages.db" >/dev/null
    # The server's day is the pictures' day, at 08:25 UTC (the daily page's countdown).
    daily_clock=$((clock + 30300))
    "$server" serve --database "sqlite:$work/stages.db" --listen 127.0.0.1:0 --test-clock "$daily_clock" \
        >"$work/server.log" 2>&1 &
    server_pid=$!
    trap 'kill "$server_pid" 2>/dev/null; rm -rf "$work"' EXIT
    port=""
    for _ in $(seq 100); do
        port=$(grep -o '"message":"http://127.0.0.1:[0-9]*' "$work/server.log" | grep -o '[0-9]*$' || true)
        [[ -n "$port" ]] && break
        sleep 0.1
    done
    if [[ -z "$port" ]]; then
        echo "make_screenshots: pomu-server did not start:" >&2
        cat "$work/server.log" >&2
        exit 1
    fi
    echo "{\"stageServiceUrl\":\"http://127.0.0.1:$port/\"}" >"$work/settings.json"
    for shape in phone:390x844 wide:1280x720; do
        size=${shape#*:}
        shoot "players-${shape%%:*}" "players-${shape%%:*}" 'v1/stages?order=new' 320 \
            --replay "$replays/players-tab-${shape%%:*}.jsonl" --screenshot "315:players-${shape%%:*}.png"
        shoot "find-${shape%%:*}" "find-${shape%%:*}" '"layer":"menu"' 320 \
            --replay "$replays/find-tab-${shape%%:*}.jsonl" --screenshot "315:find-${shape%%:*}.png"
        # MAKE: a stage of one ball made by touch, play-tested to a clear and
        # published (the alert with its id and links); then, on the same
        # save, My stages listing it, before its deletion is asked for.
        shoot "make-${shape%%:*}" "make-publish-${shape%%:*}" '"event":"publish"' 740 \
            --replay "$replays/make-publish-${shape%%:*}.jsonl" --screenshot "735:make-publish-${shape%%:*}.png"
        shoot "make-${shape%%:*}" "make-${shape%%:*}" '"event":"mystages"' 306 \
            --replay "$replays/make-mystages-${shape%%:*}.jsonl" --screenshot "305:make-${shape%%:*}.png"
    done
    # The daily challenge on the first bundled stage, with the day's runs of
    # five named players (the server plays each drop; one does not clear).
    first=$(python3 -c 'import json, sys, urllib.request
stages = json.load(urllib.request.urlopen(sys.argv[1] + "v1/stages?order=new&limit=100"))["stages"]
print(stages[-1]["id"])' "http://127.0.0.1:$port/")
    "$server" feature "$first" --database "sqlite:$work/stages.db" >/dev/null
    python3 - "http://127.0.0.1:$port/" <<'RUNS'
import json, sys, urllib.request
base = sys.argv[1]
def ask(path, body=None, token=None):
    request = urllib.request.Request(base + path, data=None if body is None else json.dumps(body).encode(),
                                     headers={"Content-Type": "application/json"})
    if token:
        request.add_header("Authorization", "Bearer " + token)
    return json.load(urllib.request.urlopen(request))
day = ask("v1/daily")["date"]
for name, x, at in [("Mika", 320, 0.05), ("Jun", 330, 0.4), ("Sora", 300, 0.2), ("Lee", 40, 0.1), ("Ana", 320, 0.6)]:
    token = ask("v1/players", {"name": name})["token"]
    ask("v1/daily/" + day + "/runs", {"drop": {"size": 2, "x": x, "at": at}}, token)
RUNS
    for shape in phone:390x844 wide:1280x720; do
        size=${shape#*:}
        shoot "daily-${shape%%:*}" "daily-${shape%%:*}" 'v1/daily/' 320 --clock "$daily_clock" \
            --replay "$replays/daily-tab-${shape%%:*}.jsonl" --screenshot "315:daily-${shape%%:*}.png"
    done
    echo '{}' >"$work/settings.json"
else
    echo "make_screenshots: no pomu-server beside $game; the players' pages are not remade" >&2
fi

# The menu's HISTORY page on a phone of 390 × 844 and a window of 1280 × 720,
# after four attempts on one save: stage 41 cleared and lost, stage 12 and
# stage 5 with stage 41's clearing touches.
for shape in phone:390x844 wide:1280x720; do
    size=640x1136
    data="history-${shape%%:*}"
    shoot "$data" "$data-41" '"cleared":true' 380 --stage 41 --replay "$replays/stage41-clear.jsonl"
    shoot "$data" "$data-41-lost" '"cleared":false' 320 --stage 41 --replay "$replays/stage41-no-drop.jsonl"
    shoot "$data" "$data-12" '"event":"gameover"' 600 --stage 12 --replay "$replays/stage41-clear.jsonl"
    shoot "$data" "$data-5" '"event":"gameover"' 600 --stage 5 --replay "$replays/stage41-clear.jsonl"
    size=${shape#*:}
    shoot "$data" "history-${shape%%:*}" '"page":2006' 320 \
        --replay "$replays/history-tab-${shape%%:*}.jsonl" --screenshot "315:history-${shape%%:*}.png"
done

echo "screenshots written to $out"
