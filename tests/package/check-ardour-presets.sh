#!/usr/bin/env bash
# The factory presets in Ardour, run headless by its Lua interpreter on a JACK
# server with no sound card: the LV2 bundle's presets and the VST3's program
# list, as its preset menu offers them, each one loading.
# Usage: check-ardour-presets.sh LV2-BUNDLE VST3-BUNDLE PLUGIN-URI PRESET-DIR
set -euo pipefail
lv2_bundle="$(cd "$1" && pwd)"
vst3_bundle="$(cd "$2" && pwd)"
uri="$3"
preset_dir="$(cd "$4" && pwd)"
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/host-fixture.sh"

for tool in ardour7-lua jackd jack_wait; do
  command -v "$tool" > /dev/null || { echo "FAIL: no $tool; scripts/install-deps.sh installs it"; exit 1; }
done
scanner="$(dpkg -L ardour 2> /dev/null | grep '/ardour-vst3-scanner$' || true)"
[ -x "$scanner" ] || { echo "FAIL: no ardour-vst3-scanner in the ardour package"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

work="$(mktemp -d)"
trap 'stop_jack_server; rm -rf "$work"' EXIT

# A home of its own, so that Ardour reads no user's configuration and finds
# the VST3 only in ~/.vst3, and only this LV2 bundle.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME/.vst3" "$work/lv2"
ln -s "$vst3_bundle" "$HOME/.vst3/"
ln -s "$lv2_bundle" "$work/lv2/"
export LV2_PATH="$work/lv2"
start_jack_server "$work"

# Ardour lists a VST3 once its scanner has described it in the cache; its
# window runs the scanner when the plug-in manager rescans.
LD_LIBRARY_PATH="$(dirname "$scanner")" timeout 60 "$scanner" --quiet "$HOME/.vst3/$(basename "$vst3_bundle")" \
  || fail "ardour-vst3-scanner cannot read the VST3"

factory_presets "$preset_dir" > "$work/presets"
[ -s "$work/presets" ] || { echo "FAIL: no preset files in $preset_dir"; exit 1; }

echo "== ardour7-lua"
timeout -k 5 120 ardour7-lua "$here/ardour-presets.lua" "$work/session" "$uri" Grumvale > "$work/ardour.out" 2>&1 \
  || fail "ardour7-lua failed with $?"
grep -v '^\[WARNING\]: No synth for midi-audition' "$work/ardour.out"
grep '^FAIL: ' "$work/ardour.out" > /dev/null && failures=$((failures + 1))

awk -F '\t' -v uri="$uri" '{ print "LV2 " uri ":preset" $1 "\t" $2 }' "$work/presets" | sort > "$work/expected-lv2"
grep '^LV2 ' "$work/ardour.out" | sort > "$work/listed-lv2" || true
diff -u "$work/expected-lv2" "$work/listed-lv2" > "$work/lv2.diff" \
  || fail "Ardour offers other LV2 presets than the preset files:"$'\n'"$(cat "$work/lv2.diff")"

awk -F '\t' '{ print "VST3 " ($1 - 1) "\t" $2 }' "$work/presets" > "$work/expected-vst3"
grep '^VST3 ' "$work/ardour.out" > "$work/listed-vst3" || true
diff -u "$work/expected-vst3" "$work/listed-vst3" > "$work/vst3.diff" \
  || fail "Ardour offers another VST3 program list than the preset files:"$'\n'"$(cat "$work/vst3.diff")"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all good"
