#!/usr/bin/env bash
# rfpack's archive verbs end to end: chunk streams and ZPack archives round-trip files from 0 bytes to
# several chunks, MD5 matches md5sum, bad data exits 1 and bad usage 2, each with a one-line message.
set -u
BIN=$1
RFPACK="$BIN/rfpack"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect CODE CMD... : runs CMD, checks its exit code, keeps stderr in $WORK/err.
expect() {
    local want=$1
    shift
    "$@" >"$WORK/out" 2>"$WORK/err"
    local got=$?
    [ "$got" -eq "$want" ] || fail "exit $got, wanted $want: $* ($(head -c 300 "$WORK/err"))"
    if [ "$want" -ne 0 ] && [ "$(wc -l <"$WORK/err")" -ne 1 ]; then
        fail "wanted one line on stderr: $*: $(cat "$WORK/err")"
    fi
}

make_file() {  # NAME SIZE: half words, half random bytes
    local half=$(($2 / 2))
    { yes "sword monk river qi temple jade wind blade" | head -c "$half"; head -c $(($2 - half)) /dev/urandom; } >"$WORK/$1"
}

sizes="0 1 15 1048576 1048577 3500000"
for s in $sizes; do make_file "f$s.bin" "$s"; done

# Chunk streams.
for s in $sizes; do
    expect 0 "$RFPACK" lz4 pack "$WORK/f$s.bin" "$WORK/f$s.lz4"
    expect 0 "$RFPACK" lz4 unpack "$WORK/f$s.lz4" "$WORK/f$s.out"
    cmp -s "$WORK/f$s.bin" "$WORK/f$s.out" || fail "lz4 round trip of $s bytes"
done
[ -s "$WORK/f0.lz4" ] && fail "empty input must give an empty stream"
# Any number of threads writes the same bytes.
for j in 1 2 7; do
    expect 0 "$RFPACK" lz4 pack -j "$j" "$WORK/f3500000.bin" "$WORK/j$j.lz4"
    cmp -s "$WORK/j$j.lz4" "$WORK/f3500000.lz4" || fail "lz4 pack -j $j differs from the default"
done
expect 2 "$RFPACK" lz4 pack -j -1 "$WORK/f1.bin" "$WORK/x.lz4"
# A stored chunk claiming 64 MiB + 1 in a file of 5 bytes is a cut stream.
printf '\x02\x81\x80\x80\x20' >"$WORK/huge.lz4"
expect 1 "$RFPACK" lz4 unpack "$WORK/huge.lz4" "$WORK/huge.out"
grep -q "Unexpected end of stream" "$WORK/err" || fail "oversized claim in a short file: $(cat "$WORK/err")"
head -c 1000 "$WORK/f3500000.lz4" >"$WORK/cut.lz4"
expect 1 "$RFPACK" lz4 unpack "$WORK/cut.lz4" "$WORK/cut.out"
grep -q "Unexpected end of stream" "$WORK/err" || fail "cut stream message: $(cat "$WORK/err")"
[ -e "$WORK/cut.out" ] && fail "a failed unpack left its output"
expect 1 "$RFPACK" lz4 pack "$WORK/missing" "$WORK/x.lz4"
expect 1 "$RFPACK" lz4 unpack "$WORK/missing" "$WORK/x.out"

# ZPack: names from the files, --as, listing and extraction.
cp "$WORK/f1048577.bin" "$WORK/ResourceList.dat"
cp "$WORK/f3500000.bin" "$WORK/ui_main.abpak"
expect 0 "$RFPACK" zpack create "$WORK/a.zfp" "$WORK/ResourceList.dat" --as empty="$WORK/f0.bin" "$WORK/ui_main.abpak" \
    --as ResourceList2="$WORK/f15.bin"
expect 0 "$RFPACK" zpack list "$WORK/a.zfp"
cut -f1 "$WORK/out" | tr '\n' ' ' | grep -qx "ResourceList empty ui_main ResourceList2 " ||
    fail "member order: $(cut -f1 "$WORK/out" | tr '\n' ' ')"
