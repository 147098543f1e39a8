#!/usr/bin/env bash
# The shipped plug-ins and application carry no plug-in host: none of JUCE's
# VST3 or LV2 hosting is compiled into them. The names are those of the
# hosting classes' type information, which stripping keeps. A program that
# hosts must show them, or the check has stopped seeing hosting code at all.
# Usage: check-no-plugin-host.sh HOSTING-PROGRAM SHIPPED-BINARY...
set -euo pipefail
marks='VST3PluginFormat|LV2PluginFormat'
host="$1"
shift

failures=0
hostingMarks() { strings "$1" | grep -Eo "$marks" | sort -u | tr '\n' ' ' || true; }

[ "$(hostingMarks "$host" | wc -w)" -eq 2 ] || { echo "FAIL: $host hosts, yet shows not both of $marks"; failures=1; }
for binary in "$@"; do
  [ -s "$binary" ] || { echo "FAIL: no $binary"; failures=1; continue; }
  found="$(hostingMarks "$binary")"
  if [ -n "$found" ]; then
    echo "FAIL: $binary holds hosting code: $found"
    failures=1
  else
    echo "ok: $binary ($(stat -c %s "$binary") bytes)"
  fi
done
exit "$failures"
