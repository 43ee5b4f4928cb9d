#!/usr/bin/python3
"""Synthesises the game's music and effect and encodes them as MP3 with lame.

  sound/menu_bgm_loop.mp3  calm loop, 98 BPM, 12 bars (29.4 s)
  sound/game_bgm.mp3       driving loop, 126 BPM, 16 bars (30.5 s)
  sound/clear_effect.mp3   short bright arpeggio (1.2 s)

The loops are a whole number of bars long to the sample, and every note and
drum hit dies away before the end, so the music repeats without a click (the
few milliseconds of silence an MP3 decoder may add at the seam fall on
silence). Plain Python: no numpy needed. Mono, 44.1 kHz, lame -V 6.

Usage: make_sounds.py [--wav DIR]  (also keep the WAV files in DIR)
"""

import array
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import wave

RATE = 44100
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(os.path.dirname(HERE)), "Resources", "sound")
SEAM_MARGIN = int(0.03 * RATE)  # nothing sounds in the last 30 ms of a loop
TAU = 2 * math.pi

NOTE_INDEX = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def freq(name):
    """Frequency of a note name such as "A4", "C#5" or "Bb3"."""
    semis = NOTE_INDEX[name[0]]
    rest = name[1:]
    if rest[0] == "#":
        semis, rest = semis + 1, rest[1:]
    elif rest[0] == "b":
        semis, rest = semis - 1, rest[1:]
    midi = 12 * (int(rest) + 1) + semis
    return 440.0 * 2 ** ((midi - 69) / 12)


class Track:
    """A mono buffer of a fixed length that notes are added into."""

    def __init__(self, seconds=None, samples=None):
        self.length = samples if samples is not None else int(seconds * RATE)
        self.data = array.array("d", bytes(8 * self.length))
        self.noise = random.Random(7)

    def _span(self, start, dur, release):
        """Sample range of a note, cut so that it ends before the seam."""
        s = int(round(start * RATE))
        n = int(round((dur + release) * RATE))
        n = min(n, self.length - SEAM_MARGIN - s)
        return s, max(0, n)

    def tone(self, start, dur, f, gain, wave_fn, attack=0.005, decay=0.3, sustain=0.6,
             release=0.08):
        """A pitched note: wave_fn(phase, t) -> sample, under an envelope of
        attack, exponential decay to `sustain`, hold until `dur`, then a linear
        release. A note cut at the seam gets a short fade of its own."""
        s, n = self._span(start, dur, release)
        hold = int(dur * RATE)
        rel = max(1, int(release * RATE))
        att = max(1, int(attack * RATE))
        fade = min(n, int(0.02 * RATE))
        w = TAU * f / RATE
        d = self.data
        for i in range(n):
            t = i / RATE
            if i < att:
                env = i / att
            else:
                env = sustain + (1 - sustain) * math.exp(-(i - att) / (decay * RATE))
            if i >= hold:
                env *= max(0.0, 1 - (i - hold) / rel)
            if i >= n - fade:
                env *= (n - i) / fade
            d[s + i] += gain * env * wave_fn(w * i, t)

    def kick(self, start, gain=0.9):
        """A bass drum: a sine sweeping down from 130 to 45 Hz."""
        s, n = self._span(start, 0.28, 0.0)
        phase = 0.0
        for i in range(n):
            t = i / RATE
            f = 45 + 85 * math.exp(-t / 0.035)
            phase += TAU * f / RATE
            env = math.exp(-t / 0.09) * min(1.0, i / 40)
            self.data[s + i] += gain * env * math.sin(phase)

    def hat(self, start, gain=0.18, length=0.045):
        """A closed hi-hat: bright noise with a fast decay."""
        s, n = self._span(start, length * 3, 0.0)
        prev = 0.0
        for i in range(n):
            x = self.noise.uniform(-1, 1)
            hp = x - prev  # first difference: keeps the hiss, drops the rumble
            prev = x
            env = math.exp(-(i / RATE) / length) * min(1.0, i / 20)
            self.data[s + i] += gain * env * hp * 0.5

    def snare(self, start, gain=0.35):
        """A snare: a short tone under a burst of noise."""
        s, n = self._span(start, 0.25, 0.0)
        for i in range(n):
            t = i / RATE
            env = math.exp(-t / 0.06) * min(1.0, i / 30)
            body = math.sin(TAU * 190 * t) * math.exp(-t / 0.03)
            self.data[s + i] += gain * env * (0.6 * self.noise.uniform(-1, 1) + 0.5 * body)

    def samples_int16(self, peak=0.8):
        """The track normalised to `peak`, softly limited, as 16-bit samples."""
        top = max(1e-9, max(abs(v) for v in self.data))
        scale = peak / top
        out = array.array("h", bytes(2 * self.length))
        for i, v in enumerate(self.data):
            out[i] = int(round(32767 * math.tanh(1.2 * v * scale) / math.tanh(1.2)))
        return out


