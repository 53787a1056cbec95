#!/usr/bin/env bash
# Plays the services example: makes a picture package and a short clip, serves the package from a
# local HTTP server on 127.0.0.1 (a free port), and runs the game, which downloads the package, shows
# its picture and plays the clip.
#   examples/services/run.sh [path/to/kelvo] [more kelvo options, e.g. --frames 600 --screenshot out.png]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
kelvo="${1:-$here/../../build/bin/kelvo}"
shift || true

work="$(mktemp -d)"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cp -r "$here/qml" "$work/qml"
mkdir -p "$work/package" "$work/www"

# The package: one picture, zipped as a game would ship it.
ffmpeg -v error -f lavfi -i "testsrc=size=240x160:rate=1" -frames:v 1 "$work/package/picture.png"
(cd "$work/package" && zip -q -r "$work/www/pictures.zip" .)

# A four-second clip, one colour a second.
ffmpeg -v error -f lavfi -i "color=c=orange:s=160x90:r=30:d=1" -f lavfi -i "color=c=teal:s=160x90:r=30:d=1" \
  -f lavfi -i "color=c=purple:s=160x90:r=30:d=1" -f lavfi -i "color=c=gold:s=160x90:r=30:d=1" \
  -filter_complex "[0][1][2][3]concat=n=4:v=1" -c:v libx264 -pix_fmt yuv420p "$work/qml/clip.mp4"

# The server picks a free port and says which.
python3 -u - "$work/www" > "$work/port" <<'PY' &
import functools, http.server, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
print(server.server_address[1], flush=True)
server.serve_forever()
PY
server_pid=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port="$(head -n1 "$work/port")"
echo "var packageUrl = \"http://127.0.0.1:$port/pictures.zip\"" > "$work/qml/server.js"

# The package lands in a cache of this run only.
export KLV_CACHE_HOME="$work/cache"
"$kelvo" "$@" "$work"
