#!/usr/bin/env bash
# The live progress line. With stderr on a pseudo-terminal the update's progress is drawn below the
# log, erased before each log line and drawn again after it, and erased when the run ends; with stderr
# not a terminal, and in the log file, none of it appears.
set -euo pipefail
BIN=$1 ROOT=$2
. "$ROOT/tests/integration/fixtures/rfserve_https.sh"
fail() { echo "FAIL: $*"; exit 1; }

"$BIN/rfpack" server-tree "$ROOT/demo" "$WORK/tree"
start_rfserve "$WORK/tree"

client() {  # client DATA LOG: the runeframe command line of one headless run
    echo "$BIN/runeframe" --app "$ROOT/app" --data "$1" --download-host "127.0.0.1:$PORT" --ca-file "$CAFILE" \
        --clock real --seconds 2 --log "$2"
}

# On a terminal: stderr is the slave side of a pseudo-terminal, read whole from the master side.
python3 - "$WORK/tty.out" $(client "$WORK/d1" "$WORK/tty.log") <<'EOF'
import os, subprocess, sys
out_path, cmd = sys.argv[1], sys.argv[2:]
master, slave = os.openpty()
child = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=slave)
os.close(slave)
data = b""
while True:
    try:
        chunk = os.read(master, 65536)
    except OSError:  # the child closed its side
        break
    if not chunk:
        break
    data += chunk
child.wait()
open(out_path, "wb").write(data)
sys.exit(child.returncode)
EOF
grep -qF "Demo: data and pictures up to date" "$WORK/tty.log" || fail "the run on a terminal did not finish"

python3 - "$WORK/tty.out" "$WORK/tty.log" <<'EOF'
import re, sys
tty = open(sys.argv[1], "rb").read().decode("utf-8", "replace").replace("\r\n", "\n")
log = open(sys.argv[2], "rb").read()
ERASE = "\r\x1b[K"
def check(ok, what):
    if not ok:
        print("FAIL:", what)
        print(repr(tty[:3000]))
        sys.exit(1)
# The loading line is drawn while the scripts update, and comes back below each log line meanwhile.
check(re.search(re.escape(ERASE) + r"載入遊戲[^\n]*\[[# ]{10}\]", tty), "loading text and bar drawn")
check(re.search(re.escape(ERASE) + r"\[\d+ I\] Update Lua : [^\n]*\n載入遊戲", tty),
      "a log line erases the status line first and redraws it after")
# The image queue's counters show while it downloads.
check(re.search(r"images \d+(\.\d)? (B|KiB|MiB) / \d+(\.\d)? (B|KiB|MiB)", tty), "image queue counters shown")
# Every log line starts on a clean line: no status text is left in front of it.
for segment in tty.split("\n"):
    m = re.search(r"(\x1b\[3[13]m)?\[\d+ [IWE]\] ", segment)
    if m:
        before = segment[: m.start()]
        check(before == "" or before.endswith(ERASE), "log line written over the status line: " + repr(segment))
# The run ends with the line erased.
check(tty.endswith(ERASE) or tty.endswith("\n"), "status line left on the screen at the end")
# The log file never sees the status line.
check(b"\x1b" not in log and b"\r" not in log, "terminal control codes in the log file")
EOF

# Not a terminal: the same run writes plain lines only.
$(client "$WORK/d2" "$WORK/plain.log") 2>"$WORK/plain.err" >/dev/null
grep -qF "Demo: data and pictures up to date" "$WORK/plain.log" || fail "the plain run did not finish"
grep -qF "Update Lua : " "$WORK/plain.err" || fail "the plain run logged nothing to stderr"
if grep -qaF $'\x1b[K' "$WORK/plain.err" || grep -qaF $'\r' "$WORK/plain.err"; then
    fail "status line drawn on a stderr that is not a terminal"
fi
if grep -qaE '\[[# ]{10}\]' "$WORK/plain.err"; then fail "progress bar on a stderr that is not a terminal"; fi
echo "progress line: ok"
