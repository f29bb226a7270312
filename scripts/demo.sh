#!/usr/bin/env bash
# Renders Morsello's demo: a spoken voice ("Front Center", which alsa-utils installs) turned into a
# texture that evolves over 17 seconds, stereo at 48000 Hz.
#   0 s   the words, smeared: long grains read as the voice runs at 0.3 of its speed
#   3 s   a cloud from anywhere in the words, gliding a fifth up, spread wide
#   7 s   short, dense grains scattered in pitch: a shimmer
#  11 s   the loop narrows to "Center", an octave down, long grains gliding downwards: a drone
#  16.5 s a soft stop; the file ends when the last grain has faded
# Usage: demo.sh RENDERER OUTPUT [more renderer options]
set -euo pipefail
renderer="$1" output="$2"
shift 2
voice=/usr/share/sounds/alsa/Front_Center.wav
if [ ! -r "$voice" ]; then
  # Without alsa-utils: a plucked chord that sox makes stands in for the voice.
  voice="$(dirname "$output")/demo-source.wav"
  sox -n -r 48000 -b 16 -c 1 "$voice" synth 1.4 pluck C3 pluck G3 pluck E4 fade 0 1.4 0.3 norm -3
fi
at() { local seconds="$1"; shift; for move; do echo "--at" "$((seconds * 48000 / 10)):$move"; done; }
# shellcheck disable=SC2046 # each move is one word
"$renderer" -o "$output" --sound "$voice" --stereo --rate 48000 --seconds 20 \
  --set ChangeTime=192 --set OutputAmp=360 --set LoopStart=230 --set LoopLength=3584 --set SfRate=1200 \
  --set LoopStartRnd=130 --set GrainFreq=9806 --set GrainLength=561 --set PanRnd=180 --set GrainPitchRnd=12 \
  $(at 30 LoopStartRnd=256 GrainPitch=8487 PanRnd=256) \
  $(at 70 GrainLength=205 GrainFreq=12120 GrainPitchRnd=140) \
  $(at 110 LoopStart=2295 LoopLength=1434 GrainPitch=3511 GrainLength=724 GrainFreq=9806 GrainPitchRnd=30 Gliss=-300) \
  --stop-at $((165 * 48000 / 10)) "$@"
