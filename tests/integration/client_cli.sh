#!/usr/bin/env bash
# The client's command line and settings file: bad input is one clear message on stderr and exit 2;
# the log file keeps its one-entry-per-line form; offline runs report no reachability to the scripts.
set -euo pipefail
BIN=$1 ROOT=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

fails_with() {  # fails_with "needle" args...: exit 2 and the needle in stderr
    local needle=$1; shift
    set +e
    "$BIN/runeframe" "$@" >"$WORK/out" 2>"$WORK/err"
    local rc=$?
    set -e
    if [ $rc -ne 2 ] || ! grep -qF -- "$needle" "$WORK/err"; then
        echo "expected exit 2 with '$needle' for: $*  (got $rc)"; cat "$WORK/err"; exit 1
    fi
}

fails_with "--bogus" --bogus
fails_with "--frames" --frames 3 --seconds 2
fails_with "clock" --clock sometimes
printf '[run]\nfps = "fast"\n' >"$WORK/bad-type.toml"
fails_with "fps" --config "$WORK/bad-type.toml"
printf '[run]\nspeed = 3\n' >"$WORK/unknown.toml"
fails_with "speed" --config "$WORK/unknown.toml"
fails_with "config" --config "$WORK/missing.toml"

# A settings file drives a whole run; the command line wins over it.
mkdir -p "$WORK/data/Lua/Logic"
cat >"$WORK/data/Lua/Logic/Game.lua" <<'LUA'
Game = {}
function Game.Start()
    Util.Log("net " .. tostring(Util.NetAvailable))
    Util.LogWarning("two\tcolumns\r\nand a second line")
end
LUA
printf 'Network = {}\n' >"$WORK/data/Lua/Logic/Network.lua"
printf '[paths]\ndata = "%s"\napp = "%s"\n[run]\nclock = "fixed"\nframes = 50\n' "$WORK/data" "$ROOT/app" >"$WORK/run.toml"
"$BIN/runeframe" --config "$WORK/run.toml" --frames 6 --skip-update --offline --log "$WORK/run.log" 2>/dev/null
last=$(tail -n 1 "$WORK/run.log" | cut -f1)
[ "$last" -le 6 ] || { echo "the command line's --frames did not win: last frame $last"; exit 1; }
grep -qxF $'4\tI\tnet false' "$WORK/run.log" || { echo "offline not reported"; cat "$WORK/run.log"; exit 1; }
grep -qxF $'4\tW\ttwo columns' "$WORK/run.log" || { echo "tab or CR not cleaned"; cat -A "$WORK/run.log"; exit 1; }
grep -qxF $'\tand a second line' "$WORK/run.log" || { echo "continuation line missing"; cat -A "$WORK/run.log"; exit 1; }
echo "client command line ok"
