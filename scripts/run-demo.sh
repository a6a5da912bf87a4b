#!/usr/bin/env bash
# Runs the client against the local demo service in a fresh program directory under the build tree.
# With no display it runs under Xvfb, saves a screenshot of the first window and says where.
set -euo pipefail
BUILD=${1:?build directory}
BIN="$BUILD/bin"
DEMO="$BUILD/demo"
rm -rf "$DEMO"; mkdir -p "$DEMO"

# the installed layout: programs, the skin library, pictures and fonts side by side
for f in Pondmere update libQuelm_Skin.so; do [ -e "$BIN/$f" ] && cp -a "$BIN/$f" "$DEMO/"; done
[ -d "$BIN/skin" ] && cp -a "$BIN/skin" "$DEMO/"
[ -d "$BIN/font" ] && cp -a "$BIN/font" "$DEMO/"

SERVICE_PID=""
cleanup() { [ -n "$SERVICE_PID" ] && kill "$SERVICE_PID" 2>/dev/null || true; }
trap cleanup EXIT

if [ -x "$BIN/pondmere-service" ]; then
  mkdir -p "$DEMO/service"
  # announce the version the demo installation has, so the client signs in without updating first
  version=$(sed -n 's/^project(Pondmere VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../CMakeLists.txt")
  version=${version:-1.0.0.0}
  [ -e "$DEMO/main.ini" ] || printf '[Login]\r\nversion=%s\r\n' "$version" > "$DEMO/main.ini"
  # the demo runs over HTTPS, signed by a certificate authority of its own that server.ini trusts
  tls="$DEMO/tls"; mkdir -p "$tls"
  openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=Pondmere demo CA" \
    -keyout "$tls/ca.key" -out "$tls/ca.pem" 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout "$tls/service.key" -out "$tls/service.csr" 2>/dev/null
  printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n' > "$tls/service.ext"
  openssl x509 -req -in "$tls/service.csr" -CA "$tls/ca.pem" -CAkey "$tls/ca.key" -CAcreateserial -days 30 \
    -extfile "$tls/service.ext" -out "$tls/service.pem" 2>/dev/null
  chmod 600 "$tls/ca.key" "$tls/service.key"
  coproc SERVICE { exec "$BIN/pondmere-service" --port 0 --data "$DEMO/service" --sample --server-version "$version" \
    --tls-cert "$tls/service.pem" --tls-key "$tls/service.key"; }
  SERVICE_PID=$SERVICE_PID
  read -r line <&"${SERVICE[0]}" || true
  case "$line" in
    "listening on "*) host=${line##* } ;;
    *) echo "the demo service did not start" >&2; exit 1 ;;
  esac
  echo "demo service: https://$host (data in $DEMO/service, its certificate authority $tls/ca.pem)"
  printf '[Server]\r\nservice_host=https://%s\r\nfile_host=https://%s\r\nweb_host=https://%s\r\nupdate_host=https://%s\r\nca_file=tls/ca.pem\r\n' \
    "$host" "$host" "$host" "$host" > "$DEMO/server.ini"
fi

export QTWEBENGINE_DISABLE_SANDBOX=1
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$DEMO/Pondmere"
else
  shot="$DEMO/screenshot.png"
  xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    "$1/Pondmere" & pid=$!
    sleep 8
    import -window root "$2" 2>/dev/null || true
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true' _ "$DEMO" "$shot"
  echo "no display here: the client ran under Xvfb; screenshot of its first window: $shot"
fi
