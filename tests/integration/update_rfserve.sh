#!/usr/bin/env bash
# The client updates itself from rfserve: a fresh install, a second run that fetches nothing, a new
# resource version on the server, an application version the server no longer serves (with and without
# a download link), no network, an untrusted certificate, a member missing on the server, a picture
# missing or damaged on the server, and a ".lz4" left over from an interrupted run.
set -euo pipefail
BIN=$1 ROOT=$2
. "$ROOT/tests/integration/fixtures/rfserve_https.sh"
fail() { echo "FAIL: $*"; [ -f "$WORK/run.log" ] && cat "$WORK/run.log"; exit 1; }

# No download host and no --skip-update: a usage error.
set +e
"$BIN/runeframe" --data "$WORK/none" 2>"$WORK/err"; rc=$?
set -e
[ $rc -eq 2 ] || fail "missing host gave exit $rc"
grep -qxF "runeframe: no download host (--download-host or --skip-update)" "$WORK/err" || fail "usage text: $(cat "$WORK/err")"

cp -rL "$ROOT/demo" "$WORK/content"
build_tree() { "$BIN/rfpack" server-tree "$WORK/content" "$WORK/tree"; }
build_tree
start_rfserve "$WORK/tree"

client() {  # client DATA extra-args...: one headless run, its log in $WORK/run.log
    local data=$1; shift
    "$BIN/runeframe" --app "$ROOT/app" --data "$data" --download-host "127.0.0.1:$PORT" --clock real \
        --seconds 2 --log "$WORK/run.log" "$@" >/dev/null 2>&1
}
has() { grep -qF -- "$1" "$WORK/run.log"; }

# A fresh install: scripts, data and pictures arrive and the scripts start.
client "$WORK/d1" --ca-file "$CAFILE"
has "Online Reosurce Version : demo1" || fail "version not accepted"
has "Update All Lua Done !! Time = " || fail "script update did not finish"
has "Demo: Game.Start" || fail "scripts did not start"
has "Demo: data and pictures up to date" || fail "data and pictures not done"
for f in Lua/Logic/Game.lua Lua/Logic/Network.lua Data/items.txt Data/sects.txt Jma/Hero.jmxa Jma/Hero_Body.jmxa; do
    [ -f "$WORK/d1/$f" ] || fail "$f not installed"
done
cmp -s "$WORK/d1/Jma/Hero_Body.jmxa" "$ROOT/demo/jma/Hero_Body.jmxa" || fail "picture differs after unpacking"
[ "$(ls "$WORK/d1/Jma" | grep -c lz4 || true)" -eq 0 ] || fail "a .lz4 was left behind"

# A second run fetches nothing.
client "$WORK/d1" --ca-file "$CAFILE"
has "Demo: data and pictures up to date" || fail "second run did not finish"
! has "Update Lua : " || fail "second run downloaded a script"
! has "Update Data : " || fail "second run downloaded data"
! has "Download Start : " || fail "second run downloaded a picture"

# A new resource version: only the changed script and the changed picture travel.
sed -i 's/^version = "demo1"/version = "demo2"/' "$WORK/content/server.toml"
printf '\n-- changed in demo2\n' >>"$WORK/content/scripts/Lua/Logic/Game.lua"
printf 'more' >>"$WORK/content/jma/Hero.jmxa"
build_tree
client "$WORK/d1" --ca-file "$CAFILE"
has "Online Reosurce Version : demo2" || fail "new version not seen"
[ "$(grep -c "Update Lua : " "$WORK/run.log")" -eq 1 ] || fail "expected one script download"
has "Update Lua : https://127.0.0.1:$PORT/kvr/demo2/LuaScripts/Lua/Logic/Game.lua?" || fail "wrong script fetched"
[ "$(grep -c "Download Start : " "$WORK/run.log")" -eq 1 ] || fail "expected one picture download"
grep -q "changed in demo2" "$WORK/d1/Lua/Logic/Game.lua" || fail "script not replaced"

# A ".lz4" of the listed size from an interrupted run is unpacked, not fetched again.
rm "$WORK/d1/Jma/Hero.jmxa"
cp "$WORK/tree/kvr/demo2/ResourcesPacked/Jma/Hero.jmxa.lz4" "$WORK/d1/Jma/"
client "$WORK/d1" --ca-file "$CAFILE"
! has "Download Start : " || fail "the leftover .lz4 was downloaded again"
has "Decompress Done : $WORK/d1/Jma/Hero.jmxa" || fail "the leftover .lz4 was not unpacked"
cmp -s "$WORK/d1/Jma/Hero.jmxa" "$WORK/content/jma/Hero.jmxa" || fail "unpacked picture differs"

