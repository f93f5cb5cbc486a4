#!/usr/bin/env bash
# SIGINT and SIGTERM end a run as a quit does: the frame finishes, the quit callbacks run, the log and
# the scene dump are written, and the exit status is 130 or 143. A second signal ends it at once, with
# everything logged so far in the log file. --frames 0 is no limit.
set -euo pipefail
BIN=$1 ROOT=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

mkdir -p "$WORK/data/Lua/Logic"
cat >"$WORK/data/Lua/Logic/Game.lua" <<'LUA'
Game = {}
local updates = 0
function Game.Update()
    updates = updates + 1
    if updates == 3 then Util.Log("running") end
end
function Game.OnApplicationQuit()
    Util.Log("quit callback")
    if (os.getenv("RF_STALL_ON_QUIT") or "") ~= "" then while true do end end
end
LUA
printf 'Network = {}\n' >"$WORK/data/Lua/Logic/Network.lua"

# run SIGNAL NAME [stall]: starts an unlimited run, signals it once it runs, returns its exit status.
run() {
    local signal=$1 name=$2 stall=${3:-}
    rm -f "$WORK/$name.log" "$WORK/$name.json"
    RF_STALL_ON_QUIT=$stall "$BIN/runeframe" --data "$WORK/data" --app "$ROOT/app" --skip-update \
        --clock real --fps 60 --frames 0 --log "$WORK/$name.log" --dump-scene "$WORK/$name.json" \
        2>/dev/null &
    local pid=$! waited=0
    until grep -q "running" "$WORK/$name.log" 2>/dev/null; do
        sleep 0.05
        waited=$((waited + 1))
        [ $waited -lt 400 ] || { kill -9 $pid; echo "$name: the client never ran"; exit 1; }
    done
    kill -"$signal" $pid
    if [ -n "$stall" ]; then
        until grep -q "quit callback" "$WORK/$name.log" 2>/dev/null; do sleep 0.05; done
        kill -"$signal" $pid
    fi
    set +e
    wait $pid
    local rc=$?
    set -e
    echo $rc
}

rc=$(run TERM term)
[ "$rc" -eq 143 ] || { echo "SIGTERM: exit $rc, expected 143"; cat "$WORK/term.log"; exit 1; }
grep -qF "SIGTERM received, quitting" "$WORK/term.log" || { echo "SIGTERM not logged"; cat "$WORK/term.log"; exit 1; }
grep -qF "quit callback" "$WORK/term.log" || { echo "SIGTERM: no quit callback"; cat "$WORK/term.log"; exit 1; }
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert d["frame"] > 3' "$WORK/term.json" \
    || { echo "SIGTERM: no scene dump"; exit 1; }

rc=$(run INT int)
[ "$rc" -eq 130 ] || { echo "SIGINT: exit $rc, expected 130"; exit 1; }
grep -qF "quit callback" "$WORK/int.log" || { echo "SIGINT: no quit callback"; exit 1; }
[ -s "$WORK/int.json" ] || { echo "SIGINT: no scene dump"; exit 1; }

# A quit callback that never returns: the second signal ends the run at once, the log kept.
rc=$(run INT stall 1)
[ "$rc" -eq 130 ] || { echo "second SIGINT: exit $rc, expected 130"; exit 1; }
grep -qF "quit callback" "$WORK/stall.log" || { echo "second SIGINT: the log lost its lines"; exit 1; }
[ ! -e "$WORK/stall.json" ] || { echo "second SIGINT: the run went on to dump the scene"; exit 1; }
echo "client signals ok"