# --- voices ---------------------------------------------------------------------

def sine(phase, t):
    return math.sin(phase)


def soft_square(phase, t):
    """A mellow square: its first three odd harmonics."""
    return (math.sin(phase) + math.sin(3 * phase) / 3 + math.sin(5 * phase) / 5) * 0.8


def e_piano(phase, t):
    """A light electric piano: FM with a decaying index."""
    index = 1.6 * math.exp(-t / 0.25)
    return math.sin(phase + index * math.sin(phase))


def bell(phase, t):
    """A bright bell: FM at a 3.5 ratio."""
    index = 2.2 * math.exp(-t / 0.18)
    return math.sin(phase + index * math.sin(3.5 * phase))


def pad(phase, t):
    """A soft pad: two slightly detuned sines with a slow shimmer."""
    return 0.5 * math.sin(phase) + 0.5 * math.sin(phase * 1.004 + 0.3 * math.sin(TAU * 0.4 * t))


def pluck(phase, t):
    """A plucked synth: saw-like partials fading from the top."""
    bright = math.exp(-t / 0.12)
    return (math.sin(phase) + bright * (math.sin(2 * phase) / 2 + math.sin(3 * phase) / 3
                                        + math.sin(4 * phase) / 4))


# --- pieces ---------------------------------------------------------------------

CHORDS = {
    "Fmaj7": ["F3", "A3", "C4", "E4"], "G6": ["G3", "B3", "D4", "E4"],
    "Em7": ["E3", "G3", "B3", "D4"], "Am7": ["A3", "C4", "E4", "G4"],
    "Dm7": ["D3", "F3", "A3", "C4"], "Gsus": ["G3", "C4", "D4", "G4"],
    "Cmaj7": ["C3", "E3", "G3", "B3"],
    "Am": ["A3", "C4", "E4"], "F": ["F3", "A3", "C4"], "C": ["C3", "E3", "G3"],
    "G": ["G3", "B3", "D4"], "Em": ["E3", "G3", "B3"],
}

BASS = {"Fmaj7": "F2", "G6": "G2", "Em7": "E2", "Am7": "A2", "Dm7": "D2", "Gsus": "G2",
        "Cmaj7": "C2", "Am": "A1", "F": "F1", "C": "C2", "G": "G1", "Em": "E2"}


def menu_music():
    """Calm menu loop: pad, electric-piano arpeggios, a soft bass and a
    bell melody that answers every two bars."""
    bpm, bars = 98, 12
    beat = 60 / bpm
    track = Track(samples=int(round(bars * 4 * beat * RATE)))
    progression = ["Fmaj7", "G6", "Em7", "Am7", "Dm7", "G6", "Cmaj7", "Am7",
                   "Fmaj7", "G6", "Em7", "Gsus"]
    melody = [  # (bar, beat, note, beats)
        (0, 0, "C5", 1.5), (0, 1.5, "E5", 0.5), (0, 2, "A5", 2),
        (1, 0, "G5", 1), (1, 1, "D5", 1), (1, 2, "B4", 2),
        (2, 0.5, "G4", 0.5), (2, 1, "B4", 1), (2, 2, "E5", 2),
        (3, 0, "C5", 1), (3, 1, "E5", 1), (3, 2, "G5", 1.5),
        (4, 0, "F5", 1.5), (4, 1.5, "E5", 0.5), (4, 2, "D5", 2),
        (5, 0, "B4", 1), (5, 1, "D5", 1), (5, 2, "G5", 2),
        (6, 0, "E5", 3), (7, 1, "C5", 0.5), (7, 1.5, "D5", 0.5), (7, 2, "E5", 2),
        (8, 0, "A5", 1.5), (8, 1.5, "G5", 0.5), (8, 2, "F5", 1), (8, 3, "E5", 1),
        (9, 0, "D5", 2), (9, 2, "B4", 2),
        (10, 0, "E5", 1), (10, 1, "G5", 1), (10, 2, "B5", 2),
        (11, 0, "A5", 1), (11, 1, "G5", 1), (11, 2, "D5", 1.5),
    ]
    for bar, name in enumerate(progression):
        t0 = bar * 4 * beat
        for note in CHORDS[name]:
            track.tone(t0, 4 * beat - 0.25, freq(note), 0.05, pad, attack=0.35, decay=2.0,
                       sustain=0.8, release=0.2)
        arp = CHORDS[name] + [CHORDS[name][2]]
        for k in range(8):
            note = arp[[0, 1, 2, 3, 4, 2, 3, 1][k]]
            f = freq(note) * 2
            track.tone(t0 + k * beat / 2, beat / 2 * 0.9, f, 0.07, e_piano, decay=0.25,
                       sustain=0.2, release=0.12)
        for k, length in ((0, 1.5), (1.5, 0.5), (2, 1.5), (3.5, 0.4)):
            track.tone(t0 + k * beat, length * beat * 0.9, freq(BASS[name]), 0.16, sine,
                       attack=0.01, decay=0.4, sustain=0.5, release=0.08)
    for bar, at, note, beats in melody:
        track.tone((bar * 4 + at) * beat, beats * beat * 0.85, freq(note), 0.09, bell,
                   decay=0.5, sustain=0.25, release=0.25)
    return track


