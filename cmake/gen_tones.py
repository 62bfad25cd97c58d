#!/usr/bin/env python3
"""Writes the four cue sounds of the interface and their resource list.

Usage: gen_tones.py OUTDIR
Writes OUTDIR/Sound/<name>.wav (16-bit mono PCM, 22050 Hz) and
OUTDIR/sounds.qrc. The same bytes on every machine.
"""
import math
import os
import struct
import sys
import wave

RATE = 22050


def tone(parts, volume=0.5):
    """Samples of a list of (frequency Hz or 0 for silence, seconds)."""
    samples = []
    for frequency, seconds in parts:
        count = int(RATE * seconds)
        fade = max(1, min(count // 10, int(RATE * 0.005)))  # no clicks at the edges
        for n in range(count):
            edge = min(1.0, n / fade, (count - 1 - n) / fade)
            value = math.sin(2 * math.pi * frequency * n / RATE) if frequency else 0.0
            samples.append(int(round(32767 * volume * edge * value)))
    return samples


SOUNDS = {
    # A two-tone siren; the player repeats it while an alarm is held.
    'ed_alarm_light_hard': tone([(880, 0.25), (660, 0.25)] * 2, 0.6),
    # The door-phone ring: two short rings and a pause; repeated while it calls.
    'ed_domofon': tone([(1200, 0.15), (0, 0.05), (1200, 0.15), (0, 0.65)]),
    # A short click for a touched button.
    'touch3': tone([(2000, 0.03)], 0.4),
    # A rising two-note chime.
    'confirm': tone([(660, 0.09), (990, 0.14)]),
}


def main():
    outdir = sys.argv[1]
    folder = os.path.join(outdir, 'Sound')
    os.makedirs(folder, exist_ok=True)
    for name, samples in SOUNDS.items():
        with wave.open(os.path.join(folder, name + '.wav'), 'wb') as out:
            out.setnchannels(1)
            out.setsampwidth(2)
            out.setframerate(RATE)
            out.writeframes(struct.pack('<%dh' % len(samples), *samples))
    files = '\n'.join(f'        <file>Sound/{name}.wav</file>' for name in SOUNDS)
    with open(os.path.join(outdir, 'sounds.qrc'), 'w', encoding='utf-8', newline='\n') as out:
        out.write('<RCC>\n    <qresource prefix="/">\n' + files + '\n    </qresource>\n</RCC>\n')


if __name__ == '__main__':
    main()
