#!/usr/bin/env python3
"""Renders a table of sessions with morsello-render and with the reference model (render_reference.py) and
compares the WAV files byte for byte."""

import concurrent.futures
import math
import os
import struct
import subprocess
import sys
import tempfile

from midi_sessions import MIDI_SESSIONS, REFUSED_SESSIONS, MidiFixtures

HEADER_BYTES = 48
BLOCK_ALIGN_OFFSET = 32
REFERENCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'render_reference.py')

# name, morsello-render arguments (without -o); {mono}, {stereo}, {square} and {tiny} name the fixture sounds,
# {banks} and the MIDI sessions' files are named in midi_sessions.py
SESSIONS = [
    ('default patch', ['--frames', '30000']),
    ('every rnd control, stereo 48000', [
        '--frames', '30000', '--stereo', '--rate', '48000',
        '--set', 'LoopStartRnd=200', '--set', 'LoopLengthRnd=256', '--set', 'GrainFreqRnd=256',
        '--set', 'GrainLengthRnd=256', '--set', 'GrainPitchRnd=256', '--set', 'GlissRnd=256',
        '--set', 'AttackRnd=255', '--set', 'DecayRnd=255', '--set', 'PanRnd=256']),
    ('every a-> control on the test tone, stereo', [
        '--frames', '30000', '--stereo',
        '--set', 'SfRateAm=512', '--set', 'GrainFreqAm=-512', '--set', 'GrainLengthAm=512',
        '--set', 'GrainPitchAm=-512', '--set', 'GlissAm=512', '--set', 'OutputAmpAm=-512',
        '--set', 'PanRndAm=-256', '--set', 'PanRnd=100']),
    ('a-> controls following a mono sound', [
        '--frames', '30000', '--sound', '{mono}',
        '--set', 'SfRateAm=512', '--set', 'GrainFreqAm=-512', '--set', 'GrainLengthAm=512',
        '--set', 'GrainPitchAm=300', '--set', 'GlissAm=-512', '--set', 'OutputAmpAm=-512']),
    ('stereo sound, right channel, a->p and pan, backward loop', [
        '--frames', '30000', '--stereo', '--sound', '{stereo}', '--channels', 'right',
        '--set', 'PanRndAm=200', '--set', 'PanRnd=120', '--set', 'OutputAmpAm=300',
        '--set', 'SfRate=-3000', '--set', 'GrainPitchAm=-200']),
    ('negative pitch and gliss at 8000, hard stop', [
        '--frames', '30000', '--rate', '8000', '--stop-at', '20000', '--hard-stop',
        '--set', 'GrainPitch=-6144', '--set', 'Gliss=-1500', '--set', 'GlissRnd=60']),
    ('loop length 1 with random jumps: wraps both ways, negative lengths, sync grain', [
        '--frames', '30000', '--sync-grain', '--set', 'GrainLength=13',
        '--set', 'LoopLength=1', '--set', 'LoopLengthRnd=256', '--set', 'SfRate=8192',
        '--set', 'SfRateScale=513', '--set', 'LoopStartRnd=256']),
    ('loop running backward, sync grain, no restart, stereo', [
        '--frames', '30000', '--stereo', '--sync-grain', '--no-restart-loop', '--set', 'GrainLength=100',
        '--set', 'LoopLength=40', '--set', 'LoopLengthRnd=4', '--set', 'SfRate=-8192',
        '--set', 'SfRateScale=0']),
    ('glides and change times of 0 and below through --at, through a pitch of 0', [
        '--frames', '40000', '--buffer-frames', '1000', '--set', 'ChangeTime=256',
        '--set', 'GrainPitchAm=300', '--set', 'GrainFreq=9000',
        '--at', '2000:GrainPitch=12000', '--at', '3000:ChangeTime=-2', '--at', '4000:GrainPitch=3000',
        '--at', '6000:ChangeTime=0', '--at', '7000:GrainFreq=14000', '--at', '7000:ChangeTime=4096',
        '--at', '8000:GrainFreq=3000', '--at', '9000:ChangeTime=4', '--at', '9000:GrainPitch=1',
        '--at', '11000:GrainPitch=-1',
        '--at', '20000:ChangeTime=16', '--at', '20000:Gliss=2000', '--at', '21000:OutputAmp=1025']),
    ('soft stop of long grains inside attack and decay, stereo 44100, empty loudness table', [
        '--frames', '60000', '--rate', '44100', '--stereo', '--buffer-frames', '777',
        '--sound', '{tiny}', '--set', 'GrainPitchAm=200',
        '--set', 'GrainLength=2000', '--set', 'GrainFreq=9000', '--set', 'Attack=200',
        '--set', 'Decay=256', '--set', 'AttackRnd=100', '--stop-at', '8192']),
    ('long grains shortened to 1 frame by a->l on a loud sound, loudness read past the table', [
        '--frames', '20000', '--rate', '48000', '--stereo', '--sound', '{square}',
        '--set', 'GrainLength=4097', '--set', 'GrainLengthAm=-515', '--set', 'GrainFreq=8000',
        '--set', 'LoopStartRnd=256']),
    ('sliders at min-3, stereo 8000', [
        '--frames', '30000', '--stereo', '--rate', '8000',
        '--set', 'GrainLength=10', '--set', 'GrainFreq=22', '--set', 'GrainPitch=-16387',
        '--set', 'Attack=-3', '--set', 'Decay=-3', '--set', 'PanRnd=-3', '--set', 'PanRndAm=-259',
        '--set', 'OutputAmpAm=-515', '--set', 'LoopStart=-3', '--set', 'AttackRnd=-3',
        '--set', 'DecayRnd=-3', '--set', 'GrainLengthRnd=-3', '--set', 'LoopLength=-2']),
    ('sliders at max+1, stereo 48000', [
        '--frames', '20000', '--stereo', '--rate', '48000',
        '--set', 'GrainLength=500', '--set', 'GrainFreq=12000', '--set', 'GrainPitch=16385',
        '--set', 'Gliss=2049', '--set', 'GlissRnd=257', '--set', 'GlissAm=513', '--set', 'Attack=257',
        '--set', 'AttackRnd=256', '--set', 'Decay=257', '--set', 'DecayRnd=256', '--set', 'PanRnd=257',
        '--set', 'PanRndAm=257', '--set', 'OutputAmp=1025', '--set', 'GrainLengthRnd=257',
        '--set', 'GrainLengthAm=-513', '--set', 'LoopStart=4097', '--set', 'LoopStartRnd=257']),
    ('a stored patch with a value no slider gives, then a slider move, stereo', [
        '--seconds', '0.9', '--stereo', '--patch', '{banks}/C.mbk:1', '--set', 'GrainLength=700']),
    # The 32-bit frame counter wraps at 2^31 (12.4 hours at 48000 Hz) and at 2^32: a glide that
    # ended before the wrap stays on its target after it, one that runs across it moves and lands.
    ('frame counter crossing 2^31', [
        '--frames', '60000', '--buffer-frames', '1000', '--counter-start', str(2**31 - 30000),
        '--set', 'ChangeTime=16', '--set', 'GrainFreq=9000', '--at', '0:OutputAmp=900',
        '--at', '0:GrainLength=600', '--at', '26000:GrainPitch=9000', '--at', '27000:SfRate=-3000']),
    ('frame counter crossing 2^32, stereo', [
        '--frames', '60000', '--buffer-frames', '1000', '--stereo', '--counter-start', str(2**32 - 30000),
        '--set', 'ChangeTime=16', '--set', 'PanRnd=200', '--at', '0:OutputAmp=900',
        '--at', '0:GrainFreq=9000', '--at', '26000:GrainPitch=3000', '--at', '27000:Gliss=-700']),
]


