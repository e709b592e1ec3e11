#!/usr/bin/env node
// Reference measurement with node-opcua as the client: the complete browse our own client does.
//
//   node bench/opcua_node_client_browse.js opc.tcp://127.0.0.1:PORT [--expected FILE] [--security MODE:POLICY]
//
// From Objects (i=85), forward hierarchical references with subtypes, every node class followed,
// each node once, BrowseNext for continuation points; then DisplayName, DataType and AccessLevel
// of every Variable in Reads of at most MaxNodesPerRead operations. Prints:
//   variables N    requests R (Browse, BrowseNext and Read sent after the session is active)
//   ms T (browse and reads)    total_ms T (with connect and session)
// --expected FILE compares the result with the expected.json written by tests/peers/opcua_server.js.
// --security SignAndEncrypt:Basic256Sha256 (for example) connects over that endpoint; the default is None:None.
"use strict";

const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { createRequire } = require("node:module");
const util = require("node:util");

// node-opcua logs with console.log; keep stdout for this script's own lines.
console.log = (...items) => process.stderr.write(`${util.format(...items)}\n`);
const peersRequire = createRequire(path.resolve(__dirname, "..", "tests", "peers", "package.json"));
const {
  OPCUAClient,
  OPCUACertificateManager,
  MessageSecurityMode,
  SecurityPolicy,
  BrowseDirection,
  AttributeIds,
  NodeClass,
  NodeId,
  NodeIdType,
  StatusCodes,
  VariableIds
} = peersRequire("node-opcua");

function usage() {
  process.stderr.write(
    "usage: node bench/opcua_node_client_browse.js opc.tcp://127.0.0.1:PORT [--expected FILE] [--security MODE:POLICY]\n"
  );
  process.exit(2);
}

const say = (line) => process.stdout.write(`${line}\n`);

const args = process.argv.slice(2);
let endpointUrl = "";
let expectedFile = "";
let securityMode = MessageSecurityMode.None;
let securityPolicy = SecurityPolicy.None;
for (let i = 0; i < args.length; i++) {
  if (args[i] === "--expected" && args[i + 1]) expectedFile = args[++i];
  else if (args[i] === "--security" && args[i + 1]) {
    const [mode, policy] = args[++i].split(":");
    if (!(mode in MessageSecurityMode) || !(policy in SecurityPolicy)) usage();
    securityMode = MessageSecurityMode[mode];
    securityPolicy = SecurityPolicy[policy];
  }
  else if (!endpointUrl && args[i].startsWith("opc.tcp://")) endpointUrl = args[i];
  else usage();
}
if (!endpointUrl) usage();

const hierarchical = new NodeId(NodeIdType.NUMERIC, 33, 0);
const hasSubtype = new NodeId(NodeIdType.NUMERIC, 45, 0);

function browseDescription(nodeId) {
  return {
    nodeId,
    referenceTypeId: hierarchical,
    includeSubtypes: true,
    browseDirection: BrowseDirection.Forward,
    nodeClassMask: 0,
    resultMask: 0x3f
  };
}

async function completeBrowse(session, limits, stats) {
  const start = new NodeId(NodeIdType.NUMERIC, 85, 0);
  const visited = new Set([start.toString()]);
  const queue = [start];
  const variables = [];

  const take = (references) => {
    for (const ref of references || []) {
      if (ref.nodeId.serverIndex) continue; // another server's node
      const nodeId = new NodeId(ref.nodeId.identifierType, ref.nodeId.value, ref.nodeId.namespace);
      const key = nodeId.toString();
      if (visited.has(key)) continue;
      visited.add(key);
      queue.push(nodeId);
      if (ref.nodeClass === NodeClass.Variable) variables.push(nodeId);
    }
  };

  const perBrowse = limits.maxNodesPerBrowse || 1000;
  while (queue.length > 0) {
    const batch = queue.splice(0, perBrowse);
    const results = await session.browse(batch.map(browseDescription));
    const retry = [];
    let continuationPoints = [];
    results.forEach((result, i) => {
      if (result.statusCode.equals(StatusCodes.BadNoContinuationPoints)) {
        retry.push(batch[i]);
        stats.noContinuationPoint++;
        return;
      }
      if (result.statusCode.isNotGood()) throw new Error(`Browse ${batch[i].toString()}: ${result.statusCode.toString()}`);
      take(result.references);
      if (result.continuationPoint && result.continuationPoint.length) continuationPoints.push(result.continuationPoint);
    });
    while (continuationPoints.length > 0) {
      stats.continuationPoints += continuationPoints.length;
      const next = await session.browseNext(continuationPoints, false);
      continuationPoints = [];
      for (const result of next) {
        if (result.statusCode.isNotGood()) throw new Error(`BrowseNext: ${result.statusCode.toString()}`);
        take(result.references);
        if (result.continuationPoint && result.continuationPoint.length) continuationPoints.push(result.continuationPoint);
      }
    }
    queue.unshift(...retry);
  }
  return variables;
}

