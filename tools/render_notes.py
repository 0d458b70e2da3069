#!/usr/bin/env python3
"""Renders single instrument notes from the Fluid R3 General MIDI SoundFont into short mono
16-bit WAV files: the notes of the analyser's tests, and the recordings the build analyses into
the factory bank's "Recorded" spectra (for whoever wants to change either set).

Needs fluidsynth and Debian's fluid-soundfont-gm (MIT licence, text in
/usr/share/doc/fluid-soundfont-gm/copyright): apt-get install fluidsynth fluid-soundfont-gm

Usage: tools/render_notes.py [--recordings] OUTPUT_FOLDER [SOUNDFONT]
Each note of NOTES below (of RECORDINGS with --recordings) becomes OUTPUT_FOLDER/<name>.wav: the
note held for `held` seconds, both channels mixed to one, the excerpt from `start` for `length`
seconds at 44.1 kHz. The analyser's notes live in tests/analysis/notes, the recordings in
data/recordings:
    tools/render_notes.py tests/analysis/notes
    tools/render_notes.py --recordings data/recordings
"""
import os
import struct
import subprocess
import sys
import tempfile
import wave

# name, General MIDI program (0-based), key, velocity, held seconds, excerpt start, excerpt length
NOTES = [
    ("choir60", 52, 60, 100, 1.6, 0.2, 0.8),
    ("clarinet58", 71, 58, 100, 1.6, 0.0, 1.0),
    ("vibes60", 11, 60, 100, 1.6, 0.0, 0.6),
]

# The factory bank's recorded instruments, one of each family: 2 s from the key down, the key
# still held at the end for the sustained instruments (the synthesizer holds a spectrum's last
# frame while a note is held on), the natural decay for the struck and plucked ones. The keys lie
# in each instrument's own range; the data build names each file's sound type.
RECORDINGS = [
    ("Piano", 0, 60, 100, 2.0, 0.0, 2.0),
    ("NylonGuitar", 24, 55, 100, 2.0, 0.0, 2.0),
    ("Violin", 40, 67, 100, 2.0, 0.0, 2.0),
    ("Flute", 73, 67, 100, 2.0, 0.0, 2.0),
    ("Trumpet", 56, 65, 100, 2.0, 0.0, 2.0),
    ("Choir", 52, 60, 100, 2.0, 0.0, 2.0),
    ("Marimba", 12, 72, 100, 2.0, 0.0, 2.0),
    ("FingerBass", 33, 40, 100, 2.0, 0.0, 2.0),
]

RATE = 44100


def variable_length(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, (n & 0x7F) | 0x80)
        n >>= 7
    return bytes(out)


def one_note_midi(program, key, velocity, held):
    # 480 ticks per quarter at the default 120 beats per minute: 960 ticks per second.
    events = variable_length(0) + bytes([0xC0, program])
    events += variable_length(0) + bytes([0x90, key, velocity])
    events += variable_length(int(held * 960)) + bytes([0x80, key, 0])
    events += variable_length(960) + bytes([0xFF, 0x2F, 0])
    track = b"MTrk" + struct.pack(">I", len(events)) + events
    return b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + track


def render(soundfont, folder, name, program, key, velocity, held, start, length):
    with tempfile.TemporaryDirectory() as tmp:
        mid = os.path.join(tmp, "note.mid")
        stereo = os.path.join(tmp, "note.wav")
        with open(mid, "wb") as f:
            f.write(one_note_midi(program, key, velocity, held))
        subprocess.run(["fluidsynth", "-ni", "-q", "-R", "0", "-C", "0", "-g", "0.5", "-r", str(RATE),
                        "-F", stereo, soundfont, mid], check=True)
        with wave.open(stereo, "rb") as w:
            if w.getsampwidth() != 2 or w.getnchannels() != 2 or w.getframerate() != RATE:
                sys.exit(f"{name}: unexpected rendering format")
            frames = w.readframes(w.getnframes())
    samples = struct.unpack(f"<{len(frames) // 2}h", frames)
    first = int(start * RATE)
    count = int(length * RATE)
    mono = []
    for i in range(first, min(first + count, len(samples) // 2)):
        mono.append(max(-32768, min(32767, (samples[2 * i] + samples[2 * i + 1]) // 2)))
    with wave.open(os.path.join(folder, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(struct.pack(f"<{len(mono)}h", *mono))


def main():
    args = sys.argv[1:]
    notes = NOTES
    if args and args[0] == "--recordings":
        notes = RECORDINGS
        args = args[1:]
    if not args or len(args) > 2 or args[0].startswith("-"):
        sys.exit(__doc__)
    folder = args[0]
    soundfont = args[1] if len(args) > 1 else "/usr/share/sounds/sf2/FluidR3_GM.sf2"
    os.makedirs(folder, exist_ok=True)
    for note in notes:
        render(soundfont, folder, *note)


if __name__ == "__main__":
    main()
