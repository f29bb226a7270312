#!/usr/bin/env python3
"""Writes the fuzz targets' seed files: sound files made by sox, crafted WAV files that take the
reader's less common paths, bank files as the program saves them, and the reproducers of the
faults found so far: in the corpus once mended, in unmended/ until then. The same bytes come out
at every run."""

import os
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'tests', 'reference'))
from grain_reference import SLIDER_TABLE  # noqa: E402

INT32_MIN = -(1 << 31)
INT32_MAX = (1 << 31) - 1
GRAIN_FREQ = 7
GRAIN_LENGTH_RND = 11


def Write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as out:
        out.write(data)


# ---------------------------------------------------------------------------
# WAV files
# ---------------------------------------------------------------------------

def Chunk(tag, payload, declared=None):
    size = len(payload) if declared is None else declared
    return tag + struct.pack('<I', size) + payload + (b'\0' if len(payload) % 2 else b'')


def Fmt(channels, rate, bits=16, tag=1, block_align=None, extra=b''):
    align = block_align if block_align is not None else channels * bits // 8
    return Chunk(b'fmt ', struct.pack('<HHIIHH', tag, channels, rate, rate * align, align, bits) + extra)


def Riff(*chunks):
    body = b'WAVE' + b''.join(chunks)
    return b'RIFF' + struct.pack('<I', len(body)) + body


def Samples(count, step=977):
    """A sawtooth of signed 16-bit samples."""
    return b''.join(struct.pack('<h', (i * step) % 65536 - 32768) for i in range(count))


def Sox(folder, name, channels, rate, effects, encoding=('-b', '16', '-e', 'signed-integer')):
    """sox without dither, so that the bytes are the same at every run."""
    os.makedirs(folder, exist_ok=True)
    subprocess.run(['sox', '-D', '-n', '-r', str(rate), '-c', str(channels), *encoding,
                    os.path.join(folder, name), 'synth', *effects], check=True)


def WriteWavSeeds(folder):
    Sox(folder, 'sine-mono-22050.wav', 1, 22050, ['0.02', 'sine', '440'])
    Sox(folder, 'two-tones-stereo-44100.wav', 2, 44100, ['0.01', 'sine', '300', 'sine', '500'])
    # 2100 and 2000 frames: enough blocks of 100 frames for a measured loudness table.
    Sox(folder, 'sweep-mono-8000.wav', 1, 8000, ['0.2625', 'sine', '100-2000'])
    Sox(folder, 'sweep-stereo-8000.wav', 2, 8000, ['0.25', 'sine', '100-2000', 'square', '50'])
    for name, data in REFUSED_WAVS:
        Write(folder, name, data)
    # Refused: 8 bits, and the extensible format sox writes for three channels.
    Sox(folder, 'eight-bit.wav', 1, 11025, ['0.005', 'sine', '440'], encoding=('-b', '8', '-e', 'unsigned-integer'))
    Sox(folder, 'extensible-three-channels.wav', 3, 8000, ['0.002', 'sine', '440'])

    # A longer format chunk, chunks before the data, one of them odd with its pad byte.
    Write(folder, 'chunks-before-data.wav',
          Riff(Fmt(3, 32000, extra=b'\0\0'), Chunk(b'fact', struct.pack('<I', 600)), Chunk(b'note', b'odd'),
               Chunk(b'data', Samples(3 * 600))))
    # Frames wider than their samples, and an odd last byte behind the whole frames.
    Write(folder, 'wide-frames-odd-data.wav', Riff(Fmt(1, 22050, block_align=4), Chunk(b'data', Samples(41) + b'\x7f')))
    Write(folder, 'one-frame-mono.wav', Riff(Fmt(1, 44100), Chunk(b'data', Samples(1))))
    Write(folder, 'rate-1-hz.wav', Riff(Fmt(1, 1), Chunk(b'data', Samples(64))))
    Write(folder, 'rate-16384000-hz.wav', Riff(Fmt(2, 16384000), Chunk(b'data', Samples(2 * 512))))
    # The data chunk promises more than the file holds.
    Write(folder, 'data-cut-short.wav', Riff(Fmt(1, 22050), Chunk(b'data', Samples(20), declared=400)))


