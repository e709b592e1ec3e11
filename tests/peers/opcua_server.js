#!/usr/bin/env node
// OPC UA test peer for Lantrov's own OPC UA client.
//
//   node tests/peers/opcua_server.js --port PORT --pki DIR [--big N] [--max-refs N] [--max-cps N]
//                                    [--chain LEVELS] [--per-browse N]
//                                    [--policies P1,P2,...] [--modes M1,M2,...]
//
// Listens on 127.0.0.1 only, prints "READY <port>" once it accepts connections, and stops on
// SIGTERM/SIGINT. DIR receives the server's PKI folders (client certificates are accepted) and
// expected.json: every Variable that a complete forward hierarchical browse from Objects (i=85)
// must report, with its identifier, DisplayName, built-in data type and AccessLevel.
//
// Endpoints: every security mode of --modes (None, Sign, SignAndEncrypt) with every policy of
// --policies (None, Basic128Rsa15, Basic256, Basic256Sha256, Aes128_Sha256_RsaOaep,
// Aes256_Sha256_RsaPss) that goes with it; by default None/None and Basic256Sha256 Sign and
// SignAndEncrypt. The RSA PKCS#1 v1.5 decryption of Basic128Rsa15 needs node started with
// --security-revert=CVE-2023-46809 on node 20. Users: anonymous, and operator with password secret
// (on the None endpoint the password token asks for Basic256Sha256).
// Limits: --per-browse nodes per Browse (default 50) and 50 per Read; at most --max-refs references
// per Browse result (default 16) and --max-cps continuation points per session (default 2): once a
// Browse has used them up, its remaining operations answer BadNoContinuationPoints.
// --chain LEVELS adds a folder Chain with LEVELS nested levels, each holding 7 variables and the next
// level (default 0: no Chain), where a browse that fills its batches level by level runs part-full.
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const util = require("node:util");
// node-opcua logs with console.log; keep stdout for this script's own lines.
console.log = (...items) => process.stderr.write(`${util.format(...items)}\n`);
const opcua = require("node-opcua");

const {
  OPCUAServer,
  OPCUACertificateManager,
  ServerSession,
  SessionContext,
  AnonymousIdentityToken,
  MessageSecurityMode,
  SecurityPolicy,
  RegisterServerMethod,
  BrowseDescription,
  BrowseDirection,
  AttributeIds,
  NodeClass,
  NodeId,
  NodeIdType,
  DataType,
  Variant,
  VariantArrayType,
  StatusCodes
} = opcua;

function parseArgs(argv) {
  const opts = {
    port: 0,
    pki: "",
    big: 5000,
    maxRefs: 16,
    maxCps: 2,
    chain: 0,
    perBrowse: 50,
    policies: ["None", "Basic256Sha256"],
    modes: ["None", "Sign", "SignAndEncrypt"]
  };
  const lists = { "--policies": ["policies", SecurityPolicy], "--modes": ["modes", MessageSecurityMode] };
  const ints = {
    "--port": "port",
    "--big": "big",
    "--max-refs": "maxRefs",
    "--max-cps": "maxCps",
    "--chain": "chain",
    "--per-browse": "perBrowse"
  };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const v = argv[i + 1];
    if (a in ints) {
      if (v === undefined || !/^\d+$/.test(v)) fail(`${a} needs a non-negative integer`);
      opts[ints[a]] = Number(v);
      i++;
    } else if (a in lists) {
      const [key, known] = lists[a];
      const names = (v || "").split(",").filter((n) => n);
      if (names.length === 0 || names.some((n) => !(n in known))) fail(`${a} needs names from ${Object.keys(known).join(" ")}`);
      opts[key] = names;
      i++;
    } else if (a === "--pki") {
      if (!v) fail("--pki needs a folder");
      opts.pki = path.resolve(v);
      i++;
    } else {
      fail(`unknown argument ${a}`);
    }
  }
  if (!opts.port || opts.port > 65535) fail("--port PORT is required");
  if (!opts.pki) fail("--pki DIR is required");
  return opts;
}

function fail(message) {
  process.stderr.write(`opcua_server: ${message}\n`);
  process.exit(2);
}

const opts = parseArgs(process.argv.slice(2));

// Per-session diagnostic objects would add Variables under Objects/Server while a client is
// connected; leaving them out keeps the browsable address space equal to expected.json.
ServerSession.prototype._createSessionObjectInAddressSpace = function () {
  this.sessionObject = null;
  return false;
};