def game_music():
    """Driving game loop: four-on-the-floor kick, off-beat hats, an eighth-note
    bass, a sixteenth-note pluck arpeggio and a square lead in the second half."""
    bpm, bars = 126, 16
    beat = 60 / bpm
    track = Track(samples=int(round(bars * 4 * beat * RATE)))
    progression = ["Am", "F", "C", "G"] * 4
    lead = [  # (bar, beat, note, beats), bars 8 to 15
        (8, 0, "E5", 1), (8, 1, "A5", 1), (8, 2, "G5", 1), (8, 3, "E5", 1),
        (9, 0, "F5", 1.5), (9, 1.5, "E5", 0.5), (9, 2, "C5", 2),
        (10, 0, "E5", 1), (10, 1, "G5", 1), (10, 2, "C6", 1), (10, 3, "B5", 1),
        (11, 0, "D5", 1.5), (11, 1.5, "B4", 0.5), (11, 2, "G5", 2),
        (12, 0, "A5", 0.5), (12, 0.5, "C6", 0.5), (12, 1, "B5", 1), (12, 2, "A5", 1),
        (12, 3, "E5", 1),
        (13, 0, "F5", 1), (13, 1, "A5", 1), (13, 2, "C6", 2),
        (14, 0, "G5", 1), (14, 1, "E5", 1), (14, 2, "C5", 1), (14, 3, "E5", 1),
        (15, 0, "D5", 1), (15, 1, "G5", 1), (15, 2, "B5", 1.5),
    ]
    for bar, name in enumerate(progression):
        t0 = bar * 4 * beat
        for b in range(4):
            track.kick(t0 + b * beat)
            track.hat(t0 + (b + 0.5) * beat)
            if bar >= 4:
                track.hat(t0 + (b + 0.75) * beat, gain=0.08)
        if bar >= 4:
            track.snare(t0 + 1 * beat)
            track.snare(t0 + 3 * beat)
        root = freq(BASS[name])
        for k in range(8):
            f = root * (2 if k % 2 else 1)
            track.tone(t0 + k * beat / 2, beat / 2 * 0.7, f, 0.2, soft_square, attack=0.004,
                       decay=0.1, sustain=0.4, release=0.03)
        notes = CHORDS[name]
        pattern = [0, 1, 2, 1, 0, 2, 1, 2, 0, 1, 2, 1, 0, 2, 1, 2]
        for k, idx in enumerate(pattern):
            f = freq(notes[idx]) * (4 if k % 4 == 3 else 2)
            track.tone(t0 + k * beat / 4, beat / 4 * 0.6, f, 0.06, pluck, attack=0.002,
                       decay=0.08, sustain=0.1, release=0.03)
    for bar, at, note, beats in lead:
        track.tone((bar * 4 + at) * beat, beats * beat * 0.85, freq(note), 0.075, soft_square,
                   attack=0.01, decay=0.3, sustain=0.6, release=0.06)
    return track


def clear_effect():
    """A rising bell arpeggio on C major with a sparkle on top."""
    track = Track(seconds=1.2)
    for k, note in enumerate(["C5", "E5", "G5", "C6", "E6", "G6"]):
        track.tone(k * 0.055, 0.35, freq(note), 0.25, bell, attack=0.002, decay=0.2,
                   sustain=0.15, release=0.45)
    for k, note in enumerate(["C7", "G7"]):
        track.tone(0.33 + k * 0.07, 0.2, freq(note), 0.06, sine, attack=0.002, decay=0.08,
                   sustain=0.1, release=0.3)
    return track


PIECES = {
    "menu_bgm_loop.mp3": menu_music,
    "game_bgm.mp3": game_music,
    "clear_effect.mp3": clear_effect,
}


def write_wav(track, path):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(track.samples_int16().tobytes())


def encode(wav_path, mp3_path):
    if shutil.which("lame") is None:
        sys.exit("make_sounds: lame is not installed (apt-get install lame)")
    subprocess.run(["lame", "--quiet", "-m", "m", "-V", "6", wav_path, mp3_path], check=True)


def main():
    keep = sys.argv[2] if len(sys.argv) > 2 and sys.argv[1] == "--wav" else None
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for name, make in PIECES.items():
            track = make()
            wav_path = os.path.join(keep or tmp, name.replace(".mp3", ".wav"))
            write_wav(track, wav_path)
            encode(wav_path, os.path.join(OUT, name))
            print(f"made sound/{name} ({track.length / RATE:.2f} s)")


if __name__ == "__main__":
    main()
