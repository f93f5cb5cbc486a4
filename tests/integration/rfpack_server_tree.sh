#!/usr/bin/env bash
# rfpack server-tree end to end: the demo's content becomes a tree whose lists match its files (MD5s,
# sizes, crcs), bundles built from manifests or taken as built files carry the assets and dependencies
# of their own tables, the same content gives the same bytes on any number of threads, and manifest
# mistakes exit 2 with one line naming the file, the key and what is wrong.
set -u
BIN=$(cd "$1" && pwd)
ROOT=$(cd "$2" && pwd)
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

# The demo's own content: the lists agree with the files they name.
expect 0 "$RFPACK" server-tree "$ROOT/demo" "$WORK/demo"
python3 - "$WORK/demo/kvr/demo1" "$ROOT/demo" "$RFPACK" <<'PY' || fail "demo tree (see above)"
import hashlib, json, os, struct, subprocess, sys, tempfile
tree, content, rfpack = sys.argv[1:]
bad = []
def check(ok, what):
    if not ok: bad.append(what)
def crc(path):
    return struct.unpack("<q", hashlib.md5(open(path, "rb").read()).digest()[:8])[0]
def unpack(path):
    fd, out = tempfile.mkstemp(); os.close(fd)
    subprocess.run([rfpack, "lz4", "unpack", path, out], check=True)
    data = open(out, "rb").read(); os.remove(out); return data
res = tree + "/Android/Resources/"
lst = json.loads(open(res + "ResourceList.dat", encoding="utf-8-sig").read())
check(lst["version"] == "demo1", "resource list version")
check(sorted(lst["bundles"]) == ["effects", "ui_main"], "bundles: %s" % sorted(lst["bundles"]))
ui, fx = lst["bundles"]["ui_main"], lst["bundles"]["effects"]
check(ui["assets"] == ["UI/Panels/Panel_Main.prefab", "UI/Atlas/Main.png", "UI/Atlas/Main/Main_frame.sprite",
                       "UI/Atlas/Main/Main_ok.sprite", "UI/Atlas.asset"], "ui_main assets: %s" % ui["assets"])
check(ui["dependencies"] == [] and fx["dependencies"] == ["ui_main"], "dependencies")
check(fx["assets"] == ["Effects/Particle_00007.prefab"] and fx["late"] and not ui["late"], "effects record")
for name, rec in lst["bundles"].items():
    served = res + name + ".abpak"
    check(rec["crc"] == crc(served), name + " crc")
    check(rec["size"] == os.path.getsize(served), name + " size")
    check(rec["path"] == name, name + " path")
    check(unpack(served)[:4] == b"RFAB", name + " is not a bundle once unpacked")
# The base package carries ui_main, installed form, beside a ResourceList naming exactly it.
pkg = tree + "/Android/BasePackage/"
base = json.loads(open(pkg + "BasePackageList.dat", encoding="utf-8-sig").read())["bundles"]
check(list(base) == ["base1"] and base["base1"]["crc"] == crc(pkg + "base1.zfp"), "base package list")
members = subprocess.run([rfpack, "zpack", "list", pkg + "base1.zfp"], capture_output=True, text=True).stdout
check([l.split("\t")[0] for l in members.splitlines()] == ["ResourceList", "ui_main"], "base1 members: " + members)
d = tempfile.mkdtemp()
subprocess.run([rfpack, "zpack", "extract", pkg + "base1.zfp", d], check=True)
check(open(d + "/ui_main.abpak", "rb").read() == unpack(res + "ui_main.abpak"), "base1 carries ui_main as installed")
carried = json.loads(open(d + "/ResourceList.dat", encoding="utf-8-sig").read())["bundles"]
check(list(carried) == ["ui_main"] and carried["ui_main"] == ui, "base1 ResourceList: %s" % carried)
# The atlas texture travels as the PNG committed with the demo.
check(open(content + "/bundles/atlas/Main.png", "rb").read() in unpack(res + "ui_main.abpak"), "atlas PNG")
# Image members: each line's sizes and MD5 agree with the served file and the content.
for line in open(tree + "/ResourcesPacked/Jma.dat", encoding="utf-8-sig").read().split("\n"):
    if not line.strip(): continue
    f = line.split("|")
    name, md5, size, packed = f[0], f[1], int(f[2]), int(f[3])
    member = tree + "/ResourcesPacked/" + name + ".lz4"
    check(os.path.getsize(member) == packed, name + " packed size")
    raw = unpack(member)
    check(len(raw) == size and hashlib.md5(raw).hexdigest().upper() == md5, name + " raw size or md5")
    check(raw == open(content + "/jma/" + name.split("/", 1)[1], "rb").read(), name + " content")