// This node-opcua version has no server-side limit on references per node: it only honours the
// client's requestedMaxReferencesPerNode. Cap it here so continuation points are always used.
class PeerServer extends OPCUAServer {
  _on_BrowseRequest(message, channel) {
    const request = message.request;
    const asked = request.requestedMaxReferencesPerNode;
    if (opts.maxRefs > 0 && (!asked || asked > opts.maxRefs)) {
      request.requestedMaxReferencesPerNode = opts.maxRefs;
    }
    return super._on_BrowseRequest(message, channel);
  }
}

const users = { operator: "secret" };

function ns1(type, value) {
  return new NodeId(type, value, 1);
}

// node-opcua holds 64-bit integers as [high 32 bits, low 32 bits].
function int64Parts(value) {
  const u = BigInt.asUintN(64, value);
  return [Number(u >> 32n), Number(u & 0xffffffffn)];
}

function buildAddressSpace(server) {
  const addressSpace = server.engine.addressSpace;
  const ns = addressSpace.getOwnNamespace();
  if (ns.index !== 1) throw new Error(`own namespace has index ${ns.index}, expected 1`);
  const objects = addressSpace.rootFolder.objects;

  const scalar = (parent, id, name, dataType, value, extra = {}) =>
    ns.addVariable({
      componentOf: parent,
      nodeId: id,
      browseName: name,
      dataType,
      value: { dataType: value.dataType, arrayType: VariantArrayType.Scalar, value: value.value },
      accessLevel: "CurrentRead",
      userAccessLevel: "CurrentRead",
      ...extra
    });

  // Types: one variable per built-in scalar type, plus derived and enumerated ones.
  const types = ns.addFolder(objects, { nodeId: ns1(NodeIdType.STRING, "Types"), browseName: "Types" });
  const valveMode = ns.addEnumerationType({
    nodeId: ns1(NodeIdType.STRING, "ValveMode"),
    browseName: "ValveMode",
    enumeration: ["Closed", "Open", "Auto"]
  });
  const samples = [
    ["Boolean", DataType.Boolean, true],
    ["SByte", DataType.SByte, -100],
    ["Byte", DataType.Byte, 200],
    ["Int16", DataType.Int16, -30000],
    ["UInt16", DataType.UInt16, 60000],
    ["Int32", DataType.Int32, -2000000000],
    ["UInt32", DataType.UInt32, 4000000000],
    ["Int64", DataType.Int64, int64Parts(-9000000000000000000n)],
    ["UInt64", DataType.UInt64, int64Parts(18000000000000000000n)],
    ["Float", DataType.Float, 3.25],
    ["Double", DataType.Double, Math.PI],
    ["String", DataType.String, "Grüße, Lantrov"],
    ["DateTime", DataType.DateTime, new Date(Date.UTC(2024, 0, 2, 3, 4, 5))],
    ["Guid", DataType.Guid, "0D4A5B6C-1E2F-4A3B-9C8D-7E6F5A4B3C2D"],
    ["ByteString", DataType.ByteString, Buffer.from([0x00, 0x01, 0xfe, 0xff])]
  ];
  for (const [name, dt, value] of samples) {
    scalar(types, ns1(NodeIdType.STRING, `Types.${name}`), name, DataType[dt], { dataType: dt, value });
  }
  scalar(types, ns1(NodeIdType.STRING, "Types.Duration"), "Duration", "Duration", {
    dataType: DataType.Double,
    value: 1500
  });
  scalar(types, ns1(NodeIdType.STRING, "Types.UtcTime"), "UtcTime", "UtcTime", {
    dataType: DataType.DateTime,
    value: new Date(Date.UTC(2020, 5, 6, 7, 8, 9))
  });
  scalar(types, ns1(NodeIdType.STRING, "Types.ServerState"), "ServerState", new NodeId(NodeIdType.NUMERIC, 852, 0), {
    dataType: DataType.Int32,
    value: 0
  });
  scalar(types, ns1(NodeIdType.STRING, "Types.ValveMode"), "ValveMode", valveMode, {
    dataType: DataType.Int32,
    value: 2
  });

  // Ids: the four identifier kinds, numeric ones beyond the Int32 range.
  const ids = ns.addFolder(objects, { nodeId: ns1(NodeIdType.NUMERIC, 3000000000), browseName: "Ids" });
  scalar(ids, ns1(NodeIdType.NUMERIC, 4294967295), "NumericMax", "UInt32", { dataType: DataType.UInt32, value: 1 });
  scalar(ids, ns1(NodeIdType.NUMERIC, 2147483648), "NumericInt32Plus1", "UInt32", { dataType: DataType.UInt32, value: 2 });
  scalar(ids, ns1(NodeIdType.NUMERIC, 0), "NumericZero", "UInt32", { dataType: DataType.UInt32, value: 3 });
  scalar(ids, ns1(NodeIdType.STRING, "Ids/with spaces; and=signs ü"), "StringId", "String", {
    dataType: DataType.String,
    value: "s"
  });
  scalar(ids, ns1(NodeIdType.GUID, "72962B91-FA75-4AE6-8D28-B404DC7DAF63"), "GuidId", "Int32", {
    dataType: DataType.Int32,
    value: 4
  });
  scalar(ids, ns1(NodeIdType.BYTESTRING, Buffer.from([0xde, 0xad, 0xbe, 0xef, 0x00, 0x01])), "OpaqueId", "Int32", {
    dataType: DataType.Int32,
    value: 5
  });
  const guidObject = ns.addObject({
    organizedBy: ids,
    nodeId: ns1(NodeIdType.GUID, "00000000-0000-0000-0000-000000000001"),
    browseName: "GuidObject"
  });
  scalar(guidObject, ns1(NodeIdType.BYTESTRING, Buffer.from("opaque-child", "utf8")), "OpaqueChild", "Double", {
    dataType: DataType.Double,
    value: 6.5
  });

  // Plant: nested folders and objects, variables with variable children, a reference loop,
  // and the three access levels.
  const plant = ns.addFolder(objects, { nodeId: ns1(NodeIdType.STRING, "Plant"), browseName: "Plant" });
  const area = ns.addFolder(plant, { nodeId: ns1(NodeIdType.STRING, "Plant.Area1"), browseName: "Area1" });
  const line = ns.addObject({ organizedBy: area, nodeId: ns1(NodeIdType.STRING, "Plant.Area1.Line1"), browseName: "Line1" });
  const cell = ns.addObject({
    componentOf: line,
    nodeId: ns1(NodeIdType.STRING, "Plant.Area1.Line1.Cell1"),
    browseName: "Cell1"
  });
  const deep = ns.addObject({
    componentOf: cell,
    typeDefinition: "FolderType",
    nodeId: ns1(NodeIdType.STRING, "Plant.Area1.Line1.Cell1.Deep"),
    browseName: "Deep"
  });
  deep.addReference({ referenceType: "Organizes", nodeId: plant.nodeId }); // loop back up
  deep.addReference({ referenceType: "Organizes", nodeId: area.nodeId });

  ns.addAnalogDataItem({
    componentOf: cell,
    nodeId: ns1(NodeIdType.STRING, "Plant.Temperature"),
    browseName: "Temperature",
    dataType: "Double",
    value: new Variant({ dataType: DataType.Double, value: 21.5 }),
    engineeringUnitsRange: { low: -40, high: 150 },
    engineeringUnits: opcua.standardUnits.degree_celsius
  });
  const motor = ns.addVariable({
    componentOf: cell,
    nodeId: ns1(NodeIdType.STRING, "Plant.Motor"),
    browseName: "Motor",
    dataType: "Double",
    value: { dataType: DataType.Double, value: 1450 }
  });
  const setpoint = ns.addVariable({
    componentOf: motor,
    nodeId: ns1(NodeIdType.STRING, "Plant.Motor.Setpoint"),
    browseName: "Setpoint",
    dataType: "Double",
    value: { dataType: DataType.Double, value: 1500 }
  });
  ns.addVariable({
    componentOf: setpoint,
    nodeId: ns1(NodeIdType.STRING, "Plant.Motor.Setpoint.Limit"),
    browseName: "Limit",
    dataType: "Double",
    value: { dataType: DataType.Double, value: 3000 }
  });
  ns.addVariable({
    propertyOf: motor,
    nodeId: ns1(NodeIdType.STRING, "Plant.Motor.Unit"),
    browseName: "Unit",
    dataType: "String",
    value: { dataType: DataType.String, value: "rpm" }
  });

  scalar(deep, ns1(NodeIdType.STRING, "Plant.ReadOnly"), "ReadOnly", "Int32", { dataType: DataType.Int32, value: 7 });
  scalar(deep, ns1(NodeIdType.STRING, "Plant.WriteOnly"), "WriteOnly", "Int32", { dataType: DataType.Int32, value: 0 }, {
    accessLevel: "CurrentWrite",
    userAccessLevel: "CurrentWrite"
  });
  scalar(deep, ns1(NodeIdType.STRING, "Plant.ReadWrite"), "ReadWrite", "Int32", { dataType: DataType.Int32, value: 9 }, {
    accessLevel: "CurrentRead | CurrentWrite",
    userAccessLevel: "CurrentRead | CurrentWrite"
  });

  // Chain: levels nested one in the other, a few variables on each.
  let level = objects;
  for (let depth = 1; depth <= opts.chain; depth++) {
    level = ns.addFolder(level, { nodeId: ns1(NodeIdType.STRING, `Chain.L${depth}`), browseName: depth === 1 ? "Chain" : `L${depth}` });
    for (let k = 0; k < 7; k++) {
      ns.addVariable({
        componentOf: level,
        nodeId: ns1(NodeIdType.STRING, `Chain.L${depth}.V${k}`),
        browseName: `V${k}`,
        dataType: "Int32",
        value: { dataType: DataType.Int32, value: k },
        accessLevel: "CurrentRead",
        userAccessLevel: "CurrentRead"
      });
    }
  }

  // Big: many variables in one folder.
  const big = ns.addFolder(objects, { nodeId: ns1(NodeIdType.STRING, "Big"), browseName: "Big" });
  const width = String(Math.max(opts.big, 1)).length;
  for (let k = 0; k < opts.big; k++) {
    const name = `V${String(k).padStart(width, "0")}`;
    ns.addVariable({
      componentOf: big,
      nodeId: ns1(NodeIdType.NUMERIC, 1000000 + k),
      browseName: name,
      dataType: "Double",
      value: { dataType: DataType.Double, value: k },
      accessLevel: "CurrentRead",
      userAccessLevel: "CurrentRead"
    });
  }
}

