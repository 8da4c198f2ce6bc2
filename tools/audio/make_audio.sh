#!/usr/bin/env bash
# Makes every sound clip of the game: tools/audio/make_audio.sh [OUT_DIR]
# synth.py draws the tonal layers and loops, sox adds the noise layers (air, impacts),
# espeak-ng reads the station announcement; sox then levels each clip to its peak and
# encodes it as mono Ogg Vorbis at quality 3. Needs sox, libsox-fmt-all and espeak-ng
# (scripts/setup.sh --tools).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-$root/assets/audio}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rate=22050
SOX=(sox -R -V1)   # -R: the same noise on every run, so the clips do not change needlessly

/usr/bin/python3 "$here/synth.py" "$work" >/dev/null

# encode IN NAME PEAK_DB [EFFECTS...]: level the peak to PEAK_DB and write NAME.ogg
encode() {
  local in=$1 name=$2 peak=$3
  shift 3
  "${SOX[@]}" "$in" -r "$rate" -c 1 -C 3 "$out/$name.ogg" "$@" gain -n "$peak"
}

# One-shots end on a short fade so the last sample is silence; loops are left untouched
# (synth.py made them periodic), only levelled.
oneshot() { encode "$1" "$2" "$3" fade 0 -0 0.03; }

# --- brake: a valve thump, the air blowing off, the blocks squealing -------------------
"${SOX[@]}" -n -r $rate -c 1 "$work/hiss.wav" synth 2.6 whitenoise highpass 1800 lowpass 7500 \
  fade h 0.015 2.6 2.2
"${SOX[@]}" -n -r $rate -c 1 "$work/thump.wav" synth 0.22 brownnoise lowpass 260 fade q 0.003 0.22 0.2
"${SOX[@]}" "$work/layer_squeal.wav" "$work/squeal.wav" pad 0.3 0.3
"${SOX[@]}" -m -v 0.7 "$work/hiss.wav" -v 0.35 "$work/squeal.wav" -v 0.9 "$work/thump.wav" "$work/brake.wav"
oneshot "$work/brake.wav" BRAKE -3

# --- crash: a heavy boom, two metal clangs, debris bursts -------------------------------
"${SOX[@]}" -n -r $rate -c 1 "$work/boom.wav" synth 2.2 brownnoise lowpass 380 fade q 0.004 2.2 2.0
"${SOX[@]}" -n -r $rate -c 1 "$work/burst.wav" synth 0.28 whitenoise highpass 1200 fade q 0.002 0.28 0.26
"${SOX[@]}" "$work/burst.wav" "$work/burst2.wav" pad 0.17 lowpass 5000
"${SOX[@]}" "$work/burst.wav" "$work/burst3.wav" pad 0.46 highpass 2500
"${SOX[@]}" "$work/burst.wav" "$work/burst4.wav" pad 0.8 lowpass 3000
"${SOX[@]}" "$work/layer_clang.wav" "$work/clang2.wav" pitch -380 pad 0.33
"${SOX[@]}" -m -v 1.0 "$work/boom.wav" -v 0.6 "$work/layer_clang.wav" -v 0.45 "$work/clang2.wav" \
  -v 0.5 "$work/burst.wav" "$work/crash_a.wav"
"${SOX[@]}" -m -v 1.0 "$work/crash_a.wav" -v 0.35 "$work/burst2.wav" -v 0.3 "$work/burst3.wav" \
  -v 0.25 "$work/burst4.wav" "$work/crash.wav" overdrive 6 reverb 30 50 70
oneshot "$work/crash.wav" trainCrash01 -3

# --- station announcement: the chime, then the voice through a platform speaker ---------
espeak-ng -v en-gb -s 140 -p 38 -w "$work/voice_raw.wav" \
  "The train now arriving at platform one is the service to Eastfield. Please stand clear of the edge."
"${SOX[@]}" "$work/voice_raw.wav" -r $rate -c 1 "$work/voice.wav" highpass 280 lowpass 3400 \
  compand 0.02,0.25 -60,-60,-30,-14,-10,-8,0,-6 0 -90 0.1 reverb 30 50 45 gain -n -3
"${SOX[@]}" "$work/layer_chime.wav" "$work/chime.wav" gain -n -5
"${SOX[@]}" "$work/chime.wav" "$work/voice.wav" "$work/announcement.wav"
oneshot "$work/announcement.wav" "train station announcement" -2

# --- the rest come straight from synth.py ----------------------------------------------
# Horns are dense (reed tones): a lower peak gives them about the loudness of the rest.
oneshot "$work/trainHorn.wav" trainHorn -5
oneshot "$work/train_horn_02.wav" train_horn_02 -5
oneshot "$work/trainBell.wav" trainBell -1.5
oneshot "$work/coin.wav" coin -3
oneshot "$work/button_click.wav" button_click -4
oneshot "$work/level_complete.wav" level_complete -2
oneshot "$work/level_failed.wav" level_failed -2
# Engines and wheels play under everything else for minutes at a time: keep them lower.
for loop in engine_slow engine_medium engine_fast electric_slow electric_medium electric_fast \
  steam_slow steam_medium steam_fast; do encode "$work/$loop.wav" "$loop" -7; done
encode "$work/rail_clack.wav" rail_clack -4
encode "$work/brake_squeal.wav" brake_squeal -9
# The wheels' and the chimney's beats repeat many times a second: level them under the horn.
oneshot "$work/steam_chuff.wav" steam_chuff -4
oneshot "$work/rail_joint.wav" rail_joint -5

echo "audio: $(ls "$out"/*.ogg | wc -l) clips in $out"
