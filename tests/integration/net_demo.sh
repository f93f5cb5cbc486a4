#!/usr/bin/env bash
# The demo end to end: its scripts connect to rfserve game, send a DataBuffer body and a pb message,
# and log both echoed replies decoded.
set -euo pipefail
BIN=$1 ROOT=$2
out=$("$ROOT/demo/run-demo" "$(dirname "$BIN")" 2>&1)
for want in "Demo: connected; sending a DataBuffer body and a pb message" \
    "Demo: DataBuffer reply: -42, 7, 1.50, 9007199254740993, 張三豐" \
    "Demo: pb reply: Zhang level 88, gold 123456789012345678, sect WUDANG, skills Tai Chi 9, Sword 7"; do
    grep -qF "$want" <<<"$out" || { echo "missing: $want"; echo "$out"; exit 1; }
done
echo "demo connection ok"