awk -F'\t' '$1=="ui_main" && $3==3500000 {ok=1} END {exit !ok}' "$WORK/out" || fail "list sizes: $(cat "$WORK/out")"
expect 0 "$RFPACK" zpack extract "$WORK/a.zfp" "$WORK/x"
cmp -s "$WORK/x/ResourceList.dat" "$WORK/ResourceList.dat" || fail "ResourceList.dat"
cmp -s "$WORK/x/ui_main.abpak" "$WORK/ui_main.abpak" || fail "ui_main.abpak"
cmp -s "$WORK/x/ResourceList2.abpak" "$WORK/f15.bin" || fail "ResourceList2.abpak"
[ -f "$WORK/x/empty.abpak" ] && [ ! -s "$WORK/x/empty.abpak" ] || fail "empty member"
[ "$(ls -A "$WORK/x" | wc -l)" -eq 4 ] || fail "extra files: $(ls -A "$WORK/x")"

expect 2 "$RFPACK" zpack create "$WORK/b.zfp" --as ../evil="$WORK/f1.bin"
expect 2 "$RFPACK" zpack create "$WORK/b.zfp" --as sub/name="$WORK/f1.bin"
expect 2 "$RFPACK" zpack create "$WORK/b.zfp" "$WORK/f1.bin" --as f1="$WORK/f15.bin"
[ -e "$WORK/b.zfp" ] && fail "refused create wrote an archive"
# No members: the empty archive, which extracts nothing.
expect 0 "$RFPACK" zpack create "$WORK/none.zfp"
[ "$(od -An -tx1 "$WORK/none.zfp" | tr -d ' \n')" = 0800000000000000 ] || fail "empty archive bytes"
expect 0 "$RFPACK" zpack extract "$WORK/none.zfp" "$WORK/none"
[ -z "$(ls -A "$WORK/none")" ] || fail "empty archive extracted something"
# Cut inside its header: exit 1 like list.
head -c 20 "$WORK/a.zfp" >"$WORK/cuthead.zfp"
expect 1 "$RFPACK" zpack extract "$WORK/cuthead.zfp" "$WORK/ch"
grep -q "ends inside its header" "$WORK/err" || fail "cut header message: $(cat "$WORK/err")"
expect 1 "$RFPACK" zpack list "$WORK/cuthead.zfp"
# The longest legal member file name (249 bytes and ".abpak").
name249=$(printf 'n%.0s' $(seq 1 249))
expect 0 "$RFPACK" zpack create "$WORK/long.zfp" --as "$name249=$WORK/f1048577.bin"
expect 0 "$RFPACK" zpack extract "$WORK/long.zfp" "$WORK/long"
cmp -s "$WORK/long/$name249.abpak" "$WORK/f1048577.bin" || fail "member with a 255-byte file name"
# A negative rawSize is informational: "m" (stored "abc") with rawSize -1 extracts.
printf '\x13\x00\x00\x00\x01\x00\x00\x00\x01\x00m\x05\x00\x00\x00\xff\xff\xff\xff\x02\x03abc' >"$WORK/negraw.zfp"
expect 0 "$RFPACK" zpack extract "$WORK/negraw.zfp" "$WORK/nr"
[ "$(cat "$WORK/nr/m.abpak")" = abc ] || fail "member with a negative rawSize"
# Large members come out the same through the streaming reader.
expect 0 "$RFPACK" zpack create "$WORK/big.zfp" --as one="$WORK/f3500000.bin" --as two="$WORK/f1048576.bin"
expect 0 "$RFPACK" zpack extract "$WORK/big.zfp" "$WORK/big"
cmp -s "$WORK/big/one.abpak" "$WORK/f3500000.bin" && cmp -s "$WORK/big/two.abpak" "$WORK/f1048576.bin" ||
    fail "large members"