def RiffLead(tag, rest):
    return tag + struct.pack('<I', len(rest)) + rest


# Files refused, one for each check of the reader, in the order it makes them.
REFUSED_WAVS = [
    ('shorter-than-the-lead.wav', b'RIFF\x04\0\0\0WAVE'),
    ('big-endian-rifx.wav', RiffLead(b'RIFX', b'WAVE' + Fmt(1, 22050) + Chunk(b'data', Samples(8)))),
    ('riff-not-wave.wav', RiffLead(b'RIFF', b'AVI ' + Fmt(1, 22050) + Chunk(b'data', Samples(8)))),
    ('format-chunk-not-first.wav', Riff(Chunk(b'LIST', b'INFO'), Fmt(1, 22050), Chunk(b'data', Samples(8)))),
    ('format-chunk-of-14.wav', Riff(Chunk(b'fmt ', struct.pack('<HHIIH', 1, 1, 22050, 44100, 2)), Chunk(b'data', Samples(8)))),
    ('format-chunk-cut-short.wav', RiffLead(b'RIFF', b'WAVEfmt ' + struct.pack('<IHH', 16, 1, 1))),
    ('no-channels.wav', Riff(Fmt(0, 22050, block_align=2), Chunk(b'data', Samples(8)))),
    ('block-align-under-the-channels.wav', Riff(Fmt(2, 22050, block_align=2), Chunk(b'data', Samples(8)))),
    ('rate-0-hz.wav', Riff(Fmt(1, 0), Chunk(b'data', Samples(8)))),
    ('rate-16384001-hz.wav', Riff(Fmt(1, 16384001), Chunk(b'data', Samples(8)))),
    ('format-chunk-past-the-end.wav', Riff(Chunk(b'fmt ', Fmt(1, 22050)[8:], declared=0x7FFFFFF0))),
    ('no-data-chunk.wav', Riff(Fmt(1, 22050), Chunk(b'LIST', b'INFOISFT\4\0\0\0sox\0'))),
    ('chunk-past-the-end.wav', Riff(Fmt(1, 22050), Chunk(b'junk', b'', declared=0x7FFFFFF0), Chunk(b'data', Samples(8)))),
    ('empty-data.wav', Riff(Fmt(1, 22050), Chunk(b'data', b''))),
    ('data-under-one-frame.wav', Riff(Fmt(3, 22050), Chunk(b'data', Samples(2)))),
    ('more-frames-than-the-phase.wav', Riff(Fmt(1, 22050), Chunk(b'data', Samples(8), declared=(1 << 29) + 2))),
    ('block-past-4-gb.wav', Riff(Fmt(1, 22050, block_align=0xFFF0), Chunk(b'data', Samples(8), declared=0xFFFFFFF0))),
]


def WriteWavReproducers(folder):
    # The zeroed tail behind the data grew as the sound shrank: 3.67 GB for 7 channels x 1 frame,
    # 268 MB for 4 stereo frames.
    Write(folder, 'seven-channels-one-frame.wav', Riff(Fmt(7, 22050), Chunk(b'data', Samples(7))))
    Write(folder, 'stereo-four-frames.wav', Riff(Fmt(2, 22050), Chunk(b'data', Samples(8))))
    # A data chunk that says 3.75 GB in a file of a hundred bytes: the block was allocated and zeroed
    # before the read found the file short.
    Write(folder, 'data-size-past-the-file.wav',
          Riff(Fmt(1, 22050, block_align=16), Chunk(b'data', Samples(32), declared=0xF0000000)))


# ---------------------------------------------------------------------------
# Bank files
# ---------------------------------------------------------------------------

