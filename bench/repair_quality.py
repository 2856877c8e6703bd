#!/usr/bin/python3
"""Masks, damaged inputs, OpenCV's fills, scores, crops and tables of the repair-quality benchmark.

    repair_quality.py masks PICTURE FOLDER [--discs N] [--scratches N] [--speed]
    repair_quality.py destroy PICTURE MASK OUT
    repair_quality.py opencv telea|ns INPUT MASK OUT
    repair_quality.py score CLEAN MASK DAMAGED METHOD=RESULT...
    repair_quality.py crop CLEAN MASK LABEL=FILE... --out PNG
    repair_quality.py tables QUALITY.tsv SPEED.tsv

bench/repair_quality.sh drives it; see bench/README.md ("Repair quality against peers").
Masks: white (255) marks damage. Everything random comes from fixed seeds, so the same picture
always gets the same masks and the same noise.
"""

import argparse
import math
import sys
import time
import zlib

import cv2
import numpy as np

KINDS = ("disc8", "disc16", "disc32", "disc64", "scratches", "specks", "blob")
SPEED_KINDS = ("specks+scratches", "disc64", "blob")
SEED = 20261214
# Every area keeps this far from the picture's edges and from the other areas, so that the
# band of good pixels the detail ratio reads (6-10 px out) and the SSIM window (5 px) see only
# undamaged pixels.
GAP = 16
INPAINT_RADIUS = 3
# The detail ratio's band of good pixels around an area, in pixels from it.
BAND = (6, 10)


def fail(message):
    sys.exit(f"repair_quality.py: {message}")


def read(path, flags=cv2.IMREAD_COLOR):
    image = cv2.imread(path, flags)
    if image is None:
        fail(f"can't read {path}")
    return image


def write(path, image):
    if not cv2.imwrite(path, image):
        fail(f"can't write {path}")


def rng_for(name, kind):
    return np.random.default_rng([SEED, zlib.crc32(name.encode()), zlib.crc32(kind.encode())])


# --- Masks -----------------------------------------------------------------------------------


def disc(d, cx, cy, shape):
    """The disc of diameter d as make_mask.sh draws it: the pixels whose centres lie within d / 2
    of the middle of the d x d square whose top-left is (cx - d // 2, cy - d // 2)."""
    h, w = shape
    left, top = cx - d // 2, cy - d // 2
    out = np.zeros(shape, bool)
    y0, y1, x0, x1 = max(top, 0), min(top + d, h), max(left, 0), min(left + d, w)
    yy, xx = np.ogrid[y0:y1, x0:x1]
    half = d / 2
    out[y0:y1, x0:x1] = (xx + 0.5 - left - half) ** 2 + (yy + 0.5 - top - half) ** 2 <= half * half
    return out


def far_enough(shape_mask, taken):
    """True when shape_mask keeps GAP pixels from every area in taken and from the edges."""
    ys, xs = np.nonzero(shape_mask)
    h, w = shape_mask.shape
    if len(xs) == 0 or min(xs.min(), ys.min()) < GAP or xs.max() >= w - GAP or ys.max() >= h - GAP:
        return False
    y0, y1 = max(ys.min() - GAP, 0), min(ys.max() + GAP + 1, h)
    x0, x1 = max(xs.min() - GAP, 0), min(xs.max() + GAP + 1, w)
    near = cv2.dilate(shape_mask[y0:y1, x0:x1].astype(np.uint8),
                      cv2.getStructuringElement(cv2.MORPH_ELLIPSE, (2 * GAP + 1, 2 * GAP + 1)))
    return not np.any(near.astype(bool) & taken[y0:y1, x0:x1])


def place(taken, rng, count, draw, tries=2000):
    """Adds up to count shapes from draw(rng) (a bool picture or None) that keep their distance;
    the number placed."""
    placed = 0
    for _ in range(tries):
        if placed == count:
            break
        shape_mask = draw(rng)
        if shape_mask is not None and far_enough(shape_mask, taken):
            taken |= shape_mask
            placed += 1
    return placed


