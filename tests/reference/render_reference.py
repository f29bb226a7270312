#!/usr/bin/env python3
"""Renders a morsello-render session to WAV with the reference model: the engine of grain_reference.py,
MIDI messages from the command line and from a MIDI file, and program changes on start-up banks."""

import argparse
import math
import struct
import sys

from bank_reference import Banks, ClickButton, ReadPatchSlot, ReadStartupBanks, RecallValues
from grain_reference import (PARAM_NAMES, SLIDER_TABLE, BadInput, InitEngine, InitParameterStore,
                             LoadSoundfile, Output, OutputConfig, OutputFormat, RenderBuffer,
                             SetFromSlider, SoundfileError, StartPlayback, StopPlayback,
                             CloseOutput, TogglePlay, Wrap32)
from midi_reference import (CLICK_CONTROL, MidiState, ApplyShortMessage, DecodeNoteResponse,
                            LimitStoredPercents, ParseResponseSetting, ParseShortMessage)
from smf_reader import ReadMidiFile

def WavHeader(fmt, dataSize):
    tag, channels, rate, avgBytes, blockAlign, bits, extra = fmt
    return (b'RIFF' + struct.pack('<I', dataSize + 40) + b'WAVE' + b'fmt ' + struct.pack('<I', 20)
            + struct.pack('<HHIIHHH', tag, channels, rate, avgBytes, blockAlign, bits, extra)
            + b'\0\0' + b'data' + struct.pack('<I', dataSize))


def ParseAssignment(text):
    name, sep, value = text.partition('=')
    if not sep or name not in PARAM_NAMES:
        raise ValueError(f"bad parameter assignment: {text}")
    index = PARAM_NAMES.index(name)
    value = int(value)
    _, lo, hi, _, _ = SLIDER_TABLE[index]
    if not lo - 3 <= value <= hi + 1:
        raise ValueError(f"{name}={value} is outside {lo - 3}..{hi + 1}")
    return index, value


def ParseTimedAssignment(text):
    frame, sep, assignment = text.partition(':')
    if not sep:
        raise ValueError(f"bad timed assignment: {text}")
    return (int(frame),) + ParseAssignment(assignment)


class TimedEvent(argparse.Action):
    """Keeps --at and --midi in one list, in command-line order."""

    def __call__(self, parser, namespace, values, option_string=None):
        kind = 'slider' if option_string == '--at' else 'midi'
        namespace.timed.append((kind,) + values)


def ParseMidiChannel(text):
    channel = int(text)
    if not 0 <= channel <= 16:
        raise ValueError(f"MIDI channel {channel} is outside 0..16")
    return channel


def ParseArguments(argv):
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('-o', dest='output', required=True)
    parser.add_argument('--sound')
    parser.add_argument('--channels', choices=['left', 'right', 'both'])
    parser.add_argument('--rate', type=int, default=22050)
    parser.add_argument('--stereo', action='store_true')
    parser.add_argument('--buffer-frames', type=int, default=4096)
    parser.add_argument('--frames', type=int)
    parser.add_argument('--seconds', type=float)
    parser.add_argument('--patch')
    parser.add_argument('--set', action='append', default=[], type=ParseAssignment)
    parser.add_argument('--at', action=TimedEvent, dest='timed', default=[], type=ParseTimedAssignment)
    parser.add_argument('--midi', action=TimedEvent, dest='timed', type=ParseShortMessage)
    parser.add_argument('--midi-file')
    parser.add_argument('--midi-channel', type=ParseMidiChannel, default=0)
    parser.add_argument('--midi-response', action='append', default=[], type=ParseResponseSetting)
    parser.add_argument('--banks')
    parser.add_argument('--stop-at', type=int)
    parser.add_argument('--hard-stop', action='store_true')
    parser.add_argument('--sync-grain', action='store_true')
    parser.add_argument('--no-restart-loop', action='store_true')
    parser.add_argument('--counter-start', type=int, default=0)
    args = parser.parse_args(argv)
    if not 8000 <= args.rate <= 48000:
        parser.error(f"rate {args.rate} is outside 8000..48000")
    if not 0 <= args.counter_start <= 0xFFFFFFFF:
        parser.error(f"counter start {args.counter_start} is outside 0..4294967295")
    if args.buffer_frames < 1:
        parser.error("buffer frames must be positive")
    if args.seconds is not None and not args.seconds > 0:
        parser.error("the length must be above 0 seconds")
    return args


class Session:
    """What the MIDI rules act on: the store, the engine, the output's flags and the banks."""

    def __init__(self, config, store, engine, midi, banks):
        self.output = Output(config)
        self.store = store
        self.engine = engine
        self.midi = midi
        self.banks = banks
        self.rate = config.rate
        self.posted = []

    @property
    def playing(self):
        return self.output.playing

    @property
    def stopping(self):
        return self.engine.stopping

    @property
    def continuePlay(self):
        return self.output.continuePlay

    @continuePlay.setter
    def continuePlay(self, value):
        self.output.continuePlay = value


