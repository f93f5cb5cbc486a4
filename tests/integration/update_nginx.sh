#!/usr/bin/env bash
# The client updates itself from nginx, the server a real deployment would use, started here on a
# loopback port with a CA and certificate this test makes: a fresh install (packages and bundles too), a
# second run that fetches nothing, a new resource version, a member missing on the server, and the certificate left untrusted.
set -euo pipefail
BIN=$1 ROOT=$2
command -v nginx >/dev/null || { echo "nginx is not installed"; exit 1; }
WORK=$(mktemp -d)
chmod 755 "$WORK"
NGINX_PID=
cleanup() {
    [ -n "$NGINX_PID" ] && kill "$NGINX_PID" 2>/dev/null && { wait "$NGINX_PID" 2>/dev/null || true; }
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$WORK/run.log" ] && cat "$WORK/run.log"; cat "$WORK/logs/error.log" 2>/dev/null; exit 1; }

# The test CA and a certificate for 127.0.0.1 and localhost.
mkdir -p "$WORK/tls" "$WORK/logs"
(
    cd "$WORK/tls"
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Runeframe test CA' -keyout ca.key -out ca.pem
    openssl req -newkey rsa:2048 -nodes -subj '/CN=localhost' -keyout server.key -out server.csr
    printf 'subjectAltName=IP:127.0.0.1,IP:::1,DNS:localhost\n' >san.ext
    openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile san.ext -out server.pem
) >/dev/null 2>&1 || fail "cannot make the test certificates"

cp -rL "$ROOT/demo" "$WORK/content"
. "$ROOT/tests/integration/fixtures/update/bundle_content.sh"
add_bundles "$WORK/content" "$BIN"
build_tree() { "$BIN/rfpack" server-tree "$WORK/content" "$WORK/tree"; chmod -R a+rX "$WORK/tree"; }
build_tree

PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
USER_LINE=
[ "$(id -u)" -eq 0 ] && USER_LINE="user root;"
cat >"$WORK/nginx.conf" <<CONF
$USER_LINE
daemon off;
worker_processes 1;
pid $WORK/nginx.pid;
error_log $WORK/logs/error.log;
events { worker_connections 64; }
http {
    access_log $WORK/logs/access.log;
    client_body_temp_path $WORK/tmp_body;
    proxy_temp_path $WORK/tmp_proxy;
    fastcgi_temp_path $WORK/tmp_fastcgi;
    uwsgi_temp_path $WORK/tmp_uwsgi;
    scgi_temp_path $WORK/tmp_scgi;
    default_type application/octet-stream;
    server {
        listen 127.0.0.1:$PORT ssl;
        ssl_certificate $WORK/tls/server.pem;
        ssl_certificate_key $WORK/tls/server.key;
        root $WORK/tree;
    }
}
CONF
nginx -p "$WORK" -c "$WORK/nginx.conf" -e "$WORK/logs/error.log" &
NGINX_PID=$!
for _ in $(seq 100); do
    curl -s -o /dev/null --cacert "$WORK/tls/ca.pem" "https://127.0.0.1:$PORT/kvr/ResourcePath_ANDROID.dat" && break
    sleep 0.05
done

client() {
    local data=$1; shift
    "$BIN/runeframe" --app "$ROOT/app" --data "$data" --download-host "127.0.0.1:$PORT" --clock real \
        --seconds 2 --log "$WORK/run.log" "$@" >/dev/null 2>&1
}
has() { grep -qF -- "$1" "$WORK/run.log"; }

client "$WORK/d1" --ca-file "$WORK/tls/ca.pem"
has "Online Reosurce Version : demo1" || fail "version not accepted"
has "Demo: Game.Start" || fail "scripts did not start"
has "Demo: data and pictures up to date" || fail "data and pictures not done"
for f in Lua/Logic/Game.lua Data/items.txt Jma/Hero.jmxa Jma/Hero_Body.jmxa; do
    [ -f "$WORK/d1/$f" ] || fail "$f not installed"
done
cmp -s "$WORK/d1/Jma/Hero_Body.jmxa" "$ROOT/demo/jma/Hero_Body.jmxa" || fail "picture differs"
has "Test: loaded true" || fail "packages and bundles not installed"
for b in ui_main ui_extra; do
    cmp -s "$WORK/d1/$b.abpak" "$WORK/content/bundles/$b.abpak" || fail "$b not installed"
done

client "$WORK/d1" --ca-file "$WORK/tls/ca.pem"
has "Test: loaded true" || fail "second run did not finish the full download"
! has "Update Lua : " && ! has "Update Data : " && ! has "Download Start : " && ! has "Add Download : " \
    || fail "second run downloaded"

sed -i 's/^version = "demo1"/version = "demo2"/' "$WORK/content/server.toml"
printf 'new' >>"$WORK/content/data/items.txt"
build_tree
rm "$WORK/tree/kvr/demo2/ResourcesPacked/Data/sects.txt"
client "$WORK/d1" --ca-file "$WORK/tls/ca.pem"
has "Online Reosurce Version : demo2" || fail "new version not seen"
[ "$(grep -c "Update Data : " "$WORK/run.log")" -eq 1 ] || fail "expected one data download"
grep -q "new" "$WORK/d1/Data/items.txt" || fail "data file not replaced"
client "$WORK/d2" --ca-file "$WORK/tls/ca.pem"
grep -qE "ResourcesPacked/Data/sects.txt\?[0-9.]+ : HTTP/1.1 404 Not Found" "$WORK/run.log" || fail "missing member not logged"
has "Update All Data Done !! Time = " || fail "data update did not finish"

client "$WORK/d3"
has "Resource Message : FTP連接失敗" || fail "untrusted certificate accepted"
echo "update against nginx ok"
