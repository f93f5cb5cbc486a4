#!/usr/bin/env bash
# The demo's asset scripts end to end: the main panel and a sprite of the atlas come out of the
# bundles the demo server delivered, the bundle read once for both requests.
set -euo pipefail
BIN=$1 ROOT=$2
out=$("$ROOT/demo/run-demo" "$(dirname "$BIN")" 2>&1)
fail() { echo "$1"; echo "$out"; exit 1; }
for want in "Demo: bundles installed" "Demo: MvResourceManager.Load gave Panel_Main = Panel_Main" \
    'Demo: MvAtlasManager.Get("Main", "Main_ok") = Main_ok' \
    "on a 32x16 texture"; do
    grep -qF "$want" <<<"$out" || fail "missing: $want"
done
grep -q ' E\]' <<<"$out" && fail "the run logged errors"
fetches=$(grep -c '"GET /kvr/demo1/Android/Resources/ui_main.abpak' <<<"$out" || true)
[ "$fetches" -le 1 ] || fail "ui_main.abpak fetched $fetches times"
echo "demo assets ok"