def SwellSamples(rate, channels, frames):
    """Tones and noise under a slow swell, so the loudness table varies."""
    samples = []
    seed = 12345
    for i in range(frames):
        swell = 0.5 + 0.5 * math.sin(2 * math.pi * i / (rate * 0.37))
        for c in range(channels):
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            noise = (seed / 0x7FFFFFFF - 0.5) * 0.3
            x = swell * (0.7 * math.sin(2 * math.pi * 220 * (c + 1) * i / rate) + noise)
            samples.append(max(-32768, min(32767, int(x * 32767))))
    return samples


def SquareSamples(frames):
    """A near full-scale square wave: every loudness entry comes out at or next to 32767."""
    return [30000 if (i // 50) % 2 else -30000 for i in range(frames)]


def WriteFixtureSound(path, rate, channels, samples, extraChunk=b''):
    data = struct.pack(f'<{len(samples)}h', *samples)
    fmt = struct.pack('<HHIIHH', 1, channels, rate, rate * channels * 2, channels * 2, 16)
    body = (b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt)) + fmt + extraChunk
            + b'data' + struct.pack('<I', len(data)) + data)
    with open(path, 'wb') as f:
        f.write(b'RIFF' + struct.pack('<I', len(body)) + body)


def WriteFixtureSounds(workDir):
    """Writes the sounds the sessions name; returns their paths by name."""
    paths = {name: os.path.join(workDir, f'{name}.wav') for name in ('mono', 'stereo', 'square', 'tiny')}
    WriteFixtureSound(paths['mono'], 22050, 1, SwellSamples(22050, 1, 30000))
    oddChunk = b'LIST' + struct.pack('<I', 5) + b'odd!!\0'
    WriteFixtureSound(paths['stereo'], 44100, 2, SwellSamples(44100, 2, 50000), oddChunk)
    WriteFixtureSound(paths['square'], 22050, 1, SquareSamples(30000))
    WriteFixtureSound(paths['tiny'], 8000, 1, SwellSamples(8000, 1, 60))
    return paths