def discs(shape, rng, d, count, taken):
    h, w = shape

    def draw(r):
        lo = GAP + d // 2 + 1
        if w - lo <= lo or h - lo <= lo:
            return None
        return disc(d, int(r.integers(lo, w - lo)), int(r.integers(lo, h - lo)), shape)

    return place(taken, rng, count, draw)


def scratch(shape, rng):
    """A line 2-4 px wide and 50-300 px long at a random angle, straight or slightly bowed (a
    quadratic curve whose middle is off the chord by up to 8 % of its length): the pixels whose
    centres lie within half the width of the curve."""
    h, w = shape
    width = int(rng.integers(2, 5))
    length = float(rng.uniform(50, min(300, 0.6 * min(w, h))))
    angle = float(rng.uniform(0, math.pi))
    bow = 0.0 if rng.random() < 0.5 else float(rng.uniform(-0.08, 0.08))
    cx, cy = rng.uniform(0, w), rng.uniform(0, h)
    dx, dy = math.cos(angle) * length / 2, math.sin(angle) * length / 2
    p0, p2 = np.array([cx - dx, cy - dy]), np.array([cx + dx, cy + dy])
    # The control point that puts the curve's middle bow * length off the chord.
    p1 = np.array([cx, cy]) + 2 * bow * length * np.array([-math.sin(angle), math.cos(angle)])
    t = np.linspace(0, 1, 65)[:, None]
    pts = (1 - t) ** 2 * p0 + 2 * (1 - t) * t * p1 + t * t * p2
    x0, y0 = int(max(pts[:, 0].min() - width, 0)), int(max(pts[:, 1].min() - width, 0))
    x1, y1 = int(min(pts[:, 0].max() + width + 1, w)), int(min(pts[:, 1].max() + width + 1, h))
    if x1 <= x0 or y1 <= y0:
        return None
    yy, xx = np.mgrid[y0:y1, x0:x1]
    px, py = xx.ravel() + 0.5, yy.ravel() + 0.5
    best = np.full(px.shape, np.inf)
    for a, b in zip(pts[:-1], pts[1:]):
        ab = b - a
        u = np.clip(((px - a[0]) * ab[0] + (py - a[1]) * ab[1]) / max(ab @ ab, 1e-9), 0, 1)
        best = np.minimum(best, (px - a[0] - u * ab[0]) ** 2 + (py - a[1] - u * ab[1]) ** 2)
    out = np.zeros(shape, bool)
    out[y0:y1, x0:x1] = (best <= (width / 2) ** 2).reshape(y1 - y0, x1 - x0)
    return out


def specks(shape, rng, count, taken):
    h, w = shape

    def draw(r):
        d = int(r.integers(2, 7))
        return disc(d, int(r.integers(GAP + 4, w - GAP - 4)), int(r.integers(GAP + 4, h - GAP - 4)),
                    shape)

    return place(taken, rng, count, draw)


def fill_holes(mask):
    """mask with every hole (background not reachable from the edge) filled."""
    padded = np.pad(mask.astype(np.uint8), 1)
    flood = padded.copy()
    cv2.floodFill(flood, None, (0, 0), 1)
    return (padded | (1 - flood)).astype(bool)[1:-1, 1:-1]


def blob(shape, rng, share=0.05):
    """One connected area of share of the picture with a wavy edge: the points within
    R * (1 + 0.45 * noise) of a centre near the middle, noise being smooth random noise (a 7x7
    grid of values in [-1, 1], enlarged with a cubic filter); R is found by bisection, and the
    largest connected part, its holes filled, kept."""
    h, w = shape
    noise = cv2.resize(rng.uniform(-1, 1, (7, 7)).astype(np.float32), (w, h),
                       interpolation=cv2.INTER_CUBIC)
    cx = w / 2 + rng.uniform(-0.08, 0.08) * w
    cy = h / 2 + rng.uniform(-0.08, 0.08) * h
    yy, xx = np.ogrid[:h, :w]
    r = np.sqrt((xx + 0.5 - cx) ** 2 + (yy + 0.5 - cy) ** 2) / (1 + 0.45 * noise)

    def area(radius):
        m = (r <= radius).astype(np.uint8)
        n, labels, stats, _ = cv2.connectedComponentsWithStats(m, connectivity=8)
        if n < 2:
            return m.astype(bool)
        biggest = 1 + int(np.argmax(stats[1:, cv2.CC_STAT_AREA]))
        return fill_holes(labels == biggest)

    # Bisection on the plain count (fast), then a few steps on the kept part.
    lo, hi, target = 1.0, float(max(w, h)), share * w * h
    for _ in range(30):
        mid = (lo + hi) / 2
        lo, hi = (mid, hi) if np.count_nonzero(r <= mid) < target else (lo, mid)
    kept = area(hi)
    for _ in range(8):
        if kept.sum() >= target:
            break
        hi *= 1 + 0.5 * (target - kept.sum()) / target
        kept = area(hi)
    return kept