# Data members and scripts: served as they are, each list line with the content's MD5 (and size).
def lines(path):
    return [l.split("|") for l in open(path, encoding="utf-8-sig").read().split("\n") if l.strip()]
data = lines(tree + "/ResourcesPacked/Data.dat")
check([f[0] for f in data] == ["Data/items.txt", "Data/sects.txt"], "data list names: %s" % data)
for f in data:
    raw = open(content + "/data/" + f[0].split("/", 1)[1], "rb").read()
    check(open(tree + "/ResourcesPacked/" + f[0], "rb").read() == raw, f[0] + " served bytes")
    check(f[1] == hashlib.md5(raw).hexdigest().upper() and int(f[2]) == len(raw), f[0] + " md5 or size")
scripts = lines(tree + "/LuaScripts/LuaScripts.dat")
check(len(scripts) > 0 and [f[0] for f in scripts] == sorted(f[0] for f in scripts), "script list order")
for f in scripts:
    raw = open(content + "/scripts/" + f[0], "rb").read()
    check(open(tree + "/LuaScripts/" + f[0], "rb").read() == raw, f[0] + " served bytes")
    check(f[1] == hashlib.md5(raw).hexdigest().upper(), f[0] + " md5")
for b in bad: print("FAIL:", b)
sys.exit(1 if bad else 0)
PY

