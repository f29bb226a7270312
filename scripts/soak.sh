#!/usr/bin/env bash
# Soak run (not part of the tests): the real program under Xvfb on a JACK dummy server of its own
# plays a dense stereo patch for a long time. Every interval it samples the program's resident
# memory and CPU time and the counts of soak-watch (the server's xruns, and gaps: the output ran
# dry); at the end Escape ends the program and a summary is printed.
#
#   bash scripts/soak.sh [--minutes N | --seconds N] [--interval SECONDS] [--period FRAMES]
#                        [--server-rate HZ] [--buffers COUNT FRAMES] [--patch "NAME=VALUE ..."]
#
# Defaults: 30 minutes, a sample a minute, server period 1024 at 22050 Hz (the program's own rate,
# so a gap is exact silence), the program's 8 buffers of 4096 frames. --server-rate also sets the
# program's rate, --buffers its ring, --patch the patch it plays instead of the dense one. It costs
# about one core. The summary adds what the status bar's load pane showed last and at its highest.
# Exit status 0 when the program played to the end, exited by itself with status 0 and no gap was
# heard.
set -euo pipefail

seconds=1800 interval=60 period=1024 rate=22050 buffers="" patch=""
while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) seconds=$(($2 * 60)); shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --interval) interval=$2; shift 2 ;;
    --period) period=$2; shift 2 ;;
    --server-rate) rate=$2; shift 2 ;;
    --buffers) buffers="$2 $3"; shift 3 ;;
    --patch) patch=$2; shift 2 ;;
    --private-shm) private_shm=1; shift ;;
    *) echo "soak.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

# JACK keeps its registry in /dev/shm, which has room for eight servers on the machine; as root the
# run takes a /dev/shm of its own.
if [ "${private_shm:-0}" = 1 ]; then
  mount -t tmpfs -o mode=1777 tmpfs /dev/shm
elif [ "$(id -u)" -eq 0 ] && command -v unshare > /dev/null; then
  exec unshare --mount --propagation private -- bash "$0" --seconds "$seconds" --interval "$interval" \
    --period "$period" --server-rate "$rate" ${buffers:+--buffers $buffers} ${patch:+--patch "$patch"} \
    --private-shm
fi

source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
build="$MORSELLO_ROOT/build/release"
morsello_build "$build" -DCMAKE_BUILD_TYPE=Release -DMORSELLO_TESTS=OFF > /dev/null

source "$MORSELLO_ROOT/scripts/headless.sh"

# The program reads its banks from Patches/ beside itself: a copy of it gets a bank A whose slot 1
# is the dense patch: about 300 grains a second of nearly four seconds each, spread and detuned,
# at a level where the sum of some thousand grains hardly clips.
cp "$build/src/morsello" "$work/morsello"
mkdir "$work/Patches"
# shellcheck disable=SC2086  # the patch is a list of words
"$build/tools/soak-watch/soak-bank" "$work/Patches/A.mbk" ${patch:-GrainFreq=15000 GrainLength=2000 PanRnd=256 \
  GrainPitchRnd=40 OutputAmp=16}

# The program's settings: its rate is the server's, its ring as asked (count in the low byte,
# frames above); two output channels, soft stop and loop restart (options 1 + 2 + 4).
mkdir -p "$work/config/Tonesmiths"
read -r count frames <<< "${buffers:-8 4096}"
printf '[General]\nSample%%20rate=%d\nSound%%20buffers=%d\nSound%%20options=7\n' "$rate" \
  $(( (frames << 8) | count )) > "$work/config/Tonesmiths/Morsello.conf"

morsello_start_jack "morsello-soak-$$" "$rate" "$period"
"$build/tools/soak-watch/soak-watch" "$interval" > "$work/watch.log" 2>&1 &
watcher=$!
pids+=("$watcher")

Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp > "$work/display" 2> "$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

# Settings of its own, so that it starts from the defaults and leaves yours alone.
SFDIR="$work" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb MORSELLO_TRACE="$work/trace" "$work/morsello" \
  > "$work/morsello.log" 2>&1 &
program=$!
pids+=("$program")
timeout 30 xdotool search --sync --onlyvisible --name '^Morsello$' windowfocus --sync > /dev/null
# Default Patch, and the arrow key clicks slot 1 below it; then Play.
xdotool key alt+u; sleep 0.5; xdotool key Down; sleep 0.5
xdotool key alt+p

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$program/status"; }
# User and system CPU time in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$program/stat"; }
ticks_per_second=$(getconf CLK_TCK)
watch_counts() { tail -n 1 "$work/watch.log"; }

printf '%8s %9s %6s %7s %6s\n' elapsed RSS/MB CPU/% xruns gaps
start=$(date +%s)
rss_first="" rss_min="" rss_max=0 cpu_before=$(cpu_ticks) alive=1
while :; do
  sleep "$interval"
  now=$(date +%s)
  if ! kill -0 "$program" 2> /dev/null; then alive=0; break; fi
  rss=$(rss_kb) cpu=$(cpu_ticks)
  read -r _ _ xruns _ gaps _ <<< "$(watch_counts)"
  share=$(( (cpu - cpu_before) * 100 / (ticks_per_second * interval) ))
  cpu_before=$cpu
  rss_first=${rss_first:-$rss}
  [ -z "$rss_min" ] || [ "$rss" -lt "$rss_min" ] && rss_min=$rss
  [ "$rss" -gt "$rss_max" ] && rss_max=$rss
  printf '%7ds %9s %6d %7d %6d\n' $((now - start)) "$(awk -v kb="$rss" 'BEGIN { printf "%.1f", kb / 1024 }')" \
    "$share" "${xruns:-0}" "${gaps:-0}"
  [ $((now - start)) -ge "$seconds" ] && break
done

status=1
if [ "$alive" = 1 ]; then
  total_cpu=$(cpu_ticks)
  xdotool key Escape
  for _ in $(seq 300); do kill -0 "$program" 2> /dev/null || break; sleep 0.1; done
  status=0
  wait "$program" || status=$?
fi
kill -INT "$watcher"
wait "$watcher" 2> /dev/null || true
read -r _ _ xruns _ gaps _ silent _ longest _ heard _ stereo <<< "$(watch_counts)"
elapsed=$(( $(date +%s) - start ))

echo
echo "Soak summary: $((elapsed / 60)) min $((elapsed % 60)) s, server period $period at $rate Hz"
if [ "$alive" = 0 ]; then
  echo "  the program died while playing; its output:"
  sed 's/^/    /' "$work/morsello.log"
else
  echo "  program exit status after Escape: $status"
  echo "  CPU: $(( total_cpu * 100 / (ticks_per_second * elapsed) )) % of one core on average"
fi
echo "  RSS: first sample $((${rss_first:-0} / 1024)) MB, lowest $((${rss_min:-0} / 1024)) MB, highest $((rss_max / 1024)) MB"
echo "  server xruns: $xruns"
echo "  gaps (the output ran dry): $gaps, $silent frames in all, the longest $longest frames"
echo "  load pane, last: $(grep '^load ' "$work/trace" | tail -n 1 | cut -c6-)"
echo "  load pane, highest: $(grep -o '^load Load [0-9]*' "$work/trace" | cut -c11- | sort -n | tail -n 1) %"
echo "  sound heard: $(( heard / rate )) s, the two channels differing in $(( stereo * 100 / (heard > 0 ? heard : 1) )) % of its frames"
[ "$alive" = 1 ] && [ "$status" = 0 ] && [ "$gaps" = 0 ]
