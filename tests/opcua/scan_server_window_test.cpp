// The server browsing dialog against the node-opcua test server.
