#!/usr/bin/env python3
"""Writes the prompt sounds the terminal ships (resources/sounds/*.wav): short tone
patterns, 16-bit mono PCM at 16 kHz, each note faded in and out so it does not click.
The output is the same on every run; run it again after changing a pattern and commit
the files it writes."""

import math
import os
import struct
import wave

RATE = 16000
FADE = 0.008  # seconds of fade at each end of a note

# name -> notes (frequency in Hz, or 0 for a pause; length in seconds; loudness 0..1)
PATTERNS = {
    "order.wav": [(880, 0.09, 0.5), (0, 0.03, 0), (1175, 0.12, 0.5)],
    "trade.wav": [(784, 0.08, 0.5), (988, 0.08, 0.5), (1319, 0.18, 0.5)],
    "cancel.wav": [(988, 0.09, 0.45), (0, 0.03, 0), (659, 0.14, 0.45)],
    "error.wav": [(330, 0.16, 0.55), (0, 0.05, 0), (330, 0.16, 0.55)],
    "bell.wav": [(1047, 0.35, 0.45)],
    "alarm.wav": [(1400, 0.1, 0.5), (0, 0.06, 0)] * 4,
}


def note_samples(frequency, seconds, loudness):
    count = int(RATE * seconds)
    fade = int(RATE * FADE)
    for i in range(count):
        if frequency == 0:
            yield 0
            continue
        envelope = min(1.0, i / fade, (count - 1 - i) / fade) if fade else 1.0
        # A little of the second harmonic makes the tone less thin.
        phase = 2 * math.pi * frequency * i / RATE
        value = 0.8 * math.sin(phase) + 0.2 * math.sin(2 * phase)
        yield int(round(32767 * loudness * max(envelope, 0.0) * value))


def write(path, notes):
    frames = bytearray()
    for frequency, seconds, loudness in notes:
        for sample in note_samples(frequency, seconds, loudness):
            frames += struct.pack("<h", sample)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    folder = os.path.join(root, "resources", "sounds")
    os.makedirs(folder, exist_ok=True)
    for name, notes in sorted(PATTERNS.items()):
        write(os.path.join(folder, name), notes)
        print(os.path.join("resources", "sounds", name))


if __name__ == "__main__":
    main()
