#!/usr/bin/env bash
# Runs a command inside a private desktop: an Xvfb server on a free display,
# its own D-Bus session and the accessibility bus, so that a test can drive
# the program's windows as a screen reader user would. Everything started
# here is ended when the command ends.
set -euo pipefail

for tool in Xvfb dbus-run-session /usr/libexec/at-spi-bus-launcher; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "run_in_desktop: $tool is missing (scripts/install-deps installs it)" >&2
        exit 1
    fi
done

display_file=$(mktemp)
# -noreset: by default the server resets whenever its last client leaves and
# refuses connections meanwhile, which a program starting just then meets.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$display_file"' EXIT
for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
done
if [ ! -s "$display_file" ]; then
    echo "run_in_desktop: Xvfb did not start" >&2
    exit 1
fi
display=$(head -n 1 "$display_file")
# The server is announced once it listens; still, wait until its socket takes connections.
for _ in $(seq 100); do
    if /usr/bin/python3 -c 'import socket,sys; s=socket.socket(socket.AF_UNIX); s.connect(sys.argv[1])' \
        "/tmp/.X11-unix/X$display" 2>/dev/null; then
        break
    fi
    sleep 0.1
done
export DISPLAY=":$display"
# Qt exposes its windows on the accessibility bus without waiting for a screen reader to ask.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

dbus-run-session -- bash -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    launcher=$!
    trap "kill $launcher 2>/dev/null || true" EXIT
    "$@"
' desktop "$@" 2> >(grep -v -E "Failed to set fd limit|Activating service|Successfully activated|SpiRegistry daemon" >&2)
