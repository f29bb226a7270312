"""The MIDI sessions compared with morsello-render, and the files they read."""

import os

from grain_reference import InitParameterStore, PARAM_NAMES
from midi_fixtures import (BankFile, MidiFile, SmpteDivision, Sysex, Tempo, TextMeta, Track)
from midi_reference import RESPONSE_PARAMS, RESPONSE_SOURCES

NOTE_OFF, NOTE_ON, KEY_PRESSURE, CONTROL, PROGRAM, CHANNEL_PRESSURE, BEND = (
    0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0)

SOURCE_ROWS = {'Velocity': 1, 'Veloc/Aftouch': 2, 'Aftertouch': 3, 'Pitchbend': 4, 'Note/Pbend': 5,
               'Note value': 6}

# Note response words: 1 key sets the pitch, 2 or 4 stop mode, 8 reset on a new note, 16 reset on a
# tied note, 32 program changes, bend range x 256.
KEY_PITCH_STOP_AT_RELEASE = 1 + 4
STOP_AT_NEXT_KEY = 2
STOP_AT_RELEASE = 4
RESET_NEW, RESET_TIED, PROGRAMS = 8, 16, 32


def Midi(frame, *message):
    return ['--midi', f'{frame}:' + ','.join(f'{b:#04x}' if i == 0 else str(b) for i, b in enumerate(message))]


def NoteWord(flags, bendRange):
    return ['--midi-response', f'0={flags + bendRange * 256}']


def Entry(index, source, param, percentFrom, percentTo):
    """Response entry `index`: `source` (a source name) drives parameter `param` (a name) from..to percent."""
    row = SOURCE_ROWS[source]
    paramRow = RESPONSE_PARAMS.index(PARAM_NAMES.index(param))
    word = (row << 28) + RESPONSE_SOURCES[row] + (paramRow << 16) + (percentFrom << 8) + percentTo
    return ['--midi-response', f'{index}={word}']


def Flatten(*parts):
    return [a for part in parts for a in (part if isinstance(part, list) else [part])]


def Patch(name, **changes):
    values = list(InitParameterStore().defaultValues)
    for param, value in changes.items():
        values[PARAM_NAMES.index(param)] = value
    return name, values


