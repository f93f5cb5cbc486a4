#!/usr/bin/env bash
# rfserve game from the outside: its first line is the port; it echoes frames, and its control bodies
# burst, split, send empty and broken frames, count, and close. A client written here in Python from
# the frame layout alone checks each.
set -euo pipefail
BIN=$1
set +e; "$BIN/rfserve" game --xor-key 300 >/dev/null 2>&1; [ $? -eq 2 ] || { echo "usage error is not 2"; exit 1; }; set -e
python3 - "$BIN/rfserve" <<'PY'
import socket, struct, subprocess, sys, time
KEY = 0x21
server = subprocess.Popen([sys.argv[1], "game", "--port", "0", "--xor-key", str(KEY)], stdout=subprocess.PIPE, text=True)
try:
    port = int(server.stdout.readline())
    s = socket.create_connection(("127.0.0.1", port))
    s.settimeout(3)
    def x(b): return bytes(c ^ KEY for c in b)
    def frame(body): return x(struct.pack("<Hi", 0x91C0, len(body) + 6) + body)
    buf = bytearray()
    def recv_some():
        data = s.recv(65536)
        buf.extend(x(data))
        return len(data)
    def frames(n):
        out = []
        while len(out) < n:
            while len(buf) >= 6 and len(buf) >= struct.unpack_from("<i", buf, 2)[0] >= 6:
                total = struct.unpack_from("<i", buf, 2)[0]
                out.append(bytes(buf[6:total])); del buf[:total]
                if len(out) == n: return out
            recv_some()
        return out
    s.sendall(frame(b"hello") + frame(b"!burst 3") + frame(b"!empty"))
    assert frames(5) == [b"hello", b"burst 1", b"burst 2", b"burst 3", b""], "echo, burst, empty"
    # A split reply comes in two writes, 150 ms apart.
    s.sendall(frame(b"!split 4") + frame(b"abcdef"))
    first = s.recv(100)
    assert len(first) == 4, len(first)
    buf.extend(x(first))
    assert frames(1) == [b"abcdef"]
    s.sendall(frame(b"!stats"))
    # Echoed: hello, abcdef. Adler-32 of "helloabcdef".
    import zlib
    assert frames(1) == [b"stats 2 %d" % zlib.adler32(b"helloabcdef")]
    s.sendall(frame(b"!badlen"))
    time.sleep(0.2); recv_some()
    assert bytes(buf[:6]) == struct.pack("<Hi", 0x91C0, 5), bytes(buf[:6])
    buf.clear()
    s.sendall(frame(b"!close"))
    time.sleep(0.2)
    assert s.recv(10) == b"", "closed"
    server.terminate()
    assert server.wait(5) == 143, "SIGTERM gives 143"
    print("rfserve game ok")
finally:
    if server.poll() is None: server.kill()
PY