def ApplyMidiMessage(session, message):
    """One message and then, before the next one, the play toggles and clicks it posted."""
    ApplyShortMessage(session, session.midi, *message)
    for number, wParam in session.posted:
        if number == CLICK_CONTROL:
            ClickButton(session.banks, wParam, session.store, session.rate, session.engine.sampleCounter)
        else:
            TogglePlay(session.output, session.engine, keepState=True)
    session.posted.clear()


def ApplyEvent(session, event):
    if event[0] == 'slider':
        _, _, index, value = event
        SetFromSlider(session.store, index, value, session.rate, session.engine.sampleCounter)
    else:
        ApplyMidiMessage(session, event[2])


def RenderSession(args):
    """Runs the scripted session; returns the WAV file's bytes."""
    config = OutputConfig(args.rate, args.stereo, args.buffer_frames,
                          not args.hard_stop, not args.no_restart_loop)
    store = InitParameterStore()
    banks = Banks(store.defaultValues)
    if args.banks:
        ReadStartupBanks(banks, args.banks)
    engine = InitEngine(store)
    engine.syncGrainToLoop = args.sync_grain
    midi = MidiState()
    midi.channel = args.midi_channel
    for index, word in args.midi_response:
        midi.responses[index] = word
    LimitStoredPercents(midi)
    DecodeNoteResponse(midi)
    session = Session(config, store, engine, midi, banks)
    if args.sound:
        LoadSoundfile(engine, args.sound, 22050)
    if args.channels:
        if engine.source.channels != 2:
            raise BadInput("--channels needs a two-channel sound")
        engine.source.channelSelect = {'left': 1, 'right': 2, 'both': 3}[args.channels]
    if args.patch:
        RecallValues(store, ReadPatchSlot(args.patch), config.rate, engine.sampleCounter)
    for index, value in args.set:
        SetFromSlider(store, index, value, config.rate, engine.sampleCounter)

    fileEvents = [('midi', frame, message) for frame, message in
                  (ReadMidiFile(args.midi_file, config.rate) if args.midi_file else [])]
    commandLineEvents = list(args.timed)
    midiFrames = [e[1] for e in commandLineEvents + fileEvents if e[0] == 'midi']
    midiSession = bool(midiFrames)
    if not midiSession:
        StartPlayback(session.output, engine, keepState=False)
    # With MIDI the session starts stopped and the first note starts playback.
    engine.sampleCounter = Wrap32(args.counter_start)   # as after a long run

    if args.frames is not None:
        totalFrames = args.frames
    elif args.seconds is not None:
        totalFrames = math.ceil(args.seconds * config.rate)
    elif args.midi_file and midiFrames:
        totalFrames = max(midiFrames) + 10 * config.rate
    else:
        totalFrames = 10 * config.rate
    bufferCount = -(-totalFrames // config.bufferFrames)
    silence = [0] * (config.bufferFrames * (2 if config.stereo else 1))
    stopRequested = False
    samples = []
    buffersWritten = 0
    for k in range(bufferCount):
        first = k * config.bufferFrames
        for pending in (commandLineEvents, fileEvents):
            due = [e for e in pending if e[1] <= first]
            for event in due:
                ApplyEvent(session, event)
            pending[:] = [e for e in pending if e[1] > first]
        if args.stop_at is not None and args.stop_at <= first and not stopRequested:
            stopRequested = True
            StopPlayback(session.output, engine)
            if not config.softStop:
                break
        if stopRequested and engine.activeGrainCount == 0:
            break
        if session.output.playing and engine.stopping and engine.activeGrainCount == 0:
            CloseOutput(session.output, engine)
        if midiSession and not session.output.playing:
            if not any(e[0] == 'midi' for e in commandLineEvents + fileEvents):
                break
            samples.extend(silence)
        else:
            samples.extend(RenderBuffer(engine, config.bufferFrames))
        buffersWritten += 1
    fmt = OutputFormat(config)
    dataSize = fmt[4] * buffersWritten * config.bufferFrames
    return WavHeader(fmt, dataSize) + struct.pack(f'<{len(samples)}h', *samples)


def main(argv):
    args = ParseArguments(argv)
    try:
        wav = RenderSession(args)
    except SoundfileError as err:
        print(f"render_reference: {err}", file=sys.stderr)
        return 1
    except BadInput as err:
        print(f"render_reference: {err}", file=sys.stderr)
        return 2
    with open(args.output, 'wb') as f:
        f.write(wav)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