def MidiFixtures(workDir):
    """Writes the bank directory and the MIDI files the sessions name; returns their paths by name."""
    banks = os.path.join(workDir, 'banks')
    os.makedirs(banks, exist_ok=True)
    bankFiles = {
        'A': [Patch('/sounds/a long name for the first patch.wav', GrainFreq=14000, GrainPitch=9000,
                    ChangeTime=2000),
              Patch('nibbet_sine', GrainLength=900, Gliss=-900, OutputAmp=700),
              Patch('x', LoopStartRnd=200, GrainPitchRnd=100, Attack=20)],
        # Values no slider reaches are read as the nearest it does: 16385 and -2048 - 3.
        'C': [Patch('nibbet_sine', GrainFreq=3000, Decay=250, GrainPitch=99999, Gliss=-5000),
              Patch('/c/2.wav', GrainPitch=-5000, SfRate=-2000, GrainLength=200, ChangeTime=1)],
    }
    for letter, patches in bankFiles.items():
        with open(os.path.join(banks, f'{letter}.mbk'), 'wb') as f:
            f.write(BankFile(patches))

    files = {
        # Format 0 at 96 ticks a quarter: running status through notes, bends and controllers, and two
        # tempo changes (twice as fast, then half as fast); a text and a sysex are skipped.
        'smf0': MidiFile(0, 96, [Track([
            (0, TextMeta('reference')), (10, (NOTE_ON, 60, 100)), (48, (NOTE_ON, 64, 90)),
            (48, (NOTE_ON, 60, 0)), (12, (BEND, 0, 80)), (12, (BEND, 0, 96)), (12, (BEND, 50, 127)),
            (24, Tempo(250000)), (0, (CONTROL, 11, 90)), (24, (CONTROL, 50, 100)), (24, (CONTROL, 27, 100)),
            (0, Sysex([0x7E, 0x7F, 0x09, 0x01])), (30, (NOTE_ON, 67, 127)), (40, (NOTE_ON, 64, 0)),
            (20, (CHANNEL_PRESSURE, 100)), (5, (CHANNEL_PRESSURE, 40)),
            (96, Tempo(1000000)), (40, (NOTE_OFF, 67, 0)), (60, (NOTE_ON, 55, 80)),
            (30, (PROGRAM, 0)), (50, (NOTE_OFF, 55, 0))], runningStatus=True)]),
        # Format 1: a tempo track and two tracks whose events fall on the same ticks.
        'smf1': MidiFile(1, 480, [
            Track([(0, Tempo(400000)), (960, Tempo(700000)), (960, Tempo(300000))], runningStatus=True),
            Track([(240, (NOTE_ON, 62, 100)), (480, (NOTE_ON, 69, 110)), (720, (NOTE_OFF, 62, 0)),
                   (480, (NOTE_OFF, 69, 0)), (960, (NOTE_ON, 57, 70))], runningStatus=True),
            Track([(240, (CONTROL, 21, 100)), (480, (BEND, 0, 32)), (720, (BEND, 0, 64)),
                   (480, (CONTROL, 17, 100)), (960, (CONTROL, 17, 90))], runningStatus=True)]),
        # Format 1 with the tempo changes in the second track: they time the first track's events too.
        'tempo2': MidiFile(1, 96, [
            Track([(96, (NOTE_ON, 60, 100)), (96, (NOTE_ON, 67, 90)), (96, (NOTE_OFF, 67, 0))], runningStatus=True),
            Track([(48, Tempo(250000)), (100, Tempo(900000)), (20, (CONTROL, 11, 30))], runningStatus=True)]),
        # SMPTE time, 25 frames a second of 40 ticks each; tempo changes do not move it.
        'smpte': MidiFile(0, SmpteDivision(25, 40), [Track([
            (30, (NOTE_ON, 48, 100)), (200, Tempo(100000)), (100, (NOTE_ON, 55, 60)),
            (333, (NOTE_OFF, 48, 0)), (250, (NOTE_OFF, 55, 0))], runningStatus=False)]),
        # Events of the file due at the same buffer as command-line events (SMPTE: 1000 ticks a second).
        'ties': MidiFile(0, SmpteDivision(25, 40), [Track([
            (100, (NOTE_ON, 60, 100)), (0, (CONTROL, 11, 100)), (500, (NOTE_OFF, 60, 0))], runningStatus=True)]),
        # 30 drop-frame SMPTE time (29.97 frames a second) of 80 ticks a frame.
        'smpte29': MidiFile(0, SmpteDivision(29, 80), [Track([
            (40, (NOTE_ON, 62, 100)), (1001, (NOTE_ON, 69, 90)), (3, (BEND, 0, 90)),
            (2397, (NOTE_OFF, 69, 0))], runningStatus=True)]),
        'format2': MidiFile(2, 96, [Track([(0, (NOTE_ON, 60, 100))], runningStatus=False)]),
    }
    paths = {'banks': banks}
    for name, data in files.items():
        paths[name] = os.path.join(workDir, f'{name}.mid')
        with open(paths[name], 'wb') as f:
            f.write(data)
    return paths


