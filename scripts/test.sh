#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs the whole test suite,
# whose package check makes the Debian package from this same build.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$build"

# JUCE asks gsettings for the desktop theme whenever a window starts. Without
# a session bus, its dconf backend has D-Bus start one from the display
# (dbus-launch), whose daemons outlive the run; a run must leave nothing behind.
export GSETTINGS_BACKEND="${GSETTINGS_BACKEND:-memory}"
export DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-disabled:}"

# The plug-in's window and JUCE's hosting want a display; Xvfb provides one.
xvfb-run -a ctest --test-dir "$build" --output-on-failure --timeout 900
