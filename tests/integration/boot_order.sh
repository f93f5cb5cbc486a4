#!/usr/bin/env bash
# Boots the fixture scripts with the update stubbed on a fixed clock and checks, from the log file,
# the frame of every entry the host calls and their order.
set -euo pipefail
BIN=$1 ROOT=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cp -r "$ROOT/tests/integration/fixtures/boot/Lua" "$WORK/Lua"
"$BIN/runeframe" --app "$ROOT/app" --data "$WORK" --skip-update --clock fixed --frames 7 \
    --log "$WORK/run.log" --dump-scene "$WORK/scene.json" >/dev/null 2>&1

expect() {  # expect FRAME TEXT: an info line with exactly that frame and text
    if ! grep -qxF "$1"$'\t'"I"$'\t'"$2" "$WORK/run.log"; then
        echo "missing: frame $1 '$2'"; echo "--- log"; cat "$WORK/run.log"; exit 1
    fi
}
expect 1 ResourceInitializing
expect 2 LuaInitializing
expect 3 GameInitializing
expect 4 Complete
expect 4 "file Logic/Game"
expect 4 "file Logic/Network"
expect 4 Network.Start
expect 4 Game.Start
expect 5 "Game.Update 1"
expect 6 "Game.Update 2"
expect 7 Game.OnApplicationQuit

order=$(grep -E $'\t(file Logic/Game|file Logic/Network|Network.Start|Game.Start|Game.Update 1)$' "$WORK/run.log" | cut -f3 | paste -sd,)
[ "$order" = "file Logic/Game,file Logic/Network,Network.Start,Game.Start,Game.Update 1" ] || {
    echo "wrong order: $order"; exit 1; }

# The scene dump shows the boot object, its state and the survivor managers.
python3 - "$WORK/scene.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
assert d["frame"] == 7, d["frame"]
objs = {}
def walk(o):
    objs[o["name"]] = o
    for c in o["children"]: walk(c)
for s in d["scenes"]:
    for o in s["objects"]: walk(o)
main = objs["Main"]
kinds = {c["kind"]: c for c in main["components"]}
assert kinds["Main"]["state"] == "Complete", kinds["Main"]
gm = {c["kind"] for c in objs["GameManager"]["components"]}
for k in ("LuaManager", "NetworkManager", "ObjectPoolManager", "GameManager"):
    assert k in gm, (k, gm)
PY
echo "boot order ok"
