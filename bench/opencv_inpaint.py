#!/usr/bin/python3
"""Fills the damage of a picture with OpenCV's inpainting, for comparison, and measures quality.

    opencv_inpaint.py PICTURE MASK [--grow N] [--ours FILE ...] [--save PREFIX]

MASK: white (grey >= 128) marks damage. The mask is first widened by a disc of radius --grow
(default 3), exactly as lumivex-repair widens it, so that every method fills the same pixels.
OpenCV's Telea and Navier-Stokes methods (radius 3) are run on it; only the inpaint call is
timed. The PSNR of each result, and of every --ours file (lumivex-repair's output), is taken
against PICTURE over the damaged pixels of the mask as given (not widened), all three channels.

Prints one line per method: <method> seconds=<s> psnr=<dB> (no seconds for --ours files).
"""

import argparse
import math
import sys
import time

import cv2
import numpy as np

INPAINT_RADIUS = 3


def disc_kernel(radius):
    """The offsets (dx, dy) with dx*dx + dy*dy <= radius*radius, as TDamageMask::Grow uses."""
    d = np.arange(-radius, radius + 1)
    return ((d[None, :] ** 2 + d[:, None] ** 2) <= radius * radius).astype(np.uint8)


def psnr(picture, result, damaged):
    diff = picture[damaged].astype(np.float64) - result[damaged].astype(np.float64)
    mse = float(np.mean(diff * diff))
    return math.inf if mse == 0 else 10.0 * math.log10(255.0 * 255.0 / mse)


def read(path, flags):
    image = cv2.imread(path, flags)
    if image is None:
        sys.exit(f"opencv_inpaint.py: can't read {path}")
    return image


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("picture")
    parser.add_argument("mask")
    parser.add_argument("--grow", type=int, default=3)
    parser.add_argument("--ours", nargs="*", default=[])
    parser.add_argument("--save", help="write PREFIX-telea.png and PREFIX-ns.png")
    args = parser.parse_args()

    picture = read(args.picture, cv2.IMREAD_COLOR)
    damaged = read(args.mask, cv2.IMREAD_GRAYSCALE) >= 128
    if damaged.shape != picture.shape[:2]:
        sys.exit("opencv_inpaint.py: the mask and the picture differ in size")
    widened = damaged.astype(np.uint8) * 255
    if args.grow > 0:
        widened = cv2.dilate(widened, disc_kernel(args.grow))

    for name, flag in (("telea", cv2.INPAINT_TELEA), ("ns", cv2.INPAINT_NS)):
        start = time.perf_counter()
        result = cv2.inpaint(picture, widened, INPAINT_RADIUS, flag)
        seconds = time.perf_counter() - start
        print(f"{name} seconds={seconds:.6f} psnr={psnr(picture, result, damaged):.3f}")
        if args.save:
            cv2.imwrite(f"{args.save}-{name}.png", result)

    for i, path in enumerate(args.ours):
        result = read(path, cv2.IMREAD_COLOR)
        if result.shape != picture.shape:
            sys.exit(f"opencv_inpaint.py: {path} differs in size from the picture")
        # Outside the widened mask the picture must be untouched.
        untouched = bool(np.array_equal(result[widened == 0], picture[widened == 0]))
        print(f"ours{i} psnr={psnr(picture, result, damaged):.3f} untouched={int(untouched)}")


if __name__ == "__main__":
    main()
