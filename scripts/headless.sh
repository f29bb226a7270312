#!/usr/bin/env bash
# What the scripts that run the real program without a desktop share: a work directory and
# background processes that go when the script ends, and a JACK dummy server of their own.
# Sourced by screenshots.sh and soak.sh.

work="$(mktemp -d)"
pids=()
morsello_cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap morsello_cleanup EXIT

# morsello_start_jack NAME RATE PERIOD: jackd with the dummy backend under that name, made the
# default server of this script's programs; returns once it takes clients.
morsello_start_jack() {
  export JACK_DEFAULT_SERVER="$1"
  jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r "$2" -p "$3" > "$work/jackd.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do jack_lsp > /dev/null 2>&1 && break; sleep 0.1; done
}
