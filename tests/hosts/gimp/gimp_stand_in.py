#!/usr/bin/env python3
"""A stand-in for the program, started by the GIMP plug-in on an exchange file: does one part
of what the program may do.
  gimp_stand_in.py PART FILE
same: changes nothing; paint: paints layer x 2..7, y 3..6 (10, 200, 30) and ends with OK;
cancel: paints, then ends with Cancel (255); status: paints, then ends with 3; killed: paints,
then kills itself; truncated: cuts the answer short; corrupt: spoils its signature; resized:
makes the answer one pixel narrower."""
import os
import signal
import struct
import sys

part, name = sys.argv[1], sys.argv[2]
with open(name, "r+b") as f:
    width, height, stride, bpp = struct.unpack("<4i", f.read(36)[20:36])
    if part in ("paint", "cancel", "status", "killed"):
        for y in range(3, min(7, height)):
            for x in range(2, min(8, width)):
                f.seek(36 + y * stride + x * bpp)
                f.write(bytes((10, 200, 30)))
    elif part == "truncated":
        f.truncate(36 + height * stride - 1)
    elif part == "corrupt":
        f.seek(0)
        f.write(b"XSPF")
    elif part == "resized":
        f.seek(20)
        f.write(struct.pack("<i", width - 1))
    elif part != "same":
        sys.exit(f"unknown part {part}")
if part == "killed":
    os.kill(os.getpid(), signal.SIGKILL)
sys.exit({"cancel": 255, "status": 3}.get(part, 0))
