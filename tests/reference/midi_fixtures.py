"""Writers of the files the MIDI sessions read: Standard MIDI Files and patch bank files."""

import struct


# ---------------------------------------------------------------------------
# Standard MIDI Files
# ---------------------------------------------------------------------------

def VariableLength(n):
    """A variable-length quantity: 7 bits a byte, most significant first."""
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def Tempo(microsecondsPerQuarter):
    return b'\xFF\x51\x03' + microsecondsPerQuarter.to_bytes(3, 'big')


def TextMeta(text):
    body = text.encode('ascii')
    return b'\xFF\x01' + VariableLength(len(body)) + body


def Sysex(body):
    return b'\xF0' + VariableLength(len(body) + 1) + bytes(body) + b'\xF7'


END_OF_TRACK = b'\xFF\x2F\x00'


def Track(events, runningStatus):
    """events: (delta ticks, bytes) with channel messages as tuples and metas or sysex as bytes.
    With runningStatus, a channel message with the status of the one before it leaves the status out;
    a meta or sysex in between breaks the run."""
    body = b''
    last = None
    for delta, event in events:
        body += VariableLength(delta)
        if isinstance(event, bytes):
            body += event
            last = None
            continue
        status, data = event[0], bytes(event[1:])
        body += data if runningStatus and status == last else bytes([status]) + data
        last = status
    body += VariableLength(0) + END_OF_TRACK
    return b'MTrk' + struct.pack('>I', len(body)) + body


def MidiFile(fileFormat, division, tracks):
    header = struct.pack('>HHH', fileFormat, len(tracks), division)
    return b'MThd' + struct.pack('>I', len(header)) + header + b''.join(tracks)


def SmpteDivision(framesPerSecond, ticksPerFrame):
    return ((256 - framesPerSecond) << 8) | ticksPerFrame


# ---------------------------------------------------------------------------
# Patch bank files
# ---------------------------------------------------------------------------

def BankFile(patches):
    """patches: (name, 28 values) in slot order."""
    data = b'Mbnk' + struct.pack('<II', 100, len(patches))
    for name, values in patches:
        encoded = name.encode('ascii') + b'\0'
        data += struct.pack('<B3xI', 1, len(encoded)) + encoded + struct.pack('<28i', *values)
    return data
