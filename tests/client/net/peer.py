#!/usr/bin/env python3
"""An independent game-server peer for the client's connection tests, written from the wire table alone:
every frame is a 2-byte marker 0x91C0 (little-endian, bytes C0 91), a signed 32-bit little-endian total
length that counts the 6 header bytes, then the body; every byte of the stream, both ways, is XORed with a
one-byte key.

It listens on loopback (IPv4 or IPv6), prints its port, then takes one command per line on stdin and
answers each with one line starting "ok" once the command is done:
  accept                wait for the client to connect ("ok" once it has)
  frame HEX             queue a frame with this body (HEX may be "-" for an empty body)
  header TOTAL          queue a bare header with this total-length field
  raw HEX               queue these bytes as they are (before scrambling)
  flush [N]             send the first N queued bytes (all when N is left out) in one write
  discard               forget whatever is still queued
  received              "ok BODY,BODY,..." (hex, "-" for empty): the frames received since last asked
  eof                   "ok yes" when the client has closed its end, else "ok no"
  close                 close the connection
  quit                  stop
"""
import socket
import struct
import sys
import time

key = int(sys.argv[1])
family = socket.AF_INET6 if len(sys.argv) > 2 and sys.argv[2] == "6" else socket.AF_INET
host = "::1" if family == socket.AF_INET6 else "127.0.0.1"

listener = socket.socket(family, socket.SOCK_STREAM)
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind((host, 0))
listener.listen(4)
print(listener.getsockname()[1], flush=True)

conn = None
queued = bytearray()
inbound = bytearray()  # unscrambled bytes received, not yet cut into frames
bodies = []
peer_closed = False


def scramble(data):
    return bytes(b ^ key for b in data)


def pump(timeout):
    """Take whatever the client has sent within timeout seconds and cut it into frames."""
    global peer_closed
    if conn is None:
        return
    conn.settimeout(timeout)
    deadline = time.time() + timeout
    while True:
        try:
            chunk = conn.recv(65536)
        except socket.timeout:
            break
        except OSError:
            peer_closed = True
            break
        if not chunk:
            peer_closed = True
            break
        inbound.extend(scramble(chunk))
        if time.time() >= deadline:
            break
    while len(inbound) >= 6:
        (total,) = struct.unpack_from("<i", inbound, 2)
        if total < 6 or len(inbound) < total:
            break
        bodies.append(bytes(inbound[6:total]))
        del inbound[:total]


for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    cmd, args = words[0], words[1:]
    reply = "ok"
    if cmd == "accept":
        listener.settimeout(10)
        conn, _ = listener.accept()
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        bodies.clear()
        inbound.clear()
        peer_closed = False
    elif cmd == "frame":
        body = b"" if args[0] == "-" else bytes.fromhex(args[0])
        queued.extend(struct.pack("<Hi", 0x91C0, len(body) + 6) + body)
    elif cmd == "header":
        queued.extend(struct.pack("<Hi", 0x91C0, int(args[0])))
    elif cmd == "raw":
        queued.extend(bytes.fromhex(args[0]))
    elif cmd == "flush":
        n = int(args[0]) if args else len(queued)
        conn.sendall(scramble(queued[:n]))
        del queued[:n]
    elif cmd == "discard":
        queued.clear()
    elif cmd == "received":
        pump(0.3)
        reply = "ok " + ",".join(b.hex() if b else "-" for b in bodies)
        bodies.clear()
    elif cmd == "eof":
        pump(0.3)
        reply = "ok yes" if peer_closed else "ok no"
    elif cmd == "close":
        conn.close()
        conn = None
    elif cmd == "quit":
        print("ok", flush=True)
        break
    else:
        reply = "error unknown command " + cmd
    print(reply, flush=True)