// The built-in type (1..25) a DataType node stands for; enumerations count as Int32.
function builtInTypeOf(addressSpace, dataTypeId) {
  let node = addressSpace.findNode(dataTypeId);
  for (let guard = 0; node && guard < 64; guard++) {
    const id = node.nodeId;
    if (id.namespace === 0 && id.identifierType === NodeIdType.NUMERIC) {
      if (id.value === 29) return DataType.Int32; // Enumeration
      if (id.value >= 1 && id.value <= 25) return id.value;
    }
    node = node.subtypeOfObj;
  }
  throw new Error(`cannot resolve data type ${dataTypeId.toString()}`);
}

function describeId(nodeId) {
  switch (nodeId.identifierType) {
    case NodeIdType.NUMERIC:
      return { idType: "numeric", id: nodeId.value };
    case NodeIdType.STRING:
      return { idType: "string", id: nodeId.value };
    case NodeIdType.GUID:
      return { idType: "guid", id: nodeId.value.toLowerCase() };
    case NodeIdType.BYTESTRING:
      return { idType: "opaque", id: Buffer.from(nodeId.value).toString("hex") };
    default:
      throw new Error(`unexpected identifier type ${nodeId.identifierType}`);
  }
}

// Walks the address space as an anonymous session sees it, with the server's own browse.
async function expectedVariables(server) {
  const addressSpace = server.engine.addressSpace;
  const session = {
    userIdentityToken: new AnonymousIdentityToken({ policyId: "anonymous" }),
    channel: { securityMode: MessageSecurityMode.None, securityPolicy: SecurityPolicy.None },
    getSessionId: () => NodeId.nullNodeId,
    getEndpointUrl: () => null
  };
  const context = new SessionContext({ session, server });
  const start = new NodeId(NodeIdType.NUMERIC, 85, 0);
  const visited = new Set([start.toString()]);
  let frontier = [start];
  const variables = [];
  while (frontier.length > 0) {
    const descriptions = frontier.map(
      (nodeId) =>
        new BrowseDescription({
          nodeId,
          referenceTypeId: new NodeId(NodeIdType.NUMERIC, 33, 0), // HierarchicalReferences
          includeSubtypes: true,
          browseDirection: BrowseDirection.Forward,
          nodeClassMask: 0,
          resultMask: 0x3f
        })
    );
    const results = await server.engine.browseWithAutomaticExpansion(descriptions, context);
    frontier = [];
    for (const result of results) {
      if (result.statusCode.isNotGood()) throw new Error(`browse failed: ${result.statusCode.toString()}`);
      for (const ref of result.references || []) {
        if (ref.nodeId.serverIndex) continue;
        const nodeId = new NodeId(ref.nodeId.identifierType, ref.nodeId.value, ref.nodeId.namespace);
        const key = nodeId.toString();
        if (visited.has(key)) continue;
        visited.add(key);
        frontier.push(nodeId);
        if (ref.nodeClass === NodeClass.Variable) variables.push(nodeId);
      }
    }
  }
  return variables.map((nodeId) => {
    const node = addressSpace.findNode(nodeId);
    const displayName = node.readAttribute(context, AttributeIds.DisplayName);
    const accessLevel = node.readAttribute(context, AttributeIds.AccessLevel);
    if (displayName.statusCode !== StatusCodes.Good || accessLevel.statusCode !== StatusCodes.Good) {
      throw new Error(`cannot read attributes of ${nodeId.toString()}`);
    }
    return {
      ns: nodeId.namespace,
      ...describeId(nodeId),
      displayName: displayName.value.value.text,
      dataType: builtInTypeOf(addressSpace, node.dataType),
      accessLevel: accessLevel.value.value
    };
  });
}

