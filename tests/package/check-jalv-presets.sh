#!/usr/bin/env bash
# The LV2 bundle's factory presets in jalv, a host that shares no code with
# Grumvale, on a JACK server with no sound card: jalv's console lists them,
# and jalv loads each one by its URI and reports the parameter values the
# plug-in then holds, which must be the preset file's.
# jalv's console shows no parameter values (it prints LV2 parameters as if
# they were ports, all 0), so the loads go through its GTK front end with its
# generic controls on the X display ctest runs under (Xvfb in CI), whose dump
# of what the plug-in tells its UI holds the values.
# Usage: check-jalv-presets.sh BUNDLE PLUGIN-URI PRESET-DIR
set -euo pipefail
bundle="$(cd "$1" && pwd)"
uri="$2"
preset_dir="$(cd "$3" && pwd)"
source "$(dirname "${BASH_SOURCE[0]}")/host-fixture.sh"

for tool in jalv jalv.gtk3 jackd jack_wait sordi; do
  command -v "$tool" > /dev/null || { echo "FAIL: no $tool; scripts/install-deps.sh installs it"; exit 1; }
done
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a bash "$0" "$bundle" "$uri" "$preset_dir"
fi

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

work="$(mktemp -d)"
trap 'stop_jack_server; rm -rf "$work"' EXIT

# Only this bundle, whatever else the machine has installed.
mkdir "$work/lv2"
ln -s "$bundle" "$work/lv2/"
export LV2_PATH="$work/lv2"
# GTK without a session bus or a settings daemon.
export NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory
start_jack_server "$work"

factory_presets "$preset_dir" > "$work/presets"
[ -s "$work/presets" ] || { echo "FAIL: no preset files in $preset_dir"; exit 1; }
awk -F '\t' -v uri="$uri" '{ print uri ":preset" $1 " (" $2 ")" }' "$work/presets" | sort > "$work/expected"

echo "== jalv's console: presets"
listed="$(printf 'presets\n' | timeout -k 5 60 jalv "$uri" 2> "$work/console.err")" \
  || { fail "jalv's console failed:"; cat "$work/console.err"; }
grep -E "^(> )?$uri:preset" <<< "$listed" | sed 's/^> //' | sort > "$work/listed"
cat "$work/listed"
diff -u "$work/expected" "$work/listed" > "$work/presets.diff" \
  || fail "jalv lists other presets than the preset files:"$'\n'"$(cat "$work/presets.diff")"

# The values a host starts from, where the plug-in reports no change.
sordi -i turtle -o ntriples "$bundle/dsp.ttl" "file://$bundle/dsp.ttl" \
  | awk -v own="<$uri:" '
      index($1, own) == 1 && $2 == "<http://lv2plug.in/ns/lv2core#default>" {
          id = substr($1, length(own) + 1); sub(/>$/, "", id)
          value = $3; sub(/^"/, "", value); sub(/".*$/, "", value)
          print id, value
      }' > "$work/defaults"
[ -s "$work/defaults" ] || { echo "FAIL: no parameter defaults in dsp.ttl"; exit 1; }

# Runs jalv's GTK front end on one preset until the plug-in's reports to the
# UI have stopped coming, and prints them as "parameter value" lines.
values_reported_for() {
  local preset="$1" dump="$work/dump" count last=-1 still=0
  stdbuf -oL jalv.gtk3 --generic-ui --dump --preset "$preset" "$uri" < /dev/null > "$dump" 2> "$work/gtk.err" &
  local jalv_pid=$!
  for _ in $(seq 150); do
    sleep 0.2
    kill -0 "$jalv_pid" 2> /dev/null || break
    count="$(grep -c 'patch:value' "$dump" || true)"
    if [ "$count" -gt 0 ] && [ "$count" -eq "$last" ]; then
      still=$((still + 1))
      [ "$still" -lt 5 ] || break
    else
      still=0
    fi
    last="$count"
  done
  if kill "$jalv_pid" 2> /dev/null; then
    timeout 10 tail --pid="$jalv_pid" -f /dev/null || kill -9 "$jalv_pid" 2> /dev/null || true
  fi
  wait "$jalv_pid" 2> /dev/null || true
  grep -q '^Plugin: ' "$dump" || { cat "$work/gtk.err" >&2; return 1; }
  awk -v own="<$uri:" '
      /^## Plugin => UI/ { reply = 1; next }
      /^## / { reply = 0; next }
      reply && $1 == "patch:property" && index($2, own) == 1 {
          id = substr($2, length(own) + 1); sub(/>$/, "", id)
      }
      reply && $1 == "patch:value" && id != "" {
          value = $2; sub(/^"/, "", value); sub(/".*$/, "", value)
          print id, value; id = ""
      }' "$dump"
}

# "Default" holds every parameter at its default.
awk '{ print "<PARAM id=\"" $1 "\" value=\"" $2 "\"/>" }' "$work/defaults" > "$work/default.grmv"

echo "== jalv.gtk3 --preset: the values the plug-in reports"
while IFS=$'\t' read -r number label file; do
  preset="$uri:preset$number"
  file="${file:-$work/default.grmv}"
  if ! values_reported_for "$preset" > "$work/reported"; then
    fail "jalv.gtk3 did not run the plug-in with <$preset>"
    continue
  fi
  # Each parameter as the host sees it, the last value reported or else the
  # default, against the file's value.
  mismatches="$(awk '
      FILENAME == ARGV[1] { shown[$1] = $2; next }
      FILENAME == ARGV[2] { if (!($1 in shown)) shown[$1] = $2; known[$1] = 1; next }
      match($0, /<PARAM id="[A-Za-z0-9]+" value="[^"]*"/) {
          split(substr($0, RSTART, RLENGTH), part, "\"")
          id = part[2]; want = part[4] + 0
          if (!(id in known)) { print "  " id ": not a parameter of the bundle"; next }
          have = shown[id] + 0
          tolerance = 1e-4 * (want < 0 ? -want : want) + 1e-5
          if (have - want > tolerance || want - have > tolerance)
              print "  " id ": jalv shows " shown[id] ", the file holds " part[4]
      }' "$work/reported" "$work/defaults" "$file")"
  echo "$preset ($label): $(wc -l < "$work/reported") values reported: $(tr '\n' ' ' < "$work/reported")"
  [ -z "$mismatches" ] || fail "<$preset> in jalv is not ${file##*/}:"$'\n'"$mismatches"
done < "$work/presets"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all good"
