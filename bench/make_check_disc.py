#!/usr/bin/env python3
"""Builds a large clean raw disc for the disc check's whole-process figures.

usage: make_check_disc.py OUT.bin [MEGABYTES]

The sample disc's sectors (tests/data/slideshow) are repeated until the image holds MEGABYTES
(default 650) of 2,352-byte sectors, each copy's header address set to its new place. A Mode 2
header lies outside the EDC and the parity, so every sector still checks clean.
"""
import pathlib
import sys

SECTOR = 2352


def bcd(value: int) -> int:
    return (value // 10) << 4 | value % 10


def main() -> int:
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    megabytes = float(sys.argv[2]) if len(sys.argv) == 3 else 650.0
    root = pathlib.Path(__file__).resolve().parent.parent
    sample = (root / "tests/data/slideshow/slideshow.bin").read_bytes()
    wanted = int(megabytes * 1000 * 1000) // SECTOR
    with open(sys.argv[1], "wb") as out:
        for lba in range(wanted):
            at = lba % (len(sample) // SECTOR) * SECTOR
            sector = bytearray(sample[at:at + SECTOR])
            address = lba + 150
            sector[12:15] = bytes((bcd(address // 4500), bcd(address // 75 % 60), bcd(address % 75)))
            out.write(sector)
    return 0


if __name__ == "__main__":
    sys.exit(main())
