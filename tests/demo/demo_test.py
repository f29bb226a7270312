#!/usr/bin/env python3
"""The demo that start.sh renders: stereo 48000 Hz, 15 to 20 seconds, no sample within 1 dB of
full scale, sound all the way to the fade, and a texture that changes on the way.
Usage: demo_test.py DEMO_SCRIPT RENDERER"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave


def samples(path):
    with wave.open(path) as w:
        assert w.getnchannels() == 2, f"{w.getnchannels()} channels"
        assert w.getframerate() == 48000, f"{w.getframerate()} Hz"
        assert w.getsampwidth() == 2, f"{8 * w.getsampwidth()} bits"
        frames = w.getnframes()
        data = struct.unpack(f"<{2 * frames}h", w.readframes(frames))
    return data[0::2], data[1::2]


def dbfs(value):
    return 20 * math.log10(max(value, 1) / 32768)


def crossings_per_second(channel, start, end, rate=48000):
    part = channel[start * rate:end * rate]
    return sum((a < 0) != (b < 0) for a, b in zip(part, part[1:])) / (end - start)


def main():
    script, renderer = sys.argv[1:3]
    with tempfile.TemporaryDirectory() as scratch:
        demo = os.path.join(scratch, "demo.wav")
        subprocess.run(["bash", script, renderer, demo], check=True, stdout=subprocess.DEVNULL)
        left, right = samples(demo)
    seconds = len(left) / 48000
    peak = max(max(map(abs, left)), max(map(abs, right)))
    print(f"demo: {seconds:.3f} s, peak {dbfs(peak):.2f} dBFS")
    failures = []
    if not 15 <= seconds <= 20:
        failures.append(f"{seconds:.3f} s long")
    if dbfs(peak) >= -1.0:
        failures.append(f"peak {dbfs(peak):.2f} dBFS, not below -1 dBFS")
    # Every second up to the soft stop carries sound: no hole in the texture.
    for second in range(16):
        part = left[second * 48000:(second + 1) * 48000] + right[second * 48000:(second + 1) * 48000]
        rms = math.sqrt(sum(x * x for x in part) / len(part))
        if dbfs(rms) < -40:
            failures.append(f"second {second} is near silence ({dbfs(rms):.1f} dBFS RMS)")
    # The shimmer of short grains is bright, the drone an octave down dark.
    shimmer = crossings_per_second(left, 7, 11)
    drone = crossings_per_second(left, 12, 16)
    if not drone < 0.6 * shimmer:
        failures.append(f"the drone ({drone:.0f} crossings/s) is not darker than the shimmer ({shimmer:.0f})")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