def make_masks(picture_path, folder, discs_each, scratch_count, speed):
    name = picture_path.rsplit("/", 1)[-1].rsplit(".", 1)[0]
    h, w = read(picture_path).shape[:2]
    made = {}
    for kind in SPEED_KINDS if speed else KINDS:
        rng, taken = rng_for(name, kind), np.zeros((h, w), bool)
        if kind.startswith("disc"):
            count = 1 if speed else discs_each
            placed = discs((h, w), rng, int(kind[4:]), count, taken)
            note = f"{placed} discs"
        elif kind == "scratches":
            placed = place(taken, rng, scratch_count, lambda r: scratch((h, w), r))
            note = f"{placed} scratches"
        elif kind == "specks":
            placed = specks((h, w), rng, 30, taken)
            note = f"{placed} specks"
        elif kind == "specks+scratches":
            a = place(taken, rng, 3, lambda r: scratch((h, w), r))
            b = specks((h, w), rng, 30, taken)
            note = f"{a} scratches, {b} specks"
        else:
            taken = blob((h, w), rng)
            note = f"{100 * taken.mean():.2f} % of the picture"
        write(f"{folder}/{kind}.png", taken.astype(np.uint8) * 255)
        made[kind] = note
    for kind, note in made.items():
        print(f"{name} {kind}: {note}")


def destroy(picture_path, mask_path, out):
    """Writes the picture with its damaged pixels replaced by random noise (seeded by the mask's
    place), so that no method can read what was there."""
    picture = read(picture_path)
    damaged = read(mask_path, cv2.IMREAD_GRAYSCALE) >= 128
    if damaged.shape != picture.shape[:2]:
        fail("the mask and the picture differ in size")
    rng = np.random.default_rng([SEED, int(np.flatnonzero(damaged)[:64].sum() % (1 << 31))])
    picture[damaged] = rng.integers(0, 256, (int(damaged.sum()), 3), dtype=np.uint8)
    write(out, picture)


def opencv(method, input_path, mask_path, out):
    """OpenCV's fill on the damaged input and the mask as given; prints the inpaint call's
    time."""
    picture = read(input_path)
    mask = ((read(mask_path, cv2.IMREAD_GRAYSCALE) >= 128) * 255).astype(np.uint8)
    flag = {"telea": cv2.INPAINT_TELEA, "ns": cv2.INPAINT_NS}[method]
    start = time.perf_counter()
    result = cv2.inpaint(picture, mask, INPAINT_RADIUS, flag)
    seconds = time.perf_counter() - start
    write(out, result)
    print(f"ALGO_SECONDS={seconds:.6f}")


# --- Scores ----------------------------------------------------------------------------------


def gauss(a, sigma=1.5, radius=5):
    """a filtered with the normalised Gaussian of sigma, truncated at radius (11 x 11 for 1.5),
    separably, edges mirrored."""
    x = np.arange(-radius, radius + 1)
    k = np.exp(-x * x / (2 * sigma * sigma))
    k /= k.sum()
    p = np.pad(a, radius, mode="reflect")
    h, w = a.shape
    rows = sum(k[i] * p[i:i + h, :] for i in range(2 * radius + 1))
    return sum(k[i] * rows[:, i:i + w] for i in range(2 * radius + 1))


def grey(image):
    b, g, r = (image[..., i].astype(np.float64) for i in range(3))
    return 0.299 * r + 0.587 * g + 0.114 * b


