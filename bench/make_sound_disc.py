#!/usr/bin/env python3
"""Writes the content of a disc with continuous sound for whole-run sound figures.

usage: make_sound_disc.py OUT_DIR SECONDS [mono|stereo] [37800|18900]

OUT_DIR receives speech.wav (SECONDS of continuous speech-like sound, 16-bit stereo 44,100 Hz),
four pictures (PPM) and disc.json, a disc script that shows the pictures two a second, in turn, for
as long as the sound lasts (build it with marvex-author). The sound never falls silent and never
repeats itself: a voice-like buzz with a gliding pitch, syllables and a breath of noise.
"""
import json
import math
import pathlib
import random
import struct
import sys
import wave

RATE = 44100


def speech(seconds: float) -> bytes:
    rnd = random.Random(7)
    frames = int(seconds * RATE)
    out = bytearray()
    phase = 0.0
    noise = [0.0, 0.0]
    two_pi = 2.0 * math.pi
    for i in range(frames):
        t = i / RATE
        pitch = 140.0 + 40.0 * math.sin(two_pi * 0.31 * t) + 15.0 * math.sin(two_pi * 1.7 * t)
        phase += two_pi * pitch / RATE
        voice = math.sin(phase) + 0.5 * math.sin(2 * phase + 0.3) + 0.33 * math.sin(3 * phase + 1.1) \
            + 0.2 * math.sin(5 * phase + 2.0)
        syllable = 0.65 + 0.35 * math.sin(two_pi * 3.7 * t + 1.3 * math.sin(two_pi * 0.23 * t))
        noise[0] += 0.2 * (rnd.uniform(-1.0, 1.0) - noise[0])
        noise[1] += 0.2 * (noise[0] - noise[1])
        left = 6000.0 * syllable * voice + 9000.0 * noise[1]
        right = 5000.0 * syllable * voice - 7000.0 * noise[1]
        out += struct.pack('<hh', max(-32768, min(32767, round(left))), max(-32768, min(32767, round(right))))
    return bytes(out)


def picture(path: pathlib.Path, shade: int) -> None:
    width, height = 248, 216
    pixels = bytearray()
    for y in range(height):
        for x in range(width):
            pixels += bytes(((x + shade) % 256, (y * 2 + shade) % 256, (shade * 3 + x // 8) % 256))
    path.write_bytes(f'P6\n{width} {height}\n255\n'.encode() + bytes(pixels))


def main() -> int:
    if len(sys.argv) not in (3, 4, 5):
        print(__doc__, file=sys.stderr)
        return 2
    out = pathlib.Path(sys.argv[1])
    seconds = float(sys.argv[2])
    channels = sys.argv[3] if len(sys.argv) > 3 else 'stereo'
    rate = int(sys.argv[4]) if len(sys.argv) > 4 else 37800
    out.mkdir(parents=True, exist_ok=True)
    with wave.open(str(out / 'speech.wav'), 'wb') as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(speech(seconds))
    names = []
    for i in range(4):
        name = f'picture{i}.ppm'
        picture(out / name, i * 60)
        names.append(name)
    shown = [names[i % 4] for i in range(int(seconds * 2) + 1)]
    script = {'sound': {'channels': channels, 'rate': rate},
              'items': [{'pictures': shown, 'rate': 2, 'audio': 'speech.wav'}]}
    (out / 'disc.json').write_text(json.dumps(script, indent=1))
    return 0


if __name__ == '__main__':
    sys.exit(main())