async function readAttributes(session, variables, limits) {
  const nodesToRead = [];
  for (const nodeId of variables) {
    nodesToRead.push({ nodeId, attributeId: AttributeIds.DisplayName });
    nodesToRead.push({ nodeId, attributeId: AttributeIds.DataType });
    nodesToRead.push({ nodeId, attributeId: AttributeIds.AccessLevel });
  }
  const perRead = limits.maxNodesPerRead || 1000;
  const values = [];
  for (let i = 0; i < nodesToRead.length; i += perRead) {
    values.push(...(await session.read(nodesToRead.slice(i, i + perRead))));
  }
  return variables.map((nodeId, k) => ({
    nodeId,
    displayName: values[3 * k],
    dataType: values[3 * k + 1],
    accessLevel: values[3 * k + 2]
  }));
}

async function readLimits(session) {
  const ids = [
    VariableIds.Server_ServerCapabilities_OperationLimits_MaxNodesPerBrowse,
    VariableIds.Server_ServerCapabilities_OperationLimits_MaxNodesPerRead
  ];
  const values = await session.read(ids.map((i) => ({ nodeId: new NodeId(NodeIdType.NUMERIC, i, 0), attributeId: AttributeIds.Value })));
  const number = (dv) => (dv.statusCode.isGood() && typeof dv.value.value === "number" ? dv.value.value : 0);
  return { maxNodesPerBrowse: number(values[0]), maxNodesPerRead: number(values[1]) };
}

function key(nodeId) {
  switch (nodeId.identifierType) {
    case NodeIdType.NUMERIC:
      return `${nodeId.namespace}|numeric|${nodeId.value}`;
    case NodeIdType.STRING:
      return `${nodeId.namespace}|string|${nodeId.value}`;
    case NodeIdType.GUID:
      return `${nodeId.namespace}|guid|${nodeId.value.toLowerCase()}`;
    default:
      return `${nodeId.namespace}|opaque|${Buffer.from(nodeId.value).toString("hex")}`;
  }
}

// Follows HasSubtype upwards to a built-in type (1..25); enumerations count as Int32.
async function builtInType(session, dataTypeId, cache) {
  const chain = [];
  let id = dataTypeId;
  for (let guard = 0; guard < 64; guard++) {
    const k = id.toString();
    if (cache.has(k)) break;
    if (id.namespace === 0 && id.identifierType === NodeIdType.NUMERIC) {
      if (id.value === 29) cache.set(k, 6);
      else if (id.value >= 1 && id.value <= 25) cache.set(k, id.value);
      if (cache.has(k)) break;
    }
    chain.push(k);
    const result = await session.browse({
      nodeId: id,
      referenceTypeId: hasSubtype,
      includeSubtypes: false,
      browseDirection: BrowseDirection.Inverse,
      nodeClassMask: 0,
      resultMask: 0x3f
    });
    const parent = result.references && result.references[0];
    if (!parent) throw new Error(`data type ${k} has no supertype`);
    id = new NodeId(parent.nodeId.identifierType, parent.nodeId.value, parent.nodeId.namespace);
  }
  const resolved = cache.get(id.toString());
  for (const k of chain) cache.set(k, resolved);
  return resolved;
}

