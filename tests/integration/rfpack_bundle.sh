#!/usr/bin/env bash
# rfpack's bundle verbs end to end: a manifest of every asset type builds a bundle whose table
# `bundle list` shows; manifest mistakes exit 2 naming the file, asset and key; a damaged bundle exits 1;
# a failed build leaves no output file.
set -u
BIN=$(cd "$1" && pwd)
RFPACK="$BIN/rfpack"
WORK=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$WORK"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

expect() {  # CODE CMD...: checks the exit code; stderr kept in $WORK/err, one line on failure
    local want=$1
    shift
    "$@" >"$WORK/out" 2>"$WORK/err"
    local got=$?
    [ "$got" -eq "$want" ] || fail "exit $got, wanted $want: $* ($(head -c 300 "$WORK/err"))"
    if [ "$want" -ne 0 ] && [ "$(wc -l <"$WORK/err")" -ne 1 ]; then
        fail "wanted one line on stderr: $*: $(cat "$WORK/err")"
    fi
}

mkdir -p "$WORK/src/panels" "$WORK/src/atlas" "$WORK/src/sound"
python3 - "$WORK/src" <<'PY'
import struct, sys, wave, zlib
root = sys.argv[1]
def png(path, w, h):
    rows = b"".join(b"\0" + b"".join(bytes((x * 4 % 256, y * 8 % 256, 128, 255)) for x in range(w))
                    for y in range(h))
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) \
        + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
    open(path, "wb").write(data)