function compareEntries(a, b) {
  if (a.ns !== b.ns) return a.ns - b.ns;
  if (a.idType !== b.idType) return a.idType < b.idType ? -1 : 1;
  if (typeof a.id === "number") return a.id - b.id;
  return a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
}

async function main() {
  fs.mkdirSync(opts.pki, { recursive: true });
  const serverCertificateManager = new OPCUACertificateManager({
    rootFolder: path.join(opts.pki, "pki", "server"),
    automaticallyAcceptUnknownCertificate: true,
    disableFileWatchers: true
  });
  const userCertificateManager = new OPCUACertificateManager({
    rootFolder: path.join(opts.pki, "pki", "user"),
    automaticallyAcceptUnknownCertificate: true,
    disableFileWatchers: true
  });

  const server = new PeerServer({
    port: opts.port,
    host: "127.0.0.1",
    hostname: "127.0.0.1",
    alternateHostname: [],
    registerServerMethod: RegisterServerMethod.HIDDEN,
    serverCertificateManager,
    userCertificateManager,
    serverInfo: {
      applicationUri: "urn:lantrov:test-peer:opcua-server",
      productUri: "urn:lantrov:test-peer",
      applicationName: { text: "Lantrov OPC UA test peer", locale: "en" }
    },
    securityPolicies: opts.policies.map((name) => SecurityPolicy[name]),
    securityModes: opts.modes.map((name) => MessageSecurityMode[name]),
    allowAnonymous: true,
    userManager: {
      isValidUser: (userName, password) => Object.hasOwn(users, userName) && users[userName] === password
    },
    serverCapabilities: {
      maxBrowseContinuationPoints: opts.maxCps,
      operationLimits: {
        maxNodesPerBrowse: opts.perBrowse,
        maxNodesPerRead: 50
      }
    }
  });

  await server.initialize();
  buildAddressSpace(server);
  await server.start();

  const variables = (await expectedVariables(server)).sort(compareEntries);
  const expected = {
    endpointUrl: `opc.tcp://127.0.0.1:${opts.port}`,
    namespaceArray: server.engine.addressSpace.getNamespaceArray().map((n) => n.namespaceUri),
    limits: {
      maxNodesPerBrowse: opts.perBrowse,
      maxNodesPerRead: 50,
      maxReferencesPerNode: opts.maxRefs,
      maxBrowseContinuationPoints: opts.maxCps
    },
    variableCount: variables.length,
    variables
  };
  const file = path.join(opts.pki, "expected.json");
  fs.writeFileSync(`${file}.tmp`, `${JSON.stringify(expected, null, 1)}\n`);
  fs.renameSync(`${file}.tmp`, file);

  let stopping = false;
  const stop = async () => {
    if (stopping) return;
    stopping = true;
    try {
      await server.shutdown(0);
    } finally {
      process.exit(0);
    }
  };
  process.on("SIGTERM", stop);
  process.on("SIGINT", stop);

  process.stdout.write(`READY ${opts.port}\n`);
}

main().catch((err) => {
  process.stderr.write(`opcua_server: ${err && err.stack ? err.stack : err}\n`);
  process.exit(1);
});
