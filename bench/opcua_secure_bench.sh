#!/usr/bin/env bash
# Complete browse of the test server with 10,000 variables in one folder:
# ours with SignAndEncrypt / Basic256Sha256 against ours without security
# (same process, rounds interleaved), and node-opcua's own client in the same
# secure mode. Every figure is connect, session and browse; medians.
#
#   bench/opcua_secure_bench.sh [ROUNDS]     (after building opcua_secure_bench)
#   LANTROV_BUILD=DIR picks another build folder than build/.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-5}
build=${LANTROV_BUILD:-$root/build}
work=$(mktemp -d)
server=""
trap '[ -n "$server" ] && { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; }; rm -rf "$work"' EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')
node "$root/tests/peers/opcua_server.js" --port "$port" --pki "$work/server" --big 10000 \
  --policies None,Basic256Sha256 --modes None,SignAndEncrypt >"$work/out" 2>"$work/err" &
server=$!
for _ in $(seq 1 120); do grep -q READY "$work/out" && break; sleep 0.5; done
grep -q READY "$work/out" || { echo "the test server did not start" >&2; exit 1; }
url="opc.tcp://127.0.0.1:$port"

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

echo "complete browse, $(grep -o '"variableCount": [0-9]*' "$work/server/expected.json" | grep -o '[0-9]*') variables expected, $rounds rounds"
"$build/bench/opcua_secure_bench" "$url" "$rounds" | tee "$work/ours.txt" | grep -v '^median_'
ours=$(awk '/^median_secure_ms/ { print $2 }' "$work/ours.txt")

theirs=()
for _ in $(seq 1 "$rounds"); do
  node "$root/bench/opcua_node_client_browse.js" "$url" --security SignAndEncrypt:Basic256Sha256 >"$work/theirs.txt" 2>/dev/null
  theirs+=($(awk '/^total_ms/ { print $2 }' "$work/theirs.txt"))
done
node_median=$(printf '%s\n' "${theirs[@]}" | median)
echo "  node-opcua SignAndEncrypt/Basic256Sha256 $node_median ms median, $(awk '/^variables/ { print $2 }' "$work/theirs.txt") variables; rounds: ${theirs[*]}"
echo "  ours / node-opcua (SignAndEncrypt): $(awk -v a="$ours" -v b="$node_median" 'BEGIN { printf "%.2f", a / b }')"
