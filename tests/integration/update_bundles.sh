#!/usr/bin/env bash
# Base packages and asset bundles from rfserve, started by the scripts: a fresh install (a package
# that carries a bundle, a bundle served on its own), a second run that fetches nothing, a new resource
# version with one changed bundle, a bundle missing on the server, and a damaged package.
set -euo pipefail
BIN=$1 ROOT=$2
. "$ROOT/tests/integration/fixtures/rfserve_https.sh"
fail() { echo "FAIL: $*"; [ -f "$WORK/run.log" ] && cat "$WORK/run.log"; exit 1; }

cp -rL "$ROOT/demo" "$WORK/content"
C=$WORK/content
. "$ROOT/tests/integration/fixtures/update/bundle_content.sh"
add_bundles "$C" "$BIN"

build_tree() { "$BIN/rfpack" server-tree "$C" "$WORK/tree" >/dev/null; }
build_tree
start_rfserve "$WORK/tree"

client() {  # client DATA: one headless run, its log in $WORK/run.log
    "$BIN/runeframe" --app "$ROOT/app" --data "$1" --download-host "127.0.0.1:$PORT" --ca-file "$CAFILE" \
        --clock real --seconds 3 --log "$WORK/run.log" >/dev/null 2>&1 || true
}
has() { grep -qF -- "$1" "$WORK/run.log"; }
count() { grep -cF -- "$1" "$WORK/run.log" || true; }

# A fresh install: the package brings ui_main and the resource list, ui_extra travels on its own.
client "$WORK/d1"
has "DoLoadAllAssets" || fail "the full run did not start"
has "Download Base Package" || fail "base package list not chosen"
has "Decompress Done : base1" || fail "package not unpacked"
has "Decompress Done : ui_extra" || fail "bundle not unpacked"
has "Test: loaded true" || fail "full run did not succeed"
[ "$(count "Add Download : ")" -eq 2 ] || fail "expected two downloads"
cmp -s "$WORK/d1/ui_main.abpak" "$C/bundles/ui_main.abpak" || fail "ui_main not installed from the package"
cmp -s "$WORK/d1/ui_extra.abpak" "$C/bundles/ui_extra.abpak" || fail "ui_extra differs after decoding"
[ -z "$(cd "$WORK/d1" && ls ./*.zfp 2>/dev/null)" ] || fail "a downloaded file was left behind"
grep -q '"ui_extra"' "$WORK/d1/ResourceList.dat" || fail "resource list does not record ui_extra"
grep -q '"base1"' "$WORK/d1/BasePackageList.dat" || fail "package list does not record base1"

# A second run fetches nothing.
client "$WORK/d1"
has "Test: loaded true" || fail "second run did not succeed"
! has "Add Download : " || fail "second run downloaded something"

# A new resource version with one changed bundle: that bundle travels, the unchanged one does not (the
# package, whose resource list names the version, comes again).
sed -i 's/^version = "demo1"/version = "demo2"/' "$C/server.toml"
bundle "$C" "$BIN" ui_extra "extra panel, changed"
build_tree
client "$WORK/d1"
has "Online Reosurce Version : demo2" || fail "new version not seen"
has "Test: loaded true" || fail "version change run did not succeed"
has "Add Download : ui_extra" || fail "changed bundle not fetched"
! has "Add Download : ui_main" || fail "unchanged bundle fetched again"
has "Resources/ui_extra.abpak?" || fail "ui_extra not fetched from the new version"
cmp -s "$WORK/d1/ui_extra.abpak" "$C/bundles/ui_extra.abpak" || fail "changed bundle not installed"

# A bundle missing on the server: the queue fails with a load error and the dialog.
mv "$WORK/tree/kvr/demo2/Android/Resources/ui_extra.abpak" "$WORK/ui_extra.keep"
client "$WORK/d2"
has "Resource State : LoadDataError" || fail "missing bundle did not fail the queue"
has "Resource Message : 載入資料錯誤" || fail "missing bundle message"
[ ! -f "$WORK/d2/ui_extra.abpak" ] || fail "missing bundle installed"
grep -q '"base1"' "$WORK/d2/BasePackageList.dat" || fail "the package that arrived is not recorded"
mv "$WORK/ui_extra.keep" "$WORK/tree/kvr/demo2/Android/Resources/ui_extra.abpak"

# A damaged package (its list names the damaged bytes): the decompress error and its dialog, and
# nothing recorded as installed.
ZFP=$WORK/tree/kvr/demo2/Android/BasePackage/base1.zfp
python3 - "$ZFP" "$WORK/tree/kvr/demo2/Android/BasePackage/BasePackageList.dat" <<'PY'
import hashlib, json, struct, sys
zfp, lst = sys.argv[1], sys.argv[2]
data = open(zfp, "rb").read()
data = data[: len(data) * 2 // 3]
open(zfp, "wb").write(data)
crc = struct.unpack("<q", hashlib.md5(data).digest()[:8])[0]
l = json.load(open(lst, encoding="utf-8-sig"))
l["bundles"]["base1"].update(crc=crc, size=len(data))
json.dump(l, open(lst, "w"), indent=2)
PY
client "$WORK/d3"
has "Resource State : DepressError" || fail "damaged package did not give DepressError"
has "Resource Message : 解壓縮失敗，請重新啟動遊戲" || fail "damaged package message"
has "Test: loaded false" || fail "damaged package run reported success"
[ ! -f "$WORK/d3/base1.zfp" ] || fail "damaged package left behind"
! grep -q '"base1"' "$WORK/d3/BasePackageList.dat" 2>/dev/null || fail "damaged package recorded as installed"
[ ! -f "$WORK/d3/ResourceList.dat" ] || fail "damaged package left a resource list"
echo "bundle update against rfserve ok"