png(root + "/atlas/Main.png", 64, 32)
with wave.open(root + "/sound/hit.wav", "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(22050); w.writeframes(b"\0\1" * 2 * 11025)
open(root + "/panels/Panel_Main.json", "w").write('{"name": "Panel_Main", "objects": [{"name": "Panel_Main"}]}')
open(root + "/hello.txt", "w").write("你好 hello\n")
open(root + "/data.bin", "wb").write(bytes(range(256)))
PY

cat >"$WORK/src/ui_main.toml" <<'TOML'
dependencies = ["common"]
[[asset]]
path = "UI/Panels/Panel_Main.prefab"   # key: Panel_Main
file = "panels/Panel_Main.json"
type = "prefab"
[[asset]]
path = "UI/Atlas/Main.png"
file = "atlas/Main.png"
type = "texture"
store = "RGBA32"
[[asset]]
path = "UI/Atlas/MainEncoded.png"
file = "atlas/Main.png"
type = "texture"
store = "png"
[[asset]]
path = "UI/Atlas/Main565.png"
file = "atlas/Main.png"
type = "texture"
store = "RGB565"
[[asset]]
path = "UI/Atlas/Main/btn_ok.sprite"
type = "sprite"
texture = "UI/Atlas/Main.png"
rect = [0, 0, 64, 32]
pivot = [0.5, 0.5]
border = [4, 4, 4, 4]
[[asset]]
path = "UI/Atlas.asset"
type = "atlas"
atlasNames = ["Main"]
sprites = ["UI/Atlas/Main/btn_ok.sprite"]
[[asset]]
path = "Sound/hit.wav"
file = "sound/hit.wav"
type = "audio"
[[asset]]
path = "Text/hello.txt"
file = "hello.txt"
type = "text"
[[asset]]
path = "Data/table.bytes"
file = "data.bin"
type = "bytes"
[[asset]]
path = "Effects/Particle_00007.prefab"
file = "panels/Panel_Main.json"
type = "particle"
TOML

# Built from another folder with a relative manifest path: the files are found beside the manifest.
mkdir -p "$WORK/bundles"
(cd "$WORK/bundles" && "$RFPACK" bundle build ../src/ui_main.toml ui_main.abpak) || fail "build from another folder"
expect 0 "$RFPACK" bundle list "$WORK/bundles/ui_main.abpak"
head -1 "$WORK/out" | grep -qx "dependencies: common" || fail "dependencies line: $(head -1 "$WORK/out")"
line() { awk -F'\t' -v p="$1" '$1==p' "$WORK/out"; }
line "UI/Atlas/Main.png" | grep -qP "^UI/Atlas/Main.png\ttexture\t8192\tMain\t64x32 RGBA32$" ||
    fail "texture line: $(line UI/Atlas/Main.png)"
line "UI/Atlas/Main565.png" | grep -qP "\t4096\tMain565\t64x32 RGB565$" || fail "RGB565 line: $(line UI/Atlas/Main565.png)"
line "UI/Atlas/MainEncoded.png" | grep -qP "\ttexture\t$(stat -c %s "$WORK/src/atlas/Main.png")\tMainEncoded\t64x32 png$" ||
    fail "png line: $(line UI/Atlas/MainEncoded.png)"
line "UI/Atlas/Main/btn_ok.sprite" | grep -qP "\tsprite\t0\tbtn_ok\tUI/Atlas/Main.png rect \[0 0 64 32\] pivot \[0.5 0.5\] border \[4 4 4 4\]$" ||
    fail "sprite line: $(line UI/Atlas/Main/btn_ok.sprite)"
line "Sound/hit.wav" | grep -qP "\taudio\t\d+\thit\t2 ch 22050 Hz 16-bit 11025 samples 0.500 s$" || fail "audio line: $(line Sound/hit.wav)"
line "Data/table.bytes" | grep -qP "\tbytes\t256\ttable\t$" || fail "bytes line: $(line Data/table.bytes)"
line "UI/Panels/Panel_Main.prefab" | grep -qP "\tprefab\t\d+\tPanel_Main\t$" || fail "prefab line"
line "Effects/Particle_00007.prefab" | grep -qP "\tparticle\t" || fail "particle line"
line "UI/Atlas.asset" | grep -qP "\tatlas\t\d+\tAtlas\t$" || fail "atlas line"
[ "$(wc -l <"$WORK/out")" -eq 11 ] || fail "list has $(wc -l <"$WORK/out") lines"
# The encoded texture is the file itself, at its offset.
grep -c "IHDR" "$WORK/bundles/ui_main.abpak" >/dev/null || fail "png kept encoded"

# Manifest mistakes: exit 2, naming the file, the asset and the key; no output left behind. Each case:
# name | the text wanted | the manifest, "\n" for a line break.
while IFS='|' read -r name want manifest; do
    [ -z "$name" ] && continue
    printf '%b\n' "$manifest" >"$WORK/src/$name.toml"
    expect 2 "$RFPACK" bundle build "$WORK/src/$name.toml" "$WORK/bundles/$name.abpak"
    grep -qF -- "$want" "$WORK/err" || fail "$name: wanted \"$want\" in: $(cat "$WORK/err")"
    grep -qF "$name.toml" "$WORK/err" || fail "$name: the manifest is not named: $(cat "$WORK/err")"
    [ -e "$WORK/bundles/$name.abpak" ] && fail "$name: a failed build left its output"
    ls "$WORK/bundles" | grep -q tmp && fail "$name: a temporary file was left"
done <<'CASES'
unknown_type|asset #1 (a.x): type: unknown type "model"|[[asset]]\npath = "a.x"\ntype = "model"\nfile = "data.bin"
missing_file|asset #1 (a.x): file: cannot read|[[asset]]\npath = "a.x"\ntype = "bytes"\nfile = "nothere.bin"
no_path|asset #2: path: missing|[[asset]]\npath = "a.x"\ntype = "bytes"\nfile = "data.bin"\n[[asset]]\ntype = "bytes"\nfile = "data.bin"
bad_rect|asset #2 (s.sprite): rect: must be an array of 4 numbers|[[asset]]\npath = "t.png"\ntype = "texture"\nfile = "atlas/Main.png"\n[[asset]]\npath = "s.sprite"\ntype = "sprite"\ntexture = "t.png"\nrect = [0, 0, 64]
rect_outside|asset "s.sprite": sprite rectangle leaves its 64x32 texture|[[asset]]\npath = "t.png"\ntype = "texture"\nfile = "atlas/Main.png"\n[[asset]]\npath = "s.sprite"\ntype = "sprite"\ntexture = "t.png"\nrect = [0, 0, 64, 33]
no_texture|is not a texture of this bundle|[[asset]]\npath = "s.sprite"\ntype = "sprite"\ntexture = "t.png"\nrect = [0, 0, 1, 1]
bad_store|asset #1 (t.png): store: unknown store "RGBA"|[[asset]]\npath = "t.png"\ntype = "texture"\nfile = "atlas/Main.png"\nstore = "RGBA"
not_png|asset #1 (t.png): file: not a PNG or JPEG file|[[asset]]\npath = "t.png"\ntype = "texture"\nfile = "data.bin"
not_wav|asset #1 (a.wav): file: WAV: not a RIFF/WAVE file|[[asset]]\npath = "a.wav"\ntype = "audio"\nfile = "data.bin"
not_scene|asset #1 (p.prefab): file: not JSON|[[asset]]\npath = "p.prefab"\ntype = "prefab"\nfile = "data.bin"
typo_key|asset #1 (a.x): flie: not a key of this asset type|[[asset]]\npath = "a.x"\ntype = "bytes"\nfile = "data.bin"\nflie = "data.bin"
dup_path|asset #2 (a.x): path: asset path "a.x" is listed twice|[[asset]]\npath = "a.x"\ntype = "bytes"\nfile = "data.bin"\n[[asset]]\npath = "a.x"\ntype = "text"\nfile = "hello.txt"
bad_dep|dependencies: dependency name refused: "../up"|dependencies = ["../up"]
atlas_sprite|sprites: "nope.sprite" is not a sprite of this bundle|[[asset]]\npath = "Atlas.asset"\ntype = "atlas"\natlasNames = ["Main"]\nsprites = ["nope.sprite"]
syntax|syntax.toml:2:|[[asset]]\npath = = "x"
CASES
expect 2 "$RFPACK" bundle build "$WORK/src/missing.toml" "$WORK/bundles/x.abpak"

# A bundle whose table lies is refused by list with one line and exit 1.
python3 - "$WORK/bundles/ui_main.abpak" "$WORK/bundles/cut.abpak" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
open(sys.argv[2], "wb").write(data[:len(data) - 1])
PY
expect 1 "$RFPACK" bundle list "$WORK/bundles/cut.abpak"
grep -q "lies outside the data" "$WORK/err" || fail "cut bundle message: $(cat "$WORK/err")"
expect 1 "$RFPACK" bundle list "$WORK/src/data.bin"
grep -q "shorter than a header\|not a bundle file" "$WORK/err" || fail "not a bundle: $(cat "$WORK/err")"
expect 1 "$RFPACK" bundle list "$WORK/nothere.abpak"
expect 2 "$RFPACK" bundle build "$WORK/src/ui_main.toml"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "rfpack bundle: all checks passed"