# name, morsello-render arguments (without -o), the reason the session is not compared (or None)
MIDI_SESSIONS = [
    ('a key pressed and released: silence, a start with a loop reset, a soft stop, silence until the last '
     'event', Flatten('--frames', '40000', '--buffer-frames', '512',
                      Midi(3000, NOTE_ON, 60, 100), Midi(15000, NOTE_OFF, 60, 0), Midi(35000, CONTROL, 7, 0)),
     None),
    # The fade of the session above ends within the buffer before frame 17408: a key due there
    # still finds the stop in progress, since the events of a boundary come before its buffer-done check.
    ('a key at the boundary where the fade has just ended takes the stop back, as during the fade',
     Flatten('--frames', '40000', '--buffer-frames', '512', Midi(3000, NOTE_ON, 60, 100),
             Midi(15000, NOTE_OFF, 60, 0), Midi(17000, NOTE_ON, 64, 100), Midi(25000, NOTE_OFF, 64, 0)),
     None),
    ('keys and bends at 48000 in stereo: pitch glides of 479 frames, responses of 9600',
     Flatten('--frames', '40000', '--buffer-frames', '1024', '--stereo', '--rate', '48000',
             NoteWord(KEY_PITCH_STOP_AT_RELEASE + RESET_NEW + PROGRAMS, 2),
             Entry(1, 'Note/Pbend', 'GrainFreq', 30, 100), Midi(0, NOTE_ON, 48, 100), Midi(6000, BEND, 0, 0),
             Midi(12000, NOTE_ON, 84, 100), Midi(18000, BEND, 127, 127), Midi(30000, NOTE_OFF, 84, 0)),
     None),
    ('tied keys: the second glides the pitch, releasing the first does nothing, a velocity of 0 releases '
     'the second; after the fade a new key starts again', Flatten(
         '--frames', '60000', '--buffer-frames', '1000',
         Midi(1000, NOTE_ON, 60, 100), Midi(6000, NOTE_ON, 64, 90), Midi(10000, NOTE_OFF, 60, 0),
         Midi(16000, NOTE_ON, 64, 0), Midi(40000, NOTE_ON, 67, 127), Midi(50000, NOTE_OFF, 67, 64)),
     None),
    ('stop at the next key: a key starts, the next stops, releases do nothing, a key after the fade starts',
     Flatten('--frames', '40000', '--buffer-frames', '500', '--set', 'GrainPitch=5000',
             NoteWord(STOP_AT_NEXT_KEY + RESET_NEW + PROGRAMS, 7),
             Midi(1000, NOTE_ON, 60, 100), Midi(8000, NOTE_OFF, 60, 0), Midi(12000, NOTE_ON, 62, 100),
             Midi(14000, NOTE_OFF, 62, 0), Midi(30000, NOTE_ON, 64, 50)),
     None),
    ('stop at the next key: a key struck during the fade takes the stop back',
     Flatten('--frames', '45000', '--buffer-frames', '700', '--set', 'GrainLength=1500',
             NoteWord(STOP_AT_NEXT_KEY + RESET_NEW, 0),
             Midi(1000, NOTE_ON, 60, 100), Midi(8000, NOTE_ON, 62, 100), Midi(12000, NOTE_ON, 64, 100),
             Midi(20000, NOTE_ON, 65, 100)),
     None),
    ('stop at the release without the key pitch, reset on a tied key settles a long glide at once',
     Flatten('--frames', '30000', '--buffer-frames', '1000', '--set', 'GrainPitch=-3000',
             '--set', 'ChangeTime=256', '--at', '4000:GrainFreq=14000',
             NoteWord(STOP_AT_RELEASE + RESET_NEW + RESET_TIED + PROGRAMS, 7),
             Midi(1000, NOTE_ON, 72, 100), Midi(9000, NOTE_ON, 48, 100), Midi(12000, NOTE_OFF, 72, 0),
             Midi(15000, NOTE_OFF, 48, 0)),
     None),
    ('no loop reset on a new key: the first key starts from unsettled ramps, the second carries on the '
     'sample count', Flatten('--frames', '55000', '--buffer-frames', '1024', '--set', 'GrainFreq=9000',
                             '--set', 'GrainPitchRnd=40',
                             NoteWord(KEY_PITCH_STOP_AT_RELEASE + PROGRAMS, 7),
                             Midi(2000, NOTE_ON, 60, 100), Midi(20000, NOTE_OFF, 60, 0),
                             Midi(45000, NOTE_ON, 57, 100)),
     None),
    ('velocity and key responses on five parameters, the span of a negative Sf rate, key 0 (and pressure '
     'with it) and velocity 1',
     Flatten('--frames', '50000', '--buffer-frames', '600', '--set', 'SfRate=-3000',
             Entry(1, 'Velocity', 'GrainFreq', 0, 60), Entry(2, 'Note value', 'GrainLength', 10, 40),
             Entry(3, 'Velocity', 'SfRate', 0, 50), Entry(4, 'Veloc/Aftouch', 'OutputAmp', 30, 100),
             Entry(5, 'Note/Pbend', 'Attack', 100, 0),
             Midi(500, NOTE_ON, 60, 100), Midi(8000, NOTE_ON, 72, 127), Midi(16000, NOTE_ON, 40, 1),
             Midi(24000, NOTE_ON, 0, 64), Midi(28000, CHANNEL_PRESSURE, 127), Midi(32000, NOTE_ON, 100, 63), Midi(40000, NOTE_OFF, 100, 0)),
     None),
    # The response dialog offers 0..100; larger percents of a stored entry are read as 100.
    ('percents above 100 in response entries are read as 100',
     Flatten('--frames', '20000', '--buffer-frames', '500', Entry(1, 'Velocity', 'GrainFreq', 120, 110),
             Entry(2, 'Note value', 'Decay', 101, 30), Entry(3, 'Velocity', 'OutputAmp', 20, 127),
             Midi(0, NOTE_ON, 60, 100), Midi(6000, NOTE_ON, 64, 30), Midi(12000, NOTE_OFF, 64, 0)),
     None),
    ('channel and key pressure responses; pressure of another key, and with no key, does nothing',
     Flatten('--frames', '40000', '--buffer-frames', '500',
             Entry(1, 'Aftertouch', 'GrainFreq', 10, 100), Entry(2, 'Veloc/Aftouch', 'Gliss', 50, 80),
             Entry(3, 'Aftertouch', 'GrainPitchRnd', 0, 60),
             Midi(0, CHANNEL_PRESSURE, 127), Midi(500, NOTE_ON, 60, 30), Midi(5000, CHANNEL_PRESSURE, 100),
             Midi(10000, KEY_PRESSURE, 60, 127), Midi(15000, KEY_PRESSURE, 61, 20),
             Midi(20000, CHANNEL_PRESSURE, 0), Midi(25000, NOTE_OFF, 60, 0),
             Midi(26000, CHANNEL_PRESSURE, 90), Midi(32000, NOTE_ON, 60, 90), Midi(36000, NOTE_OFF, 60, 0)),
     None),
    ('pitch bend over 12 semitones on the key pitch, bend and key-and-bend responses, keys near both ends',
     Flatten('--frames', '60000', '--buffer-frames', '500',
             NoteWord(KEY_PITCH_STOP_AT_RELEASE + RESET_NEW + PROGRAMS, 12),
             Entry(1, 'Pitchbend', 'GrainPitchAm', 0, 100), Entry(2, 'Note/Pbend', 'Decay', 0, 100),
             Entry(3, 'Pitchbend', 'GrainLength', 90, 20),
             Midi(500, NOTE_ON, 60, 100), Midi(5000, BEND, 127, 127), Midi(10000, BEND, 0, 0),
             Midi(15000, BEND, 0, 96), Midi(20000, BEND, 0, 64), Midi(25000, NOTE_ON, 125, 100),
             Midi(27000, BEND, 0, 120), Midi(32000, NOTE_ON, 3, 100), Midi(34000, BEND, 0, 10),
             Midi(40000, BEND, 77, 40), Midi(45000, NOTE_OFF, 3, 0)),
     None),
    ('bend range 31 read as 24 with grains playing backwards; bends with no key bend the present pitch',
     Flatten('--frames', '50000', '--buffer-frames', '800', '--set', 'GrainPitch=-6144',
             NoteWord(KEY_PITCH_STOP_AT_RELEASE + RESET_NEW + PROGRAMS, 31),
             Midi(500, NOTE_ON, 67, 100), Midi(4000, BEND, 0, 100), Midi(8000, NOTE_OFF, 67, 0),
             Midi(9000, BEND, 0, 30), Midi(13000, BEND, 0, 127), Midi(18000, NOTE_ON, 50, 100),
             Midi(23000, BEND, 0, 0), Midi(30000, NOTE_OFF, 50, 0), Midi(31000, BEND, 0, 64)),
     None),
    ('bend range 0: bends leave the pitch alone and drive a bend response on grain rate',
     Flatten('--frames', '30000', '--buffer-frames', '512',
             NoteWord(KEY_PITCH_STOP_AT_RELEASE + RESET_NEW + PROGRAMS, 0),
             Entry(1, 'Pitchbend', 'GrainFreq', 0, 100),
             Midi(300, NOTE_ON, 64, 100), Midi(4000, BEND, 0, 127), Midi(9000, BEND, 0, 0),
             Midi(14000, BEND, 127, 64), Midi(20000, NOTE_OFF, 64, 0)),
     None),
    ('controllers: coarse and fine, the change time by controller 31 for a later slider move, and '
     'controllers that set nothing', Flatten(
         '--frames', '50000', '--buffer-frames', '1000',
         Midi(500, NOTE_ON, 60, 100), Midi(2000, CONTROL, 43, 127), Midi(5000, CONTROL, 11, 100),
         Midi(8000, CONTROL, 17, 80), Midi(11000, CONTROL, 49, 127), Midi(14000, CONTROL, 17, 64),
         Midi(15000, CONTROL, 31, 10), '--at', '20000:GrainPitch=9000', Midi(25000, CONTROL, 27, 127),
         Midi(26000, CONTROL, 63, 127), Midi(27000, CONTROL, 24, 40), Midi(28000, CONTROL, 3, 127),
         Midi(28000, CONTROL, 32, 127), Midi(28000, CONTROL, 35, 127), Midi(28000, CONTROL, 64, 127),
         Midi(28000, CONTROL, 127, 127), Midi(30000, CONTROL, 30, 127), Midi(33000, CONTROL, 4, 0),
         Midi(36000, CONTROL, 6, 127), Midi(40000, CONTROL, 8, 64)),
     None),
    ('all notes off stops and keeps the key; its release during the fade restarts; all sound off stops, '
     'and during that fade all notes off restarts; both do nothing while stopped', Flatten(
         '--frames', '50000', '--buffer-frames', '500', '--set', 'GrainLength=1500',
         Midi(500, NOTE_ON, 60, 100), Midi(6000, CONTROL, 123, 0), Midi(9000, NOTE_OFF, 60, 0),
         Midi(15000, CONTROL, 120, 0), Midi(18000, CONTROL, 123, 0), Midi(22000, CONTROL, 120, 0),
         Midi(45000, CONTROL, 123, 0), Midi(46000, CONTROL, 120, 0)),
     None),
    ('program changes on start-up banks: slots of bank A, bank C and its slot 2, an empty slot, the '
     'default patch, programs that choose nothing, an empty bank', Flatten(
         '--frames', '50000', '--buffer-frames', '1000', '--banks', '{banks}', '--set', 'ChangeTime=32',
         Midi(500, NOTE_ON, 60, 100), Midi(4000, PROGRAM, 1), Midi(10000, PROGRAM, 32),
         Midi(11000, PROGRAM, 2), Midi(14000, PROGRAM, 1), Midi(17000, PROGRAM, 5), Midi(22000, PROGRAM, 3),
         Midi(22000, PROGRAM, 30), Midi(26000, PROGRAM, 3), Midi(30000, PROGRAM, 0),
         Midi(34000, PROGRAM, 21), Midi(34000, PROGRAM, 38), Midi(36000, PROGRAM, 37),
         Midi(36000, PROGRAM, 1), Midi(38000, PROGRAM, 30), Midi(40000, PROGRAM, 2)),
     None),
    ('program changes switched off choose nothing', Flatten(
         '--frames', '20000', '--buffer-frames', '1000', '--banks', '{banks}',
         NoteWord(KEY_PITCH_STOP_AT_RELEASE + RESET_NEW, 7),
         Midi(500, NOTE_ON, 60, 100), Midi(4000, PROGRAM, 1), Midi(8000, PROGRAM, 31),
         Midi(9000, PROGRAM, 1)),
     None),
    ('channel 3 only: messages of channels 1 and 16 are dropped', Flatten(
         '--frames', '30000', '--buffer-frames', '500', '--midi-channel', '3',
         Midi(500, NOTE_ON, 60, 100), Midi(1000, NOTE_ON | 2, 62, 100), Midi(4000, CONTROL | 15, 11, 0),
         Midi(6000, CONTROL | 2, 11, 20), Midi(9000, NOTE_OFF, 62, 0), Midi(12000, BEND | 3, 0, 0),
         Midi(15000, NOTE_OFF | 2, 62, 0)),
     None),
    ('channel 16 only', Flatten(
         '--frames', '20000', '--buffer-frames', '500', '--midi-channel', '16',
         Midi(500, NOTE_ON, 60, 100), Midi(1000, NOTE_ON | 15, 72, 100), Midi(5000, NOTE_OFF | 14, 72, 0),
         Midi(9000, NOTE_OFF | 15, 72, 0)),
     None),
    ('a key during the soft stop of long grains: the continue flag keeps the sound, the grains stay '
     'shortened', Flatten('--frames', '40000', '--buffer-frames', '700', '--set', 'GrainLength=2000',
                          '--set', 'GrainFreq=8000', Midi(500, NOTE_ON, 60, 100),
                          Midi(8000, NOTE_OFF, 60, 0), Midi(12000, NOTE_ON, 67, 100),
                          Midi(20000, NOTE_OFF, 67, 0)),
     None),
    ('hard stop: a release closes the output at once, the grains go on at the next key', Flatten(
         '--frames', '30000', '--buffer-frames', '512', '--hard-stop', '--set', 'GrainLength=1200',
         Midi(500, NOTE_ON, 60, 100), Midi(6000, NOTE_OFF, 60, 0), Midi(12000, NOTE_ON, 64, 100),
         Midi(18000, NOTE_OFF, 64, 0), Midi(25000, CONTROL, 7, 0)),
     None),
    ('stereo at 44100: responses, controllers, bend and pressure with their change times at this rate',
     Flatten('--frames', '40000', '--buffer-frames', '700', '--stereo', '--rate', '44100',
             '--set', 'PanRnd=200', Entry(1, 'Veloc/Aftouch', 'Decay', 20, 90),
             Entry(2, 'Pitchbend', 'GlissRnd', 0, 80),
             Midi(700, NOTE_ON, 62, 110), Midi(5000, BEND, 0, 100), Midi(9000, CONTROL, 29, 100),
             Midi(13000, CHANNEL_PRESSURE, 70), Midi(17000, NOTE_ON, 74, 40), Midi(30000, NOTE_OFF, 74, 0)),
     None),
    ('dropped messages: system bytes and a data byte as status; a one-byte program change recalls the '
     'default patch', Flatten('--frames', '30000', '--buffer-frames', '500', '--set', 'GrainFreq=15000',
                              '--set', 'ChangeTime=16', Midi(0, 0xF8), Midi(100, 0x40, 60, 100),
                              Midi(200, 0xF0, 1, 2), Midi(400, NOTE_ON, 60, 100), Midi(3000, 0xFF),
                              Midi(6000, PROGRAM), Midi(20000, NOTE_OFF, 60, 0)),
     None),
    ('an empty first entry: the key stops at it, pressure and bend look at every entry', Flatten(
         '--frames', '30000', '--buffer-frames', '500',
         Entry(2, 'Velocity', 'GrainFreq', 0, 100), Entry(3, 'Aftertouch', 'OutputAmp', 10, 100),
         Entry(4, 'Pitchbend', 'Gliss', 20, 80),
         Midi(500, NOTE_ON, 60, 127), Midi(5000, CHANNEL_PRESSURE, 30), Midi(10000, BEND, 0, 110),
         Midi(15000, NOTE_ON, 65, 10), Midi(22000, NOTE_OFF, 65, 0)),
     None),
    ('format 0 file at 96 ticks a quarter with running status and tempo changes',
     ['--frames', '90000', '--buffer-frames', '600', '--set', 'GrainFreq=12000', '--midi-file', '{smf0}'],
     None),
    ('format 1 file, three tracks with events on the same ticks, length from the last event at 8000',
     ['--rate', '8000', '--buffer-frames', '256', '--midi-file', '{smf1}'],
     None),
    ('tempo changes in the second track of a format 1 file time every track',
     ['--frames', '60000', '--buffer-frames', '256', '--midi-file', '{tempo2}'],
     None),
    ('a file with a length in seconds: no length from its last event',
     ['--rate', '8000', '--buffer-frames', '256', '--seconds', '3.01', '--midi-file', '{smf1}'],
     None),
    ('SMPTE time, 25 frames of 40 ticks, command-line events with the file, ends early after the last '
     'release', ['--buffer-frames', '400', '--midi-file', '{smpte}', '--midi', '3000:0xB0,12,10',
                 '--at', '3000:GrainLength=800', '--midi', '3000:0xB0,12,110'],
     None),
    ('at one boundary: command-line events in their order, then the file\'s; a file key tied to a '
     'command-line key', ['--frames', '30000', '--buffer-frames', '512', '--midi', '2100:0xB0,11,10',
                          '--at', '2205:GrainFreq=3000', '--midi', '2300:0x90,64,100', '--midi-file', '{ties}'],
     None),
    ('the length from a command-line event later than the file\'s last, at 8000',
     ['--rate', '8000', '--buffer-frames', '1000', '--midi-file', '{smpte}', '--midi', '10000:0x90,70,100',
      '--midi', '12000:0xE0,0,80'],
     None),
    ('a chord at one boundary starts once and ties; a release and a key in one buffer take the stop back',
     Flatten('--frames', '30000', '--buffer-frames', '4096', Midi(100, NOTE_ON, 60, 100),
             Midi(200, NOTE_ON, 64, 100), Midi(300, NOTE_ON, 67, 100), Midi(9000, NOTE_OFF, 67, 0),
             Midi(9100, NOTE_ON, 72, 100), Midi(20000, NOTE_OFF, 72, 0)),
     None),
    ('hard stop at the next key: it closes at once, the key after starts anew; all notes off closes',
     Flatten('--frames', '25000', '--buffer-frames', '500', '--hard-stop', '--set', 'GrainLength=900',
             NoteWord(STOP_AT_NEXT_KEY + RESET_NEW + PROGRAMS, 7),
             Midi(500, NOTE_ON, 60, 100), Midi(6000, NOTE_ON, 62, 100), Midi(9000, NOTE_ON, 64, 100),
             Midi(11000, NOTE_OFF, 64, 0), Midi(15000, CONTROL, 123, 0), Midi(20000, CONTROL, 7, 0)),
     None),
    ('--stop-at after the last MIDI event fades the sound and ends the render',
     Flatten('--frames', '30000', '--buffer-frames', '1000', Midi(500, NOTE_ON, 60, 100),
             '--stop-at', '8000'),
     None),
    ('a program change while stopped glides with the counter held; the key\'s loop reset lands it',
     Flatten('--frames', '15000', '--buffer-frames', '1000', '--banks', '{banks}',
             Midi(0, PROGRAM, 1), Midi(3000, NOTE_ON, 60, 100), Midi(8000, PROGRAM, 2)),
     None),
    ('keys without a loop reset across the 32-bit wrap of the frame counter',
     Flatten('--frames', '30000', '--buffer-frames', '1000', '--counter-start', str(2**31 - 6000),
             NoteWord(KEY_PITCH_STOP_AT_RELEASE + PROGRAMS, 7), '--at', '2000:GrainFreq=12000',
             Midi(1000, NOTE_ON, 60, 100), Midi(5500, NOTE_ON, 67, 100), Midi(20000, NOTE_OFF, 67, 0)),
     None),
    ('a stored patch before the first key: its glides wait with the counter and the key\'s loop reset '
     'lands them; program 0 glides back to the defaults', Flatten(
         '--frames', '30000', '--buffer-frames', '1000', '--patch', '{banks}/A.mbk:2', '--at', '500:ChangeTime=200',
         Midi(1000, NOTE_ON, 60, 100), Midi(6000, NOTE_OFF, 60, 0), Midi(10000, NOTE_ON, 65, 100),
         Midi(12000, PROGRAM, 0)),
     None),
    ('a stored patch and no loop reset on the first key', Flatten(
         '--frames', '30000', '--buffer-frames', '1000', '--patch', '{banks}/A.mbk:1',
         NoteWord(KEY_PITCH_STOP_AT_RELEASE + PROGRAMS, 7), Midi(1000, NOTE_ON, 60, 100),
         Midi(25000, NOTE_OFF, 60, 0)),
     None),
    ('30 drop-frame SMPTE time, 29.97 frames a second', ['--buffer-frames', '300', '--midi-file', '{smpte29}'],
     None),
    ('a loaded stereo sound at 44100 read on both channels: key and bend on a backward Sf rate',
     Flatten('--frames', '30000', '--buffer-frames', '700', '--rate', '44100', '--stereo',
             '--sound', '{stereo}', '--channels', 'both', '--set', 'SfRate=-2000',
             Entry(1, 'Note/Pbend', 'SfRate', 0, 100), Midi(1000, NOTE_ON, 72, 100), Midi(9000, BEND, 0, 0),
             Midi(20000, NOTE_OFF, 72, 0)),
     None),
    ('a loaded mono sound with grains synced to the loop and no loop restart; keys after a fade',
     Flatten('--frames', '30000', '--buffer-frames', '600', '--sound', '{mono}', '--sync-grain',
             '--no-restart-loop', Midi(1000, NOTE_ON, 50, 100), Midi(15000, NOTE_OFF, 50, 0),
             Midi(22000, NOTE_ON, 55, 100)),
     None),
    ('a key number above 127: its pitch lookups read the top of the table, its note value is limited',
     Flatten('--frames', '20000', '--buffer-frames', '500', Entry(1, 'Note/Pbend', 'GrainLength', 0, 60),
             Midi(1000, NOTE_ON, 200, 100), Midi(5000, BEND, 0, 127), Midi(8000, BEND, 0, 0),
             Midi(12000, NOTE_OFF, 200, 0)),
     None),
    ('--stop-at ends the render although MIDI events are still to come',
     Flatten('--frames', '20000', '--buffer-frames', '500', Midi(1000, NOTE_ON, 60, 100), '--stop-at', '3000',
             Midi(6000, NOTE_ON, 62, 100)),
     None),
]

# Sessions both must refuse with exit code 2.
REFUSED_SESSIONS = [
    ('format 2 file', ['--midi-file', '{format2}']),
    ('expression entry without a source', ['--midi-response', f'1={(3 << 16) + 100}']),
    ('expression entry with parameter row 13', ['--midi-response', f'2={(1 << 28) + 0x4000000 + (13 << 16) + 50}']),
    ('expression entry with parameter row 0', ['--midi-response', f'3={(1 << 28) + 0x4000000 + 50}']),
    ('response entry 7', ['--midi-response', '7=0']),
    ('channel 17', ['--midi-channel', '17', '--midi', '0:0x90,60,100']),
    ('four bytes', ['--midi', '0:0x90,60,100,1']),
    ('an empty slot of a stored bank', ['--patch', '{banks}/A.mbk:4']),
    ('slot 21', ['--patch', '{banks}/A.mbk:21']),
    ('a bank file that is not there', ['--patch', '{banks}/B.mbk:1']),
    ('a length of 0 seconds', ['--seconds', '0']),
]