# A member missing on the server: logged, skipped, the rest goes on.
rm "$WORK/tree/kvr/demo2/ResourcesPacked/Data/sects.txt"
client "$WORK/d2" --ca-file "$CAFILE"
has "ResourcesPacked/Data/sects.txt?" || fail "missing member not tried"
grep -qE "E	https://127.0.0.1:$PORT/kvr/demo2/ResourcesPacked/Data/sects.txt\?[0-9.]+ : HTTP/1.1 404 Not Found" "$WORK/run.log" \
    || fail "missing member error not logged"
has "Update All Data Done !! Time = " || fail "data update did not finish"
[ -f "$WORK/d2/Data/items.txt" ] && [ ! -f "$WORK/d2/Data/sects.txt" ] || fail "data files wrong"

# A picture missing on the server fails the packed queue: the load error and its dialog.
PACKED=$WORK/tree/kvr/demo2/ResourcesPacked
mv "$PACKED/Jma/Hero_Body.jmxa.lz4" "$WORK/hero_body.keep"
client "$WORK/d6" --ca-file "$CAFILE"
has "Resource State : LoadDataError" || fail "missing picture did not fail the queue"
has "Resource Message : 載入資料錯誤" || fail "missing picture message"
[ ! -f "$WORK/d6/Jma/Hero_Body.jmxa" ] || fail "missing picture installed"
mv "$WORK/hero_body.keep" "$PACKED/Jma/Hero_Body.jmxa.lz4"

# A damaged picture stream cannot be decoded: the save error and its dialog, nothing installed.
python3 -c 'import sys; p=sys.argv[1]; d=bytearray(open(p,"rb").read()); d[len(d)//2:] = b"\xff" * (len(d) - len(d)//2); open(p,"wb").write(d)' \
    "$PACKED/Jma/Hero.jmxa.lz4"
client "$WORK/d7" --ca-file "$CAFILE"
has "Resource State : SaveDataError" || fail "damaged picture did not fail the queue"
has "Resource Message : 儲存資料錯誤" || fail "damaged picture message"
[ ! -f "$WORK/d7/Jma/Hero.jmxa" ] || fail "damaged picture installed"
! grep -q "^Jma/Hero.jmxa|" "$WORK/d7/Jma.dat" 2>/dev/null || fail "damaged picture recorded"

# A script whose bytes do not match its list line is not installed.
printf 'tampered' >>"$WORK/tree/kvr/demo2/LuaScripts/Lua/Logic/Network.lua"
client "$WORK/d3" --ca-file "$CAFILE"
has "Network.lua?" || fail "tampered script not tried"
has " : MD5 mismatch, the list says " || fail "tampered script not refused"
[ ! -f "$WORK/d3/Lua/Logic/Network.lua" ] || fail "tampered script installed"
build_tree

# No network, an untrusted certificate: the dialog, and the boot waits.
client "$WORK/d4" --ca-file "$CAFILE" --offline
has "Resource Message : 無法連線至網路，請檢察網路功能是否正常" || fail "offline message"
! has "LuaInitializing" || fail "offline boot went on"
client "$WORK/d4"
has "Resource Message : FTP連接失敗，請確認網路狀況後，重新啟動遊戲！" || fail "untrusted certificate message"
! has "LuaInitializing" || fail "untrusted boot went on"

# The application version is no longer served: the redirect with its link, then without one.
sed -i 's/^app_versions = \["1.5"\]/app_versions = ["1.6"]/' "$WORK/content/server.toml"
build_tree
client "$WORK/d5" --ca-file "$CAFILE"
has "Resource Message : 遊戲版本不符，請重新下載！" || fail "redirect message"
has "App Download Url : https://example.org/get-the-app" || fail "redirect link"
sed -i 's/^platform = "KLD_Android"/platform = "KLD_iOS"/' "$WORK/content/server.toml"
build_tree
client "$WORK/d5" --ca-file "$CAFILE"
has "Resource Message : 版本更新位置異常，請直接至相關網站或商店更新版本！" || fail "no-link message"

# The same content twice gives the same bytes.
"$BIN/rfpack" server-tree "$WORK/content" "$WORK/again"
diff -r "$WORK/tree/kvr/demo2" "$WORK/again/kvr/demo2" >/dev/null || fail "server-tree is not deterministic"
echo "update against rfserve ok"