async function compareWithExpected(session, rows, file) {
  const expected = JSON.parse(fs.readFileSync(file, "utf8"));
  const want = new Map(expected.variables.map((v) => [`${v.ns}|${v.idType}|${v.id}`, v]));
  const cache = new Map();
  const problems = [];
  for (const row of rows) {
    const k = key(row.nodeId);
    const w = want.get(k);
    if (!w) {
      problems.push(`unexpected ${k}`);
      continue;
    }
    want.delete(k);
    const displayName = row.displayName.value.value && row.displayName.value.value.text;
    const accessLevel = row.accessLevel.value.value;
    const dataType = await builtInType(session, row.dataType.value.value, cache);
    if (displayName !== w.displayName) problems.push(`${k}: displayName ${displayName} != ${w.displayName}`);
    if (accessLevel !== w.accessLevel) problems.push(`${k}: accessLevel ${accessLevel} != ${w.accessLevel}`);
    if (dataType !== w.dataType) problems.push(`${k}: dataType ${dataType} != ${w.dataType}`);
  }
  for (const k of want.keys()) problems.push(`missing ${k}`);
  say(`expected ${expected.variables.length} mismatches ${problems.length}`);
  for (const p of problems.slice(0, 20)) say(`  ${p}`);
  return problems.length === 0;
}

async function main() {
  const pki = path.join(os.tmpdir(), "lantrov-bench-node-opcua-pki");
  const client = OPCUAClient.create({
    applicationName: "lantrov-bench-node-opcua-client",
    endpointMustExist: false,
    securityMode,
    securityPolicy,
    connectionStrategy: { maxRetry: 0, initialDelay: 100, maxDelay: 200 },
    clientCertificateManager: new OPCUACertificateManager({
      rootFolder: pki,
      automaticallyAcceptUnknownCertificate: true,
      disableFileWatchers: true
    })
  });

  const t0 = performance.now();
  await client.connect(endpointUrl);
  const session = await client.createSession();

  const counts = { BrowseRequest: 0, BrowseNextRequest: 0, ReadRequest: 0, other: 0 };
  const send = client.performMessageTransaction.bind(client);
  client.performMessageTransaction = (request, callback) => {
    const name = request.constructor.name;
    counts[name in counts ? name : "other"]++;
    return send(request, callback);
  };
  const stats = { continuationPoints: 0, noContinuationPoint: 0 };

  const t1 = performance.now();
  const limits = await readLimits(session);
  const variables = await completeBrowse(session, limits, stats);
  const rows = await readAttributes(session, variables, limits);
  const t2 = performance.now();
  const requests = counts.BrowseRequest + counts.BrowseNextRequest + counts.ReadRequest + counts.other;

  const unreadable = rows.filter((r) => !r.displayName.statusCode.isGood() || !r.dataType.statusCode.isGood() || !r.accessLevel.statusCode.isGood());
  say(`variables ${rows.length}`);
  say(`requests ${requests}`);
  say(`ms ${(t2 - t1).toFixed(1)}`);
  say(`total_ms ${(t2 - t0).toFixed(1)}`);
  say(
    `detail browse ${counts.BrowseRequest} browse_next ${counts.BrowseNextRequest} read ${counts.ReadRequest}` +
      ` continuation_points ${stats.continuationPoints} no_continuation_point ${stats.noContinuationPoint}` +
      ` max_nodes_per_browse ${limits.maxNodesPerBrowse} max_nodes_per_read ${limits.maxNodesPerRead} unreadable ${unreadable.length}`
  );

  let ok = unreadable.length === 0;
  if (expectedFile) ok = (await compareWithExpected(session, rows, expectedFile)) && ok;

  await session.close();
  await client.disconnect();
  process.exit(ok ? 0 : 1);
}

main().catch((err) => {
  process.stderr.write(`opcua_node_client_browse: ${err && err.stack ? err.stack : err}\n`);
  process.exit(1);
});
