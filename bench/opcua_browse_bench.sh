#!/usr/bin/env bash
# Complete browse of the test server with 10,000 variables in one folder:
# opcua-browse (our client) beside node-opcua's own client, same server, same run.
#
#   bench/opcua_browse_bench.sh [ROUNDS]     (after scripts/test or scripts/run has built everything)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-5}
work=$(mktemp -d)
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')

node "$root/tests/peers/opcua_server.js" --port "$port" --pki "$work" --big 10000 >"$work/out" 2>"$work/err" &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 120); do grep -q READY "$work/out" && break; sleep 0.5; done
grep -q READY "$work/out" || { echo "the test server did not start" >&2; exit 1; }
url="opc.tcp://127.0.0.1:$port"

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

ours=() theirs=()
for _ in $(seq 1 "$rounds"); do
  start=$(date +%s%N)
  "$root/build/bin/opcua-browse" "$url" >"$work/ours.txt"
  ours+=($(( ($(date +%s%N) - start) / 1000000 )))
  node "$root/bench/opcua_node_client_browse.js" "$url" >"$work/theirs.txt" 2>/dev/null
  theirs+=($(awk '/^total_ms/ { printf "%d", $2 }' "$work/theirs.txt"))
done

echo "complete browse, $(grep -o '"variableCount": [0-9]*' "$work/expected.json" | grep -o '[0-9]*') variables expected, median of $rounds runs"
echo "  opcua-browse (whole process)       $(printf '%s\n' "${ours[@]}" | median) ms   $(grep -E '^(variables|requests)' "$work/ours.txt" | tr '\n' ' ')"
echo "  node-opcua client (connect+browse) $(printf '%s\n' "${theirs[@]}" | median) ms   $(grep -E '^(variables|requests)' "$work/theirs.txt" | tr '\n' ' ')"