def psnr(clean, result, damaged):
    diff = clean[damaged].astype(np.float64) - result[damaged].astype(np.float64)
    mse = float(np.mean(diff * diff))
    return math.inf if mse == 0 else 10.0 * math.log10(255.0 * 255.0 / mse)


def ssim(clean_grey, result_grey, damaged, box):
    """Mean SSIM (Gaussian window, sigma 1.5, 11 x 11; C1 = (0.01 * 255)^2, C2 = (0.03 * 255)^2)
    over the damaged pixels, the map computed on box (the damage's bounding box widened by the
    window's radius)."""
    y0, y1, x0, x1 = box
    x, y, m = clean_grey[y0:y1, x0:x1], result_grey[y0:y1, x0:x1], damaged[y0:y1, x0:x1]
    c1, c2 = (0.01 * 255) ** 2, (0.03 * 255) ** 2
    mx, my = gauss(x), gauss(y)
    vx, vy, cxy = gauss(x * x) - mx * mx, gauss(y * y) - my * my, gauss(x * y) - mx * my
    s = ((2 * mx * my + c1) * (2 * cxy + c2)) / ((mx * mx + my * my + c1) * (vx + vy + c2))
    return float(s[m].mean())


class Areas:
    """The connected areas of a mask (8-connected), each with its band of good pixels."""

    def __init__(self, damaged):
        self.damaged = damaged
        h, w = damaged.shape
        n, labels, stats, _ = cv2.connectedComponentsWithStats(damaged.astype(np.uint8),
                                                               connectivity=8)
        # Pixels 5 px or less from any damage may have been changed (the search widens by 3).
        near = cv2.distanceTransform((~damaged).astype(np.uint8), cv2.DIST_L2, 5) <= 5
        self.items = []
        for i in range(1, n):
            x, y, bw, bh = stats[i, :4]
            y0, y1 = max(y - BAND[1] - 2, 0), min(y + bh + BAND[1] + 2, h)
            x0, x1 = max(x - BAND[1] - 2, 0), min(x + bw + BAND[1] + 2, w)
            area = labels[y0:y1, x0:x1] == i
            d = cv2.distanceTransform((~area).astype(np.uint8), cv2.DIST_L2, 5)
            band = (d >= BAND[0]) & (d <= BAND[1]) & ~near[y0:y1, x0:x1]
            self.items.append(((y0, y1, x0, x1), area, band))
        ys, xs = np.nonzero(damaged)
        self.box = (max(ys.min() - 5, 0), min(ys.max() + 6, h), max(xs.min() - 5, 0),
                    min(xs.max() + 6, w))

    def detail(self, image_grey):
        """The median over the areas of (fine detail energy in the area) / (that in its band);
        fine detail: the picture less its Gaussian blur of sigma 1.5."""
        fine = image_grey - gauss(image_grey)
        ratios = []
        for (y0, y1, x0, x1), area, band in self.items:
            f = fine[y0:y1, x0:x1]
            inside, around = float(np.mean(f[area] ** 2)), float(np.mean(f[band] ** 2))
            if band.any() and around > 0:
                ratios.append(inside / around)
        return float(np.median(ratios)) if ratios else math.nan

    def unchanged(self, result, damaged_input):
        """How many areas result left exactly as in the damaged input."""
        count = 0
        for (y0, y1, x0, x1), area, _ in self.items:
            if np.array_equal(result[y0:y1, x0:x1][area], damaged_input[y0:y1, x0:x1][area]):
                count += 1
        return count


def score(clean_path, mask_path, damaged_path, results):
    """Prints one line per method: METHOD psnr ssim detail areas unchanged; first the clean
    picture's own detail ratio (the truth to aim at) as method clean."""
    clean = read(clean_path)
    damaged = read(mask_path, cv2.IMREAD_GRAYSCALE) >= 128
    damaged_input = read(damaged_path)
    areas = Areas(damaged)
    clean_grey = grey(clean)
    print(f"clean\tinf\t1\t{areas.detail(clean_grey):.4f}\t{len(areas.items)}\t0")
    for item in results:
        method, path = item.split("=", 1)
        result = read(path)
        if result.shape != clean.shape:
            fail(f"{path} differs in size from the picture")
        result_grey = grey(result)
        print(f"{method}\t{psnr(clean, result, damaged):.4f}\t"
              f"{ssim(clean_grey, result_grey, damaged, areas.box):.4f}\t"
              f"{areas.detail(result_grey):.4f}\t{len(areas.items)}\t"
              f"{areas.unchanged(result, damaged_input)}")


