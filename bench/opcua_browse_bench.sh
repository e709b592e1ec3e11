#!/usr/bin/env bash
# Complete browse of the test server with 10,000 variables in one folder:
# opcua-browse (our client) beside node-opcua's own client, same server, same run.
# Then the requests of one browse of a server with a 12-level chain and 40
# nodes per Browse, where batches filled level by level run part-full.
# Request counts are printed beside the least the tree and the limits allow.
#
#   bench/opcua_browse_bench.sh [ROUNDS]     (after scripts/test or scripts/run has built everything)
#   LANTROV_BUILD=DIR picks another build folder than build/.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-5}
build=${LANTROV_BUILD:-$root/build}
work=$(mktemp -d)
servers=()
trap 'for s in "${servers[@]}"; do kill "$s" 2>/dev/null; wait "$s" 2>/dev/null; done; rm -rf "$work"' EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'; }

# start_server NAME ARGS...: starts the test server in $work/NAME and sets $url.
start_server() {
  local name=$1 port
  shift
  port=$(free_port)
  mkdir -p "$work/$name"
  node "$root/tests/peers/opcua_server.js" --port "$port" --pki "$work/$name" "$@" >"$work/$name/out" 2>"$work/$name/err" &
  servers+=($!)
  for _ in $(seq 1 120); do grep -q READY "$work/$name/out" && break; sleep 0.5; done
  grep -q READY "$work/$name/out" || { echo "the test server did not start" >&2; exit 1; }
  url="opc.tcp://127.0.0.1:$port"
}

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
counts() { grep -E '^(variables|requests|least)' "$1" | tr '\n' ' '; }

start_server big --big 10000
ours=() theirs=()
for _ in $(seq 1 "$rounds"); do
  start=$(date +%s%N)
  "$build/bin/opcua-browse" "$url" >"$work/ours.txt"
  ours+=($(( ($(date +%s%N) - start) / 1000000 )))
  node "$root/bench/opcua_node_client_browse.js" "$url" >"$work/theirs.txt" 2>/dev/null
  theirs+=($(awk '/^total_ms/ { printf "%d", $2 }' "$work/theirs.txt"))
done

echo "complete browse, $(grep -o '"variableCount": [0-9]*' "$work/big/expected.json" | grep -o '[0-9]*') variables expected, median of $rounds runs"
echo "  opcua-browse (whole process)       $(printf '%s\n' "${ours[@]}" | median) ms   all runs: ${ours[*]}"
echo "    $(counts "$work/ours.txt")"
echo "  node-opcua client (connect+browse) $(printf '%s\n' "${theirs[@]}" | median) ms   $(grep -E '^(variables|requests)' "$work/theirs.txt" | tr '\n' ' ')"

start_server chain --big 0 --chain 12 --per-browse 40
"$build/bin/opcua-browse" "$url" >"$work/chain.txt"
echo "12-level chain, 40 nodes per Browse, $(grep -o '"variableCount": [0-9]*' "$work/chain/expected.json" | grep -o '[0-9]*') variables expected"
echo "    $(counts "$work/chain.txt")"