def DefaultValues():
    return [lo + hi - default_pos for _, lo, hi, default_pos, _ in SLIDER_TABLE]


def Record(name, values):
    text = name.encode() + b'\0'
    return bytes([1, 0, 0, 0]) + struct.pack('<I', len(text)) + text + struct.pack('<28i', *values)


def Bank(patches, count=None):
    header = b'Mbnk' + struct.pack('<II', 100, len(patches) if count is None else count)
    return header + b''.join(Record(name, values) for name, values in patches)


def Lowest(margin=0):
    return [lo - margin for _, lo, _, _, _ in SLIDER_TABLE]


def Highest(margin=0):
    return [hi + margin for _, _, hi, _, _ in SLIDER_TABLE]


def InRange(seed):
    """Values spread over each slider's range by a fixed linear congruential sequence."""
    values = []
    for _, lo, hi, _, _ in SLIDER_TABLE:
        seed = (seed * 1664525 + 1013904223) % (1 << 32)
        values.append(lo + seed % (hi - lo + 1))
    return values


def RefusedBanks():
    """Files refused, one for each check of the reader, in the order it makes them."""
    one = Bank([('nibbet_sine', DefaultValues())])
    name_past_the_end = one[:16] + struct.pack('<I', 1000) + one[20:]
    return [
        ('shorter-than-the-header.mbk', one[:10]),
        ('wrong-magic.mbk', b'MBNK' + one[4:]),
        ('twenty-one-patches.mbk', Bank([('nibbet_sine', DefaultValues())] * 21)),
        ('name-past-the-end.mbk', name_past_the_end),
        ('patch-not-stored.mbk', one[:12] + b'\0' + one[13:]),
    ]


def WriteBankSeeds(folder):
    Write(folder, 'one-default-patch.mbk', Bank([('nibbet_sine', DefaultValues())]))
    for name, data in RefusedBanks():
        Write(folder, name, data)
    Write(folder, 'twenty-patches.mbk', Bank([(f'sounds/take{k}.wav', InRange(k)) for k in range(1, 21)]))
    mixed = [lo if k % 2 else hi for k, (_, lo, hi, _, _) in enumerate(SLIDER_TABLE)]
    Write(folder, 'slider-ends.mbk', Bank([('lowest', Lowest()), ('highest', Highest()), ('mixed', mixed)]))
    Write(folder, 'trailing-bytes.mbk', Bank([('nibbet_sine', DefaultValues())]) + b'trailer')
    Write(folder, 'no-patches.mbk', Bank([]))
    # The ends of what reading a bank may keep: three below the slider, one above.
    Write(folder, 'beyond-slider-ends.mbk', Bank([('below', Lowest(3)), ('above', Highest(1))]))
    # The record says two patches, the file holds one.
    Write(folder, 'count-past-records.mbk', Bank([('nibbet_sine', DefaultValues())], count=2))


def WriteBankReproducers(folder):
    # A GrainLengthRnd of 8,065,468 divides by zero in the grain spawner; the densest grains make it
    # happen within the first buffers.
    values = DefaultValues()
    values[GRAIN_LENGTH_RND] = 8065468
    values[GRAIN_FREQ] = SLIDER_TABLE[GRAIN_FREQ][2]
    Write(folder, 'grain-length-rnd-8065468.mbk', Bank([('nibbet_sine', values)]))
    Write(folder, 'int32-ends.mbk', Bank([('lowest', [INT32_MIN] * 28), ('highest', [INT32_MAX] * 28)]))


def main():
    WriteWavSeeds(os.path.join(HERE, 'corpus', 'wav_reader'))
    WriteWavReproducers(os.path.join(HERE, 'corpus', 'wav_reader'))
    WriteBankSeeds(os.path.join(HERE, 'corpus', 'bank_reader'))
    WriteBankReproducers(os.path.join(HERE, 'corpus', 'bank_reader'))


if __name__ == '__main__':
    main()
