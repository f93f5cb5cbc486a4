#!/usr/bin/env bash
# The start scene from its file: a script sets MvResourceManager.state to each error state, the dialog
# shows that state's text, a click on its button through --input quits the client with status 3. A state
# without a dialog leaves nothing to click; a bad input line is a usage error naming the line.
set -euo pipefail
BIN=$1 ROOT=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

mkdir -p "$WORK/data/Lua/Logic"
printf 'Network = {}\n' >"$WORK/data/Lua/Logic/Network.lua"
cat >"$WORK/click.txt" <<'TXT'
# the dialog's button, two frames after the scripts started
6 click UI/UIResource/Image_BG/Image_ChooseDone
TXT

run_state() {  # run_state STATE: the exit status of a run whose Game.Start sets the state
    cat >"$WORK/data/Lua/Logic/Game.lua" <<LUA
Game = {}
function Game.Start() MvResourceManager.state = $1 end
LUA
    set +e
    "$BIN/runeframe" --app "$ROOT/app" --data "$WORK/data" --skip-update --clock fixed --frames 40 \
        --input "$WORK/click.txt" --log "$WORK/run.log" --dump-scene "$WORK/scene.json" >/dev/null 2>&1
    local rc=$?
    set -e
    return $rc
}

check_text() {  # check_text EXPECTED: the dialog's message in the dump
    python3 - "$WORK/scene.json" "$1" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
def find(objs, path):
    for o in objs:
        if o["name"] == path[0]:
            return o if len(path) == 1 else find(o["children"], path[1:])
msg = find(d["scenes"][0]["objects"], ["UI", "UIResource", "Image_BG", "Text_Message"])
text = [c for c in msg["components"] if c["kind"] == "Text"][0]["text"]
assert text == sys.argv[2], (text, sys.argv[2])
PY
}

declare -A TEXTS=(
    [7]="LoadCheckError|遊戲資源已更新，請重新啟動遊戲"
    [8]="LoadDataError|載入資料錯誤，請確定網路連線品質並重新啟動遊戲"
    [9]="DepressError|解壓縮失敗，請重新啟動遊戲"
    [10]="SaveDataError|儲存資料錯誤，請檢查記憶體空間"
)
for state in 7 8 9 10; do
    name=${TEXTS[$state]%%|*} text=${TEXTS[$state]#*|}
    rc=0; run_state $state || rc=$?
    [ $rc -eq 3 ] || { echo "state $state: exit $rc, expected 3"; cat "$WORK/run.log"; exit 1; }
    grep -qF "Resource State : $name" "$WORK/run.log" || { echo "no state line for $name"; exit 1; }
    # Quit at the end of the frame of the release, the frame after the press.
    last=$(tail -n 1 "$WORK/run.log" | cut -f1)
    [ "$last" -le 8 ] || { echo "state $state: the run went on to frame $last"; exit 1; }
    check_text "$text"$'\n'"遊戲版本：1.5"
done

# Downloading shows no dialog: the button is not there to click, the run ends normally.
rc=0; run_state 5 || rc=$?
[ $rc -eq 0 ] || { echo "state 5: exit $rc"; exit 1; }
grep -qF "Resource State : Downloading" "$WORK/run.log" || { echo "no state line for Downloading"; exit 1; }
grep -qF 'no object "UI/UIResource/Image_BG/Image_ChooseDone" at frame 6' "$WORK/run.log" || {
    echo "the missing path was not warned about"; cat "$WORK/run.log"; exit 1; }

# A bad line stops the run before the first frame.
printf '3 click A\n4 wiggle 1 2\n' >"$WORK/bad.txt"
set +e
"$BIN/runeframe" --app "$ROOT/app" --data "$WORK/data" --skip-update --clock fixed --frames 5 \
    --input "$WORK/bad.txt" >"$WORK/out" 2>"$WORK/err"
rc=$?
set -e
[ $rc -eq 2 ] && grep -qF "bad.txt:2: unknown verb \"wiggle\"" "$WORK/err" || {
    echo "bad input: exit $rc"; cat "$WORK/err"; exit 1; }
"$BIN/runeframe" --help | grep -qF "3 a quit from the" || { echo "--help lacks the exit statuses"; exit 1; }
echo "error dialog ok"
