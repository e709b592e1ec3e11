// The server browsing dialog.