# A member cut short writes nothing for it.
head -c $(($(stat -c %s "$WORK/big.zfp") - 10)) "$WORK/big.zfp" >"$WORK/bigcut.zfp"
expect 1 "$RFPACK" zpack extract "$WORK/bigcut.zfp" "$WORK/bc"
grep -q "Unexpected end of stream" "$WORK/err" || fail "cut member message: $(cat "$WORK/err")"
[ -e "$WORK/bc/one.abpak" ] && [ ! -e "$WORK/bc/two.abpak" ] || fail "cut member: $(ls -A "$WORK/bc")"
long=$(printf 'n%.0s' $(seq 1 10300))
expect 1 "$RFPACK" zpack create "$WORK/b.zfp" --as "$long=$WORK/f1.bin"
grep -q "ZlibFilesPack infos size not match" "$WORK/err" || fail "oversized header message"
[ -e "$WORK/b.zfp" ] && fail "oversized header left an archive"

# A hand-made archive: "ok" (stored "abc"), then "../x" (stored "def"), then "late".
printf '\x30\x00\x00\x00\x03\x00\x00\x00\x02\x00ok\x05\x00\x00\x00\x03\x00\x00\x00\x04\x00../x\x05\x00\x00\x00\x03\x00\x00\x00\x04\x00late\x05\x00\x00\x00\x03\x00\x00\x00\x02\x03abc\x02\x03def\x02\x03ghi' >"$WORK/evil.zfp"
mkdir -p "$WORK/e/in"
expect 1 "$RFPACK" zpack extract "$WORK/evil.zfp" "$WORK/e/in"
grep -q 'Refused member name : "../x"' "$WORK/err" || fail "refused member message: $(cat "$WORK/err")"
[ "$(cat "$WORK/e/in/ok.abpak")" = abc ] || fail "member before the refused one"
[ -e "$WORK/e/x.abpak" ] || [ -e "$WORK/e/in/late.abpak" ] && fail "refused member or a later one written"
# Negative sizes, and a corrupt member.
printf '\x10\x00\x00\x00\x01\x00\x00\x00\x00\x00\xff\xff\xff\xff\x00\x00\x00\x00' >"$WORK/neg.zfp"
expect 1 "$RFPACK" zpack extract "$WORK/neg.zfp" "$WORK/n"
grep -q "ReadInfos Info Error" "$WORK/err" || fail "negative size message"
expect 1 "$RFPACK" zpack list "$WORK/neg.zfp"
printf '\x15\x00\x00\x00\x01\x00\x00\x00\x03\x00bad\x08\x00\x00\x00\x03\x00\x00\x00\x03\x03\x05\xff\xff\xff\xff\xff' >"$WORK/bad.zfp"
expect 1 "$RFPACK" zpack extract "$WORK/bad.zfp" "$WORK/b"
grep -q "Decompress Error : bad: Unexpected end of stream" "$WORK/err" || fail "corrupt member message and cause: $(cat "$WORK/err")"
[ -e "$WORK/b/bad.abpak" ] && fail "corrupt member left a file"

# MD5 text.
expect 0 "$RFPACK" md5 "$WORK/f0.bin" "$WORK/f3500000.bin"
want=$(md5sum "$WORK/f0.bin" "$WORK/f3500000.bin" | awk '{print toupper($1) "  " $2}')
[ "$(cat "$WORK/out")" = "$want" ] || fail "md5 text: $(cat "$WORK/out") vs $want"
expect 1 "$RFPACK" md5 "$WORK/missing"

# Usage.
expect 0 "$RFPACK" --help
for verb in "lz4" "lz4 pack" "lz4 unpack" "zpack" "zpack create" "zpack list" "zpack extract" "md5"; do
    # shellcheck disable=SC2086
    expect 0 "$RFPACK" $verb --help
    grep -q "Usage" "$WORK/out" || fail "$verb --help"
done
expect 2 "$RFPACK"
expect 2 "$RFPACK" lz4 pack "$WORK/f1.bin"
expect 2 "$RFPACK" nosuchverb

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "rfpack formats: all checks passed"
