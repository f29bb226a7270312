#!/usr/bin/env python3
"""Checks the reference model's MIDI rules and MIDI file reader against worked examples of the rules,
so that the model is trusted before it is compared with morsello-render."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from grain_reference import InitEngine, InitParameterStore, PARAM_NAMES, BadInput  # noqa: E402
from midi_fixtures import MidiFile, SmpteDivision, Tempo, Track  # noqa: E402
from midi_reference import (ApplyShortMessage, DecodeNoteResponse, MidiState, ParseResponseSetting,  # noqa: E402
                            ParseShortMessage, SourceValue, Spread, BEND_BIT, NOTE_AND_BEND)
from smf_reader import ReadMidiFile  # noqa: E402

PITCH = PARAM_NAMES.index('GrainPitch')


class Host:
    """The store, the engine and the output flags the rules read, with what they post."""

    def __init__(self, rate=22050, playing=False, stopping=False):
        self.store = InitParameterStore()
        self.engine = InitEngine(self.store)
        self.rate = rate
        self.playing = playing
        self.stopping = stopping
        self.continuePlay = False
        self.posted = []

    def Target(self, name):
        return self.store.ramps[PARAM_NAMES.index(name)].target

    def Duration(self, name):
        return self.store.ramps[PARAM_NAMES.index(name)].endSample - self.engine.sampleCounter


def Send(host, midi, *message):
    message = tuple(message) + (0,) * (3 - len(message))
    ApplyShortMessage(host, midi, *message)


def Word(source, paramRow, percentFrom, percentTo):
    sourceBits = [0, 0x4000000, 0xC000000, 0x8000000, 0x2000000, 0x3000000, 0x1000000][source]
    return (source << 28) + sourceBits + (paramRow << 16) + (percentFrom << 8) + percentTo


class DecodingTest(unittest.TestCase):
    def testSpreading(self):
        for value, spread in [(0, 0), (1, 0), (63, 62), (64, 64), (65, 66), (127, 128)]:
            with self.subTest(value=value):
                self.assertEqual(Spread(value), spread)

    def testBendValue(self):
        for d1, d2, bend in [(0, 64, 0), (0, 0, -16384), (127, 127, 16511), (0, 65, 512), (5, 63, -251)]:
            with self.subTest(d1=d1, d2=d2):
                host, midi = Host(), MidiState()
                Send(host, midi, 0xE0, d1, d2)
                self.assertEqual(midi.bend, bend)

    def testChannelFilter(self):
        for channel, status, accepted in [(0, 0x9F, True), (1, 0x90, True), (1, 0x91, False),
                                          (16, 0x9F, True), (16, 0x9E, False), (3, 0x92, True)]:
            with self.subTest(channel=channel, status=status):
                host, midi = Host(), MidiState()
                midi.channel = channel
                Send(host, midi, status, 60, 100)
                self.assertEqual(midi.currentNote, 60 if accepted else -1)

    def testNoteResponseWord(self):
        # word -> note to pitch, stop mode, reset new, reset tied, program change, bend range
        for word, fields in [(1837, (1, 4, 8, 0, 32, 7)), (2, (0, 2, 0, 0, 0, 0)), (3, (1, 4, 0, 0, 0, 0)),
                             (0, (0, 4, 0, 0, 0, 0)), (24 + 31 * 256, (0, 4, 8, 16, 0, 24))]:
            with self.subTest(word=word):
                midi = MidiState()
                midi.responses[0] = word
                DecodeNoteResponse(midi)
                self.assertEqual((midi.noteToPitch, midi.stopMode, midi.resetOnNewNote, midi.resetOnTiedNote,
                                  midi.programChange, midi.bendRange), fields)

    def testCommandLineMessagesAndResponses(self):
        self.assertEqual(ParseShortMessage('0:0x90,60,100'), (0, (0x90, 60, 100)))
        self.assertEqual(ParseShortMessage('7:0xC0'), (7, (0xC0, 0, 0)))
        self.assertEqual(ParseResponseSetting(f'1={Word(1, 3, 0, 100)}'), (1, Word(1, 3, 0, 100)))
        for text in ['1:0x90,1,2,3', '1:256', 'x', f'1={3 << 16}', f'2={Word(1, 13, 0, 9)}',
                     f'3={Word(1, 0, 0, 9)}', '7=0']:
            with self.subTest(text=text), self.assertRaises(ValueError):
                (ParseResponseSetting if '=' in text else ParseShortMessage)(text)


class NoteTest(unittest.TestCase):
    def testKeyWhileStoppedStartsWithResetAndPitch(self):
        for pitchTarget, expected in [(6144, 6144), (-3000, -6144)]:
            with self.subTest(pitchTarget=pitchTarget):
                host, midi = Host(), MidiState()
                host.store.ramps[PITCH].target = pitchTarget
                host.engine.sampleCounter, host.engine.loopPosition = 777, 12345
                Send(host, midi, 0x90, 60, 100)
                self.assertEqual(host.posted, [(1424, 0)])
                self.assertEqual((host.engine.sampleCounter, host.engine.loopPosition), (0, 0))
                self.assertEqual(host.engine.triggerPhase, 0x10000000)
                self.assertEqual(host.Target('GrainPitch'), expected)
                self.assertEqual(host.Duration('GrainPitch'), 220)
                self.assertFalse(host.continuePlay)

    def testTiedKeys(self):
        host, midi = Host(playing=True), MidiState()
        Send(host, midi, 0x90, 60, 100)
        host.posted.clear()
        host.continuePlay = False
        host.engine.sampleCounter = 500
        Send(host, midi, 0x90, 64, 100)
        self.assertTrue(host.continuePlay)
        self.assertEqual(host.Target('GrainPitch'), 7562)
        self.assertEqual(host.engine.sampleCounter, 500)   # no reset on a tied key
        Send(host, midi, 0x80, 60, 0)
        self.assertEqual(host.posted, [(1424, 0)])
        Send(host, midi, 0x90, 64, 0)
        self.assertEqual(host.posted, [(1424, 0), (1425, 0)])
        self.assertEqual((midi.currentNote, midi.velocity), (-1, -1))

    def testStopAtNextKey(self):
        host, midi = Host(playing=True), MidiState()
        midi.responses[0] = 2
        DecodeNoteResponse(midi)
        Send(host, midi, 0x90, 60, 100)
        self.assertEqual(host.posted, [(1425, 0)])
        self.assertEqual(host.Target('GrainPitch'), 6144)   # nothing else happens
        Send(host, midi, 0x80, 60, 0)
        self.assertEqual(host.posted, [(1425, 0)])
        host.playing = False
        Send(host, midi, 0x90, 62, 100)
        self.assertEqual(host.posted, [(1425, 0), (1424, 0)])

    def testKeyDuringSoftStopSetsContinue(self):
        host, midi = Host(playing=True, stopping=True), MidiState()
        Send(host, midi, 0x90, 60, 100)
        self.assertTrue(host.continuePlay)
        self.assertEqual(host.posted, [(1424, 0)])

    def testAllNotesOffKeepsTheKey(self):
        for controller, playing, posted in [(123, True, [(1425, 0)]), (120, True, [(1425, 0)]),
                                            (123, False, [])]:
            with self.subTest(controller=controller, playing=playing):
                host, midi = Host(playing=playing), MidiState()
                midi.currentNote = 60
                Send(host, midi, 0xB0, controller, 0)
                self.assertEqual(host.posted, posted)
                self.assertEqual(midi.currentNote, 60)


class PitchTest(unittest.TestCase):
    def testBendAroundKey(self):
        # bend range, key, (d1, d2) of the bend, pitch target
        for bendRange, key, bend, pitch in [(7, 60, (0, 127), 8490), (7, 60, (0, 0), 4274), (7, 60, (0, 95), 7317),
                                            (7, 125, (0, 127), 16384), (7, 3, (0, 0), 1293),
                                            (0, 60, (0, 127), 6144), (12, 60, (127, 127), 9858)]:
            with self.subTest(bendRange=bendRange, key=key, bend=bend):
                host, midi = Host(), MidiState()
                midi.bendRange = bendRange
                Send(host, midi, 0xE0, *bend)
                Send(host, midi, 0x90, key, 100)
                self.assertEqual(host.Target('GrainPitch'), pitch)

    def testBendWithNoKeyBendsThePresentPitch(self):
        host, midi = Host(), MidiState()
        host.store.ramps[PITCH].current = -5000.7
        host.store.ramps[PITCH].target = -5000
        Send(host, midi, 0xE0, 0, 127)   # full bend up over entries 0 and 6, the 7 keys above no key
        self.assertEqual(host.Target('GrainPitch'), -(5000 + 1404 - 1293))


class ResponseTest(unittest.TestCase):
    def testVelocityOnGrainRate(self):
        for velocity, value in [(127, 16384), (64, 8204), (1, 25)]:
            with self.subTest(velocity=velocity):
                host, midi = Host(), MidiState()
                midi.responses[1] = Word(1, 3, 0, 100)
                Send(host, midi, 0x90, 60, velocity)
                self.assertEqual(host.Target('GrainFreq'), value)
                self.assertEqual(host.Duration('GrainFreq'), 4410)

    def testSfRateKeepsDirection(self):
        for target, value in [(-100, -4096), (100, 4096)]:
            with self.subTest(target=target):
                host, midi = Host(), MidiState()
                host.store.ramps[PARAM_NAMES.index('SfRate')].target = target
                midi.responses[1] = Word(1, 1, 0, 50)
                Send(host, midi, 0x90, 60, 127)
                self.assertEqual(host.Target('SfRate'), value)

    def testBendSources(self):
        midi = MidiState()
        for bend, value in [(0, 64), (-16384, 0), (16511, 128)]:
            midi.bend = bend
            self.assertEqual(SourceValue(midi, BEND_BIT), value)
        midi.currentNote = 60
        for bend, value in [(16511, 127), (-16384, 0), (0, 60)]:
            midi.bend = bend
            self.assertEqual(SourceValue(midi, NOTE_AND_BEND), value)

    def testPressureNeedsAKeyAboveZero(self):
        for key, changed in [(-1, False), (0, False), (60, True)]:
            with self.subTest(key=key):
                host, midi = Host(), MidiState()
                midi.responses[1] = Word(3, 12, 0, 100)
                midi.currentNote = key
                Send(host, midi, 0xD0, 127)
                self.assertEqual(midi.pressure, 128)
                self.assertEqual(host.Target('OutputAmp'), 1024 if changed else 461)

    def testKeyStopsAtFirstEmptyEntry(self):
        host, midi = Host(), MidiState()
        midi.responses[2] = Word(1, 3, 0, 100)
        Send(host, midi, 0x90, 60, 127)
        self.assertEqual(host.Target('GrainFreq'), 6062)


class ControllerAndProgramTest(unittest.TestCase):
    def testControllers(self):
        for controller, value, name, target in [(17, 64, 'GrainPitch', 0), (17, 127, 'GrainPitch', 16128),
                                                (49, 127, 'GrainPitch', -16130), (31, 10, 'ChangeTime', 320),
                                                (11, 100, 'GrainFreq', 12805), (63, 127, 'ChangeTime', 32)]:
            with self.subTest(controller=controller, value=value):
                host, midi = Host(), MidiState()
                Send(host, midi, 0xB0, controller, value)
                self.assertEqual(host.Target(name), target)
                self.assertEqual(host.Duration(name), 4410)

    def testIgnoredControllersSetNothing(self):
        for controller in [0, 3, 32, 35, 64, 127]:
            host, midi = Host(), MidiState()
            before = [r.target for r in host.store.ramps]
            Send(host, midi, 0xB0, controller, 127)
            self.assertEqual([r.target for r in host.store.ramps], before)

    def testPrograms(self):
        for program, posted in [(0, [(1434, 1400)]), (5, [(1434, 1405)]), (20, [(1434, 1420)]),
                                (32, [(1434, 1602)]), (37, [(1434, 1607)]), (21, []), (38, [])]:
            with self.subTest(program=program):
                host, midi = Host(), MidiState()
                Send(host, midi, 0xC0, program)
                self.assertEqual(host.posted, posted)
        host, midi = Host(), MidiState()
        midi.programChange = 0
        Send(host, midi, 0xC0, 5)
        self.assertEqual(host.posted, [])

    def testChangeTimesAtOtherRates(self):
        for rate, response, pitch in [(44100, 8820, 440), (48000, 9600, 479)]:
            host, midi = Host(rate=rate), MidiState()
            midi.responses[1] = Word(1, 3, 0, 100)
            Send(host, midi, 0x90, 60, 100)
            self.assertEqual((host.Duration('GrainFreq'), host.Duration('GrainPitch')), (response, pitch))


class MidiFileTest(unittest.TestCase):
    def Read(self, data, rate=22050):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, 'f.mid')
            with open(path, 'wb') as f:
                f.write(data)
            return ReadMidiFile(path, rate)

    def testRunningStatusAndTempo(self):
        track = Track([(96, (0x90, 60, 100)), (0, Tempo(250000)), (96, (0x90, 62, 100)),
                       (1, (0x90, 60, 0))], runningStatus=True)
        self.assertIn(bytes([0x01, 60, 0]), track)   # the last note left its status out
        self.assertEqual(self.Read(MidiFile(0, 96, [track])),
                         [(11025, (0x90, 60, 100)), (16537, (0x90, 62, 100)), (16594, (0x90, 60, 0))])

    def testTracksMergeLowerTrackFirst(self):
        tracks = [Track([(10, (0xB0, 7, 1))], True), Track([(5, (0x90, 1, 1)), (5, (0x90, 2, 1))], True)]
        self.assertEqual([m for _, m in self.Read(MidiFile(1, 100, tracks), rate=10000)],
                         [(0x90, 1, 1), (0xB0, 7, 1), (0x90, 2, 1)])

    def testSmpteIgnoresTempo(self):
        track = Track([(0, Tempo(100000)), (1000, (0xC0, 3))], runningStatus=False)
        self.assertEqual(self.Read(MidiFile(0, SmpteDivision(25, 40), [track])), [(22050, (0xC0, 3, 0))])

    def testSmpteThirtyDropFrame(self):
        # -29 is 29.97 frames a second: 30000 ticks of 1 a frame last 1001 seconds.
        track = Track([(30000, (0xC0, 3)), (1, (0xC0, 4))], runningStatus=False)
        self.assertEqual(self.Read(MidiFile(0, SmpteDivision(29, 1), [track]), rate=8000),
                         [(8008000, (0xC0, 3, 0)), (8008266, (0xC0, 4, 0))])

    def testFormat2IsRefused(self):
        with self.assertRaises(BadInput):
            self.Read(MidiFile(2, 96, [Track([], True)]))


if __name__ == '__main__':
    unittest.main()
