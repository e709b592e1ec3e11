// lantrov-cli import against the node-opcua test server.
