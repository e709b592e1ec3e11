// The update window.