# --- Crops -----------------------------------------------------------------------------------


def crop(clean_path, mask_path, panels, out, size=160):
    """One row of size x size crops (clean picture, damaged input, each result) around the area
    nearest the middle of the picture (for specks: the place where most of them meet), each with
    its label above, written to out. An area larger than the crop is shown whole, reduced."""
    damaged = read(mask_path, cv2.IMREAD_GRAYSCALE) >= 128
    h, w = damaged.shape
    n, _, stats, centres = cv2.connectedComponentsWithStats(damaged.astype(np.uint8),
                                                            connectivity=8)
    centres, stats = centres[1:], stats[1:]
    if len(centres) > 8:  # specks: the window holding the most of them
        counts = [np.sum((np.abs(centres - c) < size / 2 - 8).all(axis=1)) for c in centres]
        i = int(np.argmax(counts))
    else:
        i = int(np.argmin(np.hypot(centres[:, 0] - w / 2, centres[:, 1] - h / 2)))
    side = max(size, int(max(stats[i, 2], stats[i, 3])) + 40)
    side = min(side, w, h)
    x0 = int(np.clip(centres[i][0] - side / 2, 0, w - side))
    y0 = int(np.clip(centres[i][1] - side / 2, 0, h - side))
    tiles = []
    for label, path in panels:
        image = read(path)[y0:y0 + side, x0:x0 + side]
        if side != size:
            image = cv2.resize(image, (size, size), interpolation=cv2.INTER_AREA)
        strip = np.full((18, size, 3), 32, np.uint8)
        cv2.putText(strip, label, (4, 13), cv2.FONT_HERSHEY_SIMPLEX, 0.42, (255, 255, 255), 1,
                    cv2.LINE_AA)
        tiles.append(np.vstack([strip, image]))
        tiles.append(np.full((size + 18, 2, 3), 255, np.uint8))
    cv2.imwrite(out, np.hstack(tiles[:-1]), [cv2.IMWRITE_PNG_COMPRESSION, 9])
    note = "" if side == size else f", reduced from {side}x{side}"
    print(f"{out}: crop at {x0},{y0}{note}")


# --- Tables ----------------------------------------------------------------------------------

METHODS = (("auto", "Ours auto"), ("search", "Ours search"), ("smooth", "Ours smooth"),
           ("telea", "OpenCV Telea"), ("ns", "OpenCV NS"))
KIND_NAMES = {"disc8": "disc 8 px", "disc16": "disc 16 px", "disc32": "disc 32 px",
              "disc64": "disc 64 px", "scratches": "scratches 2-4 px", "specks": "30 specks 2-6 px",
              "blob": "blob 5 %", "specks+scratches": "30 specks + 3 scratches"}