def FirstDifference(expected, actual):
    """Describes where two WAV files first differ, or returns None when they are equal."""
    if expected == actual:
        return None
    if expected[:HEADER_BYTES] != actual[:HEADER_BYTES]:
        return f"headers differ: {expected[:HEADER_BYTES].hex()} vs {actual[:HEADER_BYTES].hex()}"
    blockAlign = struct.unpack_from('<H', expected, BLOCK_ALIGN_OFFSET)[0]
    channels = blockAlign // 2
    common = min(len(expected), len(actual))
    offset = next((i for i in range(HEADER_BYTES, common) if expected[i] != actual[i]), common)
    frame = (offset - HEADER_BYTES) // blockAlign
    start = HEADER_BYTES + frame * blockAlign

    def FrameValues(wav):
        if start + blockAlign > len(wav):
            return 'end of file'
        return struct.unpack_from(f'<{channels}h', wav, start)

    return (f"first difference at frame {frame}: morsello-render {FrameValues(expected)}, "
            f"reference {FrameValues(actual)} (file sizes {len(expected)} and {len(actual)})")


def Run(command):
    """Runs one renderer; returns its exit code and its last line on stderr."""
    result = subprocess.run(command, capture_output=True, text=True)
    return result.returncode, result.stderr.strip()


def RunSession(renderer, workDir, index, name, arguments):
    expectedPath = os.path.join(workDir, f'{index}.render.wav')
    actualPath = os.path.join(workDir, f'{index}.reference.wav')
    for label, command in (('morsello-render', [renderer, '-o', expectedPath] + arguments),
                           ('reference', [sys.executable, REFERENCE, '-o', actualPath] + arguments)):
        code, error = Run(command)
        if code != 0:
            return f"{name}: {label} exited {code}: {error}"
    with open(expectedPath, 'rb') as f:
        expected = f.read()
    with open(actualPath, 'rb') as f:
        actual = f.read()
    difference = FirstDifference(expected, actual)
    return f"{name}: {difference}" if difference else None


def RunModelOnly(workDir, index, name, arguments):
    """A session not compared yet still has to render with the model."""
    code, error = Run([sys.executable, REFERENCE, '-o', os.path.join(workDir, f'{index}.model.wav')] + arguments)
    return f"{name}: reference exited {code}: {error}" if code != 0 else None


def RunBadInput(renderer, workDir, index, name, arguments):
    """Both renderers refuse the session with exit code 2 and write nothing."""
    for label, command in (('morsello-render', [renderer]), ('reference', [sys.executable, REFERENCE])):
        path = os.path.join(workDir, f'{index}.{label}.bad.wav')
        code, error = Run(command + ['-o', path] + arguments)
        if code != 2 or os.path.exists(path):
            return f"{name}: {label} exited {code} ({error}), expected 2 and no file"
    return None


def main(argv):
    if len(argv) != 1:
        print("usage: compare_sessions.py PATH_TO_MORSELLO_RENDER", file=sys.stderr)
        return 2
    renderer = argv[0]
    with tempfile.TemporaryDirectory() as workDir:
        files = WriteFixtureSounds(workDir)
        files.update(MidiFixtures(workDir))

        def Arguments(arguments):
            return [a.format(**files) for a in arguments]

        compared = [(name, arguments) for name, arguments in SESSIONS]
        compared += [(name, arguments) for name, arguments, skip in MIDI_SESSIONS if not skip]
        skipped = [(name, arguments, skip) for name, arguments, skip in MIDI_SESSIONS if skip]
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
            jobs = [pool.submit(RunSession, renderer, workDir, index, name, Arguments(arguments))
                    for index, (name, arguments) in enumerate(compared)]
            jobs += [pool.submit(RunModelOnly, workDir, f'skipped{index}', name, Arguments(arguments))
                     for index, (name, arguments, _) in enumerate(skipped)]
            jobs += [pool.submit(RunBadInput, renderer, workDir, index, name, Arguments(arguments))
                     for index, (name, arguments) in enumerate(REFUSED_SESSIONS)]
            failures = [job.result() for job in jobs]
    failures = [failure for failure in failures if failure]
    for failure in failures:
        print(failure)
    for name, _, reason in skipped:
        print(f"not compared: {name}: {reason}")
    print(f"{len(compared) + len(skipped) + len(REFUSED_SESSIONS) - len(failures)} of "
          f"{len(compared) + len(skipped) + len(REFUSED_SESSIONS)} sessions pass "
          f"({len(compared)} compared, {len(skipped)} rendered by the model alone, "
          f"{len(REFUSED_SESSIONS)} refused by both)")
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
