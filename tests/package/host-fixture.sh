# What the package tests that run Grumvale in another host share: a JACK
# server of their own and the factory presets the plug-in must offer.
# Sourced; the caller sets "set -euo pipefail" and cleans up "$work".

# Starts a JACK server on the dummy driver, which needs no sound card, no
# realtime rights and no D-Bus, under a name no other server on the machine
# has; its clients find it through JACK_DEFAULT_SERVER and start no other.
# Sets jackd_pid; the caller stops it.
start_jack_server() {
  local work="$1"
  export JACK_DEFAULT_SERVER="grumvale-test-$$" JACK_NO_START_SERVER=1
  jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 > "$work/jackd.log" 2>&1 &
  jackd_pid=$!
  timeout 20 jack_wait --server "$JACK_DEFAULT_SERVER" --wait > /dev/null 2>&1 \
    || { echo "FAIL: the JACK server did not start:"; cat "$work/jackd.log"; exit 1; }
}

stop_jack_server() {
  [ -z "${jackd_pid:-}" ] || { kill "$jackd_pid" 2> /dev/null; wait "$jackd_pid" 2> /dev/null || true; }
}

# The plug-in's programs, a line "NUMBER<tab>LABEL<tab>FILE" each, counted
# from 1 as LV2 presets are: "Default" first, which has no file, then the
# factory presets as their files name them: "02 Deep Sub Under Synth.grmv"
# is the third.
factory_presets() {
  local file name
  printf '1\tDefault\t\n'
  for file in "$1"/*.grmv; do
    [ -e "$file" ] || continue
    name="$(basename "$file" .grmv)"
    printf '%d\t%s\t%s\n' "$((10#${name%% *} + 1))" "${name#* }" "$file"
  done | sort -n
}
