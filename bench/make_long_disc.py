#!/usr/bin/env python3
"""Builds a long raw disc for whole-process runs by repeating the sample disc's stream.

usage: make_long_disc.py OUT.bin [MINUTES]

The sample disc (tests/data/slideshow) holds 36 seconds of pictures and stereo sound. Its stream is
repeated until the disc lasts MINUTES (default 10) at 75 sectors per second; the end-of-file bit is
kept only on the last copy's final sector, so the player runs the whole length.
"""
import pathlib
import sys

SECTOR = 2352


def main() -> int:
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    minutes = float(sys.argv[2]) if len(sys.argv) == 3 else 10.0
    root = pathlib.Path(__file__).resolve().parent.parent
    sample = (root / "tests/data/slideshow/slideshow.bin").read_bytes()
    sectors = [bytearray(sample[i:i + SECTOR]) for i in range(0, len(sample), SECTOR)]
    wanted = int(minutes * 60 * 75)
    out = bytearray()
    count = 0
    while count < wanted:
        for sector in sectors:
            if count == wanted:
                break
            s = bytearray(sector)
            s[18] &= 0x7F  # no end of file inside the disc
            s[22] &= 0x7F
            out += s
            count += 1
    out[(count - 1) * SECTOR + 18] |= 0x80
    out[(count - 1) * SECTOR + 16] = 1
    pathlib.Path(sys.argv[1]).write_bytes(out)
    print(f"{sys.argv[1]}: {count} sectors, {len(out)} bytes", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