# Content of several chunks, so the threads share real work: pictures from 0 bytes to 3 blocks, many
# small ones that finish in any order, data files and scripts, and a bundle with a 2.5 MiB asset.
C=$WORK/content
mkdir -p "$C/jma/sub" "$C/jma/many" "$C/bundles" "$C/data/deep/er" "$C/scripts/Lua"
cp -r "$ROOT/demo/bundles/." "$C/bundles/"
python3 - "$C" <<'PY'
import random, sys
c = sys.argv[1]
r = random.Random(7)
words = b"sword monk river qi temple jade wind blade "
def mixed(n): return (words * (n // len(words) + 1))[: n // 2] + r.randbytes(n - n // 2)
for name, n in [("empty.jma", 0), ("one.jma", 1), ("block.jma", 1048576), ("sub/big.jma", 3 * 1048576 + 5)]:
    open(c + "/jma/" + name, "wb").write(mixed(n))
for i in range(64):
    open(c + "/jma/many/p%02d.jma" % i, "wb").write(mixed(r.randrange(0, 300000)))
for i in range(24):
    open(c + "/data/" + ("deep/er/" if i % 3 else "") + "d%02d.txt" % i, "wb").write(mixed(r.randrange(0, 90000)))
    open(c + "/scripts/Lua/s%02d.lua" % i, "wb").write(b"return %d\n" % i)
open(c + "/bundles/blob.bin", "wb").write(mixed(2621440))
open(c + "/bundles/big.toml", "w").write('dependencies = ["ui_main"]\n[[asset]]\npath = "Data/blob.bytes"\n'
                                         'file = "blob.bin"\ntype = "bytes"\n')
PY
write_manifest() {  # FOLDER, then its [[bundles]] tables on stdin
    { printf 'version = "v9"\napp_versions = ["1.5"]\n[scripts]\ndir = "scripts"\n[[data]]\nlist = "Data"\ndir = "data"\n'
      printf '[[images]]\nlist = "Jma"\ndir = "jma"\n'; cat; } >"$1/server.toml"
}
printf '[[bundles]]\nname = "ui_main"\nmanifest = "bundles/ui_main.toml"\n[[bundles]]\nname = "big"\nmanifest = "bundles/big.toml"\n' |
    write_manifest "$C"
for j in 1 3 8; do expect 0 "$RFPACK" server-tree -j "$j" "$C" "$WORK/j$j"; done
expect 0 "$RFPACK" server-tree "$C" "$WORK/jall"
expect 0 "$RFPACK" server-tree "$C" "$WORK/jall2"
for t in j3 j8 jall jall2; do
    diff -r "$WORK/j1" "$WORK/$t" >/dev/null || fail "tree $t differs from one thread's"
done
# Each served stream is what `lz4 pack` on one thread writes for the same bytes.
expect 0 "$RFPACK" lz4 pack -j 1 "$C/jma/sub/big.jma" "$WORK/big.lz4"
cmp -s "$WORK/big.lz4" "$WORK/j8/kvr/v9/ResourcesPacked/Jma/sub/big.jma.lz4" || fail "image member differs from lz4 pack"
[ -s "$WORK/j8/kvr/v9/ResourcesPacked/Jma/empty.jma.lz4" ] && fail "an empty picture must be an empty stream"

# A built bundle named by `file`, with lists that agree (in another order), gives the same tree as its
# manifest.
expect 0 "$RFPACK" bundle build "$C/bundles/big.toml" "$C/bundles/big.abpak"
expect 0 "$RFPACK" bundle build "$C/bundles/ui_main.toml" "$C/bundles/ui_main.abpak"
F=$WORK/byfile
mkdir -p "$F" && cp -r "$C/jma" "$C/data" "$C/scripts" "$C/bundles" "$F/"
write_manifest "$F" <<'EOF'
[[bundles]]
name = "ui_main"
file = "bundles/ui_main.abpak"
assets = ["UI/Atlas.asset", "UI/Panels/Panel_Main.prefab", "UI/Atlas/Main.png",
          "UI/Atlas/Main/Main_frame.sprite", "UI/Atlas/Main/Main_ok.sprite"]
dependencies = []
[[bundles]]
name = "big"
file = "bundles/big.abpak"
dependencies = ["ui_main"]
EOF
expect 0 "$RFPACK" server-tree -j 4 "$F" "$WORK/byfile-tree"
diff -r "$WORK/j1" "$WORK/byfile-tree" >/dev/null || fail "a bundle by file differs from the same bundle by manifest"

# Mistakes: exit 2 with one line. Each case: name | the text wanted | the [[bundles]] tables, "\n" for
# a line break.
M=$WORK/bad
mkdir -p "$M/jma" "$M/data" "$M/scripts" && cp -r "$F/bundles" "$M/"
printf 'dependencies = ["loop_b"]\n' >"$M/bundles/loop_a.toml"
printf 'dependencies = ["loop_a"]\n' >"$M/bundles/loop_b.toml"
printf '[[asset]]\npath = "x.bytes"\ntype = "bytes"\nfile = "nothere.bin"\n' >"$M/bundles/broken.toml"
while IFS='|' read -r name want bundles; do
    [ -z "$name" ] && continue
    printf '%b\n' "$bundles" | write_manifest "$M"
    rm -rf "$WORK/bad-out"
    expect 2 "$RFPACK" server-tree "$M" "$WORK/bad-out"
    grep -qF -- "$want" "$WORK/err" || fail "$name: wanted \"$want\" in: $(cat "$WORK/err")"
done <<'CASES'
asset not in the bundle|server.toml: bundles[0].assets: "UI/Nope.prefab" is not in the bundle of "bundles/ui_main.toml"|[[bundles]]\nname = "ui_main"\nmanifest = "bundles/ui_main.toml"\nassets = ["UI/Nope.prefab"]
asset left out|server.toml: bundles[0].assets: misses "UI/Panels/Panel_Main.prefab", which the bundle of "bundles/ui_main.abpak" holds|[[bundles]]\nname = "ui_main"\nfile = "bundles/ui_main.abpak"\nassets = ["UI/Atlas.asset"]
asset twice|server.toml: bundles[0].assets: "UI/Atlas.asset" is listed twice|[[bundles]]\nname = "ui_main"\nfile = "bundles/ui_main.abpak"\nassets = ["UI/Atlas.asset", "UI/Atlas.asset"]
dependency disagrees|server.toml: bundles[1].dependencies: "common" is not in the bundle of "bundles/big.toml"|[[bundles]]\nname = "ui_main"\nfile = "bundles/ui_main.abpak"\n[[bundles]]\nname = "big"\nmanifest = "bundles/big.toml"\ndependencies = ["common"]
dependency left out|server.toml: bundles[0].dependencies: misses "ui_main"|[[bundles]]\nname = "big"\nfile = "bundles/big.abpak"\ndependencies = []
assets not a list|server.toml: bundles[0].assets: must be an array of strings|[[bundles]]\nname = "ui_main"\nfile = "bundles/ui_main.abpak"\nassets = "UI/Atlas.asset"
file and manifest|server.toml: bundles[0]: give either "file" (a built bundle) or "manifest" (a bundle manifest)|[[bundles]]\nname = "ui_main"\nfile = "bundles/ui_main.abpak"\nmanifest = "bundles/ui_main.toml"
neither|server.toml: bundles[0]: give either "file"|[[bundles]]\nname = "ui_main"
not a bundle|server.toml: bundles[0].file: "bundles/blob.bin" is not a bundle: |[[bundles]]\nname = "blob"\nfile = "bundles/blob.bin"
manifest missing|server.toml: bundles[0].manifest: "bundles/nothere.toml" is not a file|[[bundles]]\nname = "x"\nmanifest = "bundles/nothere.toml"
manifest outside|server.toml: bundles[0].manifest: must be a file inside CONTENT|[[bundles]]\nname = "x"\nmanifest = "../bundles/ui_main.toml"
manifest broken|bundles/broken.toml: asset #1 (x.bytes): file: cannot read|[[bundles]]\nname = "broken"\nmanifest = "bundles/broken.toml"
unknown dependency|server.toml: bundles: "big" depends on "ui_main", which is not a bundle|[[bundles]]\nname = "big"\nmanifest = "bundles/big.toml"
dependency cycle|server.toml: bundles: the dependencies go round in a cycle: "loop_a" -> "loop_b" -> "loop_a"|[[bundles]]\nname = "loop_a"\nmanifest = "bundles/loop_a.toml"\n[[bundles]]\nname = "loop_b"\nmanifest = "bundles/loop_b.toml"
unknown key|server.toml: bundles[0].asset: unknown key|[[bundles]]\nname = "ui_main"\nfile = "bundles/ui_main.abpak"\nasset = []
CASES

# Failures of a member's read or write exit 1 with one line naming the first such file in list order,
# on any number of threads, even when the manifest goes wrong further on; no temporary or half-written
# file is left, and the version file does not name a version that is not complete.
no_leftovers() {  # NAME OUT
    local left
    left=$(find "$2" -name '.*.tmp*' 2>/dev/null)
    [ -z "$left" ] || fail "$1: temporaries left: $left"
    [ -e "$2/kvr/ResourcePath_ANDROID.dat" ] && fail "$1: the version file names an incomplete tree"
    [ -e "$2/kvr/v9/ResourcesPacked/Jma.dat" ] && fail "$1: a list was written for a failed build"
    return 0
}
X=$WORK/unreadable
mkdir -p "$X" && cp -r "$C/jma" "$C/data" "$C/scripts" "$C/bundles" "$X/"
# Reading a process's own memory from offset 0 fails with EIO, even for root.
ln -s /proc/self/mem "$X/jma/many/p10.bad"
ln -s /proc/self/mem "$X/jma/sub/z.bad"
write_manifest "$X" </dev/null
for j in 1 8 8 8 0; do
    rm -rf "$WORK/x-out"
    expect 1 "$RFPACK" server-tree -j "$j" "$X" "$WORK/x-out"
    grep -qxF "rfpack: server-tree: cannot read $X/jma/many/p10.bad: Input/output error" "$WORK/err" ||
        fail "unreadable member, -j $j: $(cat "$WORK/err")"
    no_leftovers "unreadable member, -j $j" "$WORK/x-out"
done
printf '[[bundles]]\nname = "ui_main"\n' | write_manifest "$X"  # a manifest error after the members
for j in 1 8; do
    expect 1 "$RFPACK" server-tree -j "$j" "$X" "$WORK/x-out"
    grep -qF "cannot read $X/jma/many/p10.bad" "$WORK/err" || fail "member before manifest error, -j $j: $(cat "$WORK/err")"
done
rm "$X/jma/many/p10.bad" "$X/jma/sub/z.bad"
ln -s /proc/self/mem "$X/data/deep/d00.bad"  # the data list comes before the images
write_manifest "$X" </dev/null
expect 1 "$RFPACK" server-tree -j 8 "$X" "$WORK/x-out"
grep -qF "cannot read $X/data/deep/d00.bad" "$WORK/err" || fail "unreadable data member: $(cat "$WORK/err")"
rm "$X/data/deep/d00.bad"
# A folder where a served file goes: its write fails and the folder is left alone.
for j in 1 8; do
    rm -rf "$WORK/x-out" && mkdir -p "$WORK/x-out/kvr/v9/ResourcesPacked/Jma/many/p20.jma.lz4/in"
    expect 1 "$RFPACK" server-tree -j "$j" "$X" "$WORK/x-out"
    grep -qxF "rfpack: server-tree: cannot rename over $WORK/x-out/kvr/v9/ResourcesPacked/Jma/many/p20.jma.lz4: Is a directory" \
        "$WORK/err" || fail "served file's place taken, -j $j: $(cat "$WORK/err")"
    [ -d "$WORK/x-out/kvr/v9/ResourcesPacked/Jma/many/p20.jma.lz4/in" ] || fail "the folder in the way was touched"
    no_leftovers "served file's place taken, -j $j" "$WORK/x-out"
done
# A full disk (a 1 MiB tmpfs in a mount namespace of its own, where the machine allows one).
mkdir -p "$WORK/full"
if unshare -m sh -c "mount -t tmpfs -o size=1m tmpfs '$WORK/full'" 2>/dev/null; then
    for j in 1 8; do
        unshare -m sh -c "mount -t tmpfs -o size=1m tmpfs '$WORK/full' && '$RFPACK' server-tree -j $j '$X' '$WORK/full/out'
            echo \"exit \$?\"; find '$WORK/full' -name '.*.tmp*'; ls '$WORK/full/out/kvr'" >"$WORK/out" 2>"$WORK/err"
        grep -qx "exit 1" "$WORK/out" || fail "full disk, -j $j: $(cat "$WORK/out" "$WORK/err")"
        grep -q "^rfpack: server-tree: cannot write $WORK/full/out/kvr/v9/.*: No space left on device$" "$WORK/err" ||
            fail "full disk, -j $j: $(cat "$WORK/err")"
        [ "$(grep -c . "$WORK/out")" -eq 2 ] || fail "full disk, -j $j: left behind: $(cat "$WORK/out")"
    done
else
    echo "full disk: skipped (no mount namespace here)"
fi

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "rfpack server-tree: all checks passed"