def tables(quality_path, speed_path):
    rows = {}
    pictures = set()
    stopped = []
    for line in open(quality_path):
        fields = line.rstrip("\n").split("\t")
        if fields[3] == "stopped":
            stopped.append(f"{fields[2]} was stopped (time limit) on {fields[0]}, {fields[1]}; "
                           "the mean leaves that picture out")
            continue
        picture, kind, method, p, s, d, areas, unchanged = fields
        pictures.add(picture)
        rows.setdefault((kind, method), []).append(
            (float(p), float(s), float(d), int(areas), int(unchanged), picture))
    if rows:
        print(f"Quality, mean over {len(pictures)} pictures ({', '.join(sorted(pictures))}): "
              "PSNR (dB, damaged pixels, 3 channels) / SSIM (grey, over the damaged pixels) / "
              "detail ratio (median over areas; the clean picture's own in the last column). "
              "Best PSNR and SSIM of a row in bold.")
        print()
        print("| Damage | " + " | ".join(n for _, n in METHODS) + " | Clean detail |")
        print("|---" + "|---:" * (len(METHODS) + 1) + "|")
        notes = []
        for kind in KINDS:
            if not any(k == kind for k, _ in rows):
                continue
            means = {}
            for method, _ in METHODS:
                v = rows.get((kind, method), [])
                if v:
                    means[method] = tuple(float(np.mean([x[j] for x in v])) for j in range(3))
                    left = [(x[5], x[4], x[3]) for x in v if x[4] > 0]
                    for picture, u, a in left:
                        notes.append(f"{method} left {u} of {a} areas unchanged: {picture}, {kind}")
            best_p = max((m[0] for m in means.values()), default=None)
            best_s = max((m[1] for m in means.values()), default=None)
            cells = []
            for method, _ in METHODS:
                if method not in means:
                    cells.append("")
                    continue
                p, s, d = means[method]
                ps = f"**{p:.2f}**" if p == best_p else f"{p:.2f}"
                ss = f"**{s:.3f}**" if s == best_s else f"{s:.3f}"
                cells.append(f"{ps} / {ss} / {d:.2f}")
            clean = rows.get((kind, "clean"), [])
            cd = f"{np.mean([x[2] for x in clean]):.2f}" if clean else ""
            print(f"| {KIND_NAMES[kind]} | " + " | ".join(cells) + f" | {cd} |")
        print()
        for n in stopped + notes:
            print(f"Note: {n}.")
        if notes:
            print()
    speed = [line.rstrip("\n").split("\t") for line in open(speed_path)] if speed_path else []
    if speed:
        print("Speed on the 20 MP picture: algorithm alone (ours: ALGO_SECONDS; OpenCV: the "
              "inpaint call), whole command (reading, repairing, writing PNG), peak RSS of the "
              "process. Others: share of the machine's CPU that other processes took meanwhile.")
        print()
        print("| Damage | Method | Algorithm (s) | Whole run (s) | Peak RSS (MB) | Areas unchanged "
              "| Others |")
        print("|---|---|---:|---:|---:|---:|---|")
        names = dict(METHODS)
        for kind, method, algo, whole, peak, unchanged, others in speed:
            if algo == "stopped":
                algo, whole, unchanged = "stopped", f"> {float(whole):.0f}", "–"
            else:
                algo, whole = f"{float(algo):.3f}", f"{float(whole):.2f}"
            print(f"| {KIND_NAMES.get(kind, kind)} | {names.get(method, method)} | {algo} | "
                  f"{whole} | {int(peak) // 1024} | {unchanged} | {others} |")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("masks")
    p.add_argument("picture")
    p.add_argument("folder")
    p.add_argument("--discs", type=int, default=4)
    p.add_argument("--scratches", type=int, default=4)
    p.add_argument("--speed", action="store_true")
    p = sub.add_parser("destroy")
    p.add_argument("picture")
    p.add_argument("mask")
    p.add_argument("out")
    p = sub.add_parser("opencv")
    p.add_argument("method", choices=("telea", "ns"))
    p.add_argument("input")
    p.add_argument("mask")
    p.add_argument("out")
    p = sub.add_parser("score")
    p.add_argument("clean")
    p.add_argument("mask")
    p.add_argument("damaged")
    p.add_argument("results", nargs="+")
    p = sub.add_parser("crop")
    p.add_argument("clean")
    p.add_argument("mask")
    p.add_argument("panels", nargs="+")
    p.add_argument("--out", required=True)
    p = sub.add_parser("tables")
    p.add_argument("quality")
    p.add_argument("speed", nargs="?")
    a = parser.parse_args()
    if a.command == "masks":
        make_masks(a.picture, a.folder, a.discs, a.scratches, a.speed)
    elif a.command == "destroy":
        destroy(a.picture, a.mask, a.out)
    elif a.command == "opencv":
        opencv(a.method, a.input, a.mask, a.out)
    elif a.command == "score":
        score(a.clean, a.mask, a.damaged, a.results)
    elif a.command == "crop":
        crop(a.clean, a.mask, [tuple(x.split("=", 1)) for x in a.panels], a.out)
    else:
        tables(a.quality, a.speed)


if __name__ == "__main__":
    main()
