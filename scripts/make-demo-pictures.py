#!/usr/bin/env python3
"""Draws the sample pictures of the demonstrations in data/Images.

Every picture is made here from a fixed seed, with the Python standard library only: smooth
value noise builds skies, clouds, sea, sand, stone, grass and skin, and then each picture gets
the defects its demonstration repairs (dust, spots, scratches, a hair, an unwanted object, a
sideways scan with a dark edge). The pictures are written as PPM and turned into JPEG by cjpeg
(quality 90); the 64 x 64 thumbnails of the demonstration browser are written as PNG.

    scripts/make-demo-pictures.py [--verbose] [OUTPUT_FOLDER]

OUTPUT_FOLDER defaults to the project's data/Images; --verbose also lists the stones of the
wall (to find room for its defects). Running it again writes the same files.

The places of the defects are the ones the demonstration scripts (data/Images/N.dsc) point at:
move a defect here and the script that repairs it must follow.
"""

import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import zlib

W, H = 800, 600


# ------------------------------------------------------------------------------------------------
# Helpers


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def smoothstep(a, b, v):
    t = clamp((v - a) / (b - a))
    return t * t * (3.0 - 2.0 * t)


def mix(a, b, t):
    return a + (b - a) * t


def mix3(c1, c2, t):
    return (mix(c1[0], c2[0], t), mix(c1[1], c2[1], t), mix(c1[2], c2[2], t))


class Picture:
    """An RGB picture held as three flat lists of floats (0..255), row after row."""

    def __init__(self, w, h, fill=(0, 0, 0)):
        self.w, self.h = w, h
        n = w * h
        self.r = [float(fill[0])] * n
        self.g = [float(fill[1])] * n
        self.b = [float(fill[2])] * n

    def blend(self, i, col, a):
        """Moves pixel i towards col by the share a (0..1)."""
        self.r[i] += (col[0] - self.r[i]) * a
        self.g[i] += (col[1] - self.g[i]) * a
        self.b[i] += (col[2] - self.b[i]) * a

    def get(self, x, y):
        i = y * self.w + x
        return (self.r[i], self.g[i], self.b[i])

    def to_bytes(self):
        out = bytearray(self.w * self.h * 3)
        for ch, plane in enumerate((self.r, self.g, self.b)):
            out[ch::3] = bytes(0 if v < 0 else 255 if v > 255 else int(v + 0.5) for v in plane)
        return out

    def rotated_left(self):
        """The picture turned a quarter to the left (counter-clockwise)."""
        out = Picture(self.h, self.w)
        for y2 in range(out.h):
            x = self.w - 1 - y2
            for x2 in range(out.w):
                i = x2 * self.w + x
                j = y2 * out.w + x2
                out.r[j], out.g[j], out.b[j] = self.r[i], self.g[i], self.b[i]
        return out

    def thumbnail(self, x0, y0, size, side=64):
        """A side x side picture of the square (x0, y0, size), each pixel a block's mean."""
        block = size // side
        out = Picture(side, side)
        area = float(block * block)
        for ty in range(side):
            for tx in range(side):
                sr = sg = sb = 0.0
                for y in range(y0 + ty * block, y0 + (ty + 1) * block):
                    i = y * self.w + x0 + tx * block
                    sr += sum(self.r[i:i + block])
                    sg += sum(self.g[i:i + block])
                    sb += sum(self.b[i:i + block])
                j = ty * side + tx
                out.r[j], out.g[j], out.b[j] = sr / area, sg / area, sb / area
        return out


def value_noise(w, h, cx, cy, rng):
    """Smooth noise in 0..1 with features about cx by cy pixels large."""
    ox, oy = rng.random() * 7.0, rng.random() * 7.0
    gw = int(w / cx + ox) + 3
    gh = int(h / cy + oy) + 3
    grid = [[rng.random() for _ in range(gw)] for _ in range(gh)]
    cols = []
    for x in range(w):
        fx = x / cx + ox
        i = int(fx)
        t = fx - i
        cols.append((i, t * t * (3.0 - 2.0 * t)))
    out = []
    for y in range(h):
        fy = y / cy + oy
        j = int(fy)
        t = fy - j
        s = t * t * (3.0 - 2.0 * t)
        a, b = grid[j], grid[j + 1]
        row = [a[k] + (b[k] - a[k]) * s for k in range(gw)]
        out.extend([row[i] + (row[i + 1] - row[i]) * t for (i, t) in cols])
    return out


def fbm(w, h, cx, cy, octaves, rng, gain=0.5):
    """Several octaves of value noise, each half as large, summed to 0..1."""
    total = [0.0] * (w * h)
    amp, norm = 1.0, 0.0
    for _ in range(octaves):
        layer = value_noise(w, h, max(cx, 1.0), max(cy, 1.0), rng)
        total = [t + v * amp for t, v in zip(total, layer)]
        norm += amp
        amp *= gain
        cx /= 2.0
        cy /= 2.0
    return [t / norm for t in total]


def noise1d(w, cell, octaves, rng):
    """A smooth curve: one row of fractal noise, values about -0.5..0.5."""
    return [v - 0.5 for v in fbm(w, 1, cell, 1.0, octaves, rng)]


def grain(pic, amount, rng, mono=True):
    """Adds film grain (uniform noise of +- amount)."""
    n = pic.w * pic.h
    if mono:
        d = [(rng.random() - 0.5) * 2.0 * amount for _ in range(n)]
        pic.r = [v + e for v, e in zip(pic.r, d)]
        pic.g = [v + e for v, e in zip(pic.g, d)]
        pic.b = [v + e for v, e in zip(pic.b, d)]
    else:
        for name in ("r", "g", "b"):
            plane = getattr(pic, name)
            setattr(pic, name, [v + (rng.random() - 0.5) * 2.0 * amount for v in plane])


def disc(pic, cx, cy, radius, col, alpha=1.0, soft=1.5, wobble=None):
    """A round (or, with wobble = [(amplitude, frequency, phase)...], uneven) spot."""
    reach = radius * (1.0 + sum(abs(a) for a, _, _ in (wobble or []))) + soft + 1
    for y in range(max(0, int(cy - reach)), min(pic.h, int(cy + reach) + 2)):
        for x in range(max(0, int(cx - reach)), min(pic.w, int(cx + reach) + 2)):
            dx, dy = x - cx, y - cy
            d = math.hypot(dx, dy)
            r = radius
            if wobble:
                ang = math.atan2(dy, dx)
                r = radius * (1.0 + sum(a * math.sin(f * ang + p) for a, f, p in wobble))
            cov = 1.0 - smoothstep(r - soft, r + soft, d)
            if cov > 0:
                pic.blend(y * pic.w + x, col, alpha * cov)


def shaded_disc(pic, cx, cy, radius, inner, outer, alpha=1.0, soft=1.5):
    """A spot whose colour goes from inner at its centre to outer at its edge."""
    for y in range(max(0, int(cy - radius - soft - 1)), min(pic.h, int(cy + radius + soft) + 2)):
        for x in range(max(0, int(cx - radius - soft - 1)), min(pic.w, int(cx + radius + soft) + 2)):
            d = math.hypot(x - cx, y - cy)
            cov = 1.0 - smoothstep(radius - soft, radius + soft, d)
            if cov > 0:
                col = mix3(inner, outer, clamp(d / radius))
                pic.blend(y * pic.w + x, col, alpha * cov)


def catmull_rom(points, steps=24):
    """A smooth curve through the points."""
    pts = [points[0]] + list(points) + [points[-1]]
    out = []
    for k in range(1, len(pts) - 2):
        p0, p1, p2, p3 = pts[k - 1], pts[k], pts[k + 1], pts[k + 2]
        for s in range(steps):
            t = s / steps
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * (2 * p1[c] + (-p0[c] + p2[c]) * t
                                    + (2 * p0[c] - 5 * p1[c] + 4 * p2[c] - p3[c]) * t2
                                    + (-p0[c] + 3 * p1[c] - 3 * p2[c] + p3[c]) * t3)
                             for c in range(2)))
    out.append(points[-1])
    return out


def stroke(pic, path, width, col, alpha=1.0, alpha_along=None):
    """An anti-aliased line along path (a list of points); alpha_along(t) varies its strength."""
    cover = {}
    total = sum(math.dist(path[k], path[k + 1]) for k in range(len(path) - 1)) or 1.0
    walked = 0.0
    half = width / 2.0
    for k in range(len(path) - 1):
        (x0, y0), (x1, y1) = path[k], path[k + 1]
        seg = math.dist(path[k], path[k + 1])
        n = max(1, int(seg * 4))
        for s in range(n + 1):
            t = s / n
            px, py = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            a = alpha * (alpha_along((walked + seg * t) / total) if alpha_along else 1.0)
            for y in range(int(py - half - 1), int(py + half + 2)):
                if not 0 <= y < pic.h:
                    continue
                for x in range(int(px - half - 1), int(px + half + 2)):
                    if not 0 <= x < pic.w:
                        continue
                    c = clamp(half + 0.5 - math.hypot(x - px, y - py)) * a
                    i = y * pic.w + x
                    if c > cover.get(i, 0.0):
                        cover[i] = c
        walked += seg
    for i, c in cover.items():
        pic.blend(i, col, c)


def sky(pic, y1, top, horizon, rng, clouds=0.9, cloud_col=(250, 250, 252)):
    """A sky gradient with soft clouds over the rows 0..y1."""
    w = pic.w
    n = fbm(w, y1, 260, 70, 5, rng)
    shade = fbm(w, y1, 120, 40, 3, rng)
    for y in range(y1):
        t = (y / max(1, y1 - 1)) ** 0.8
        base = mix3(top, horizon, t)
        fade = clouds * (1.0 - 0.55 * t)
        for x in range(w):
            i = y * w + x
            c = smoothstep(0.5, 0.74, n[i]) * fade
            dark = 0.78 + 0.22 * shade[i]
            cl = (cloud_col[0] * dark, cloud_col[1] * dark, cloud_col[2] * dark)
            col = mix3(base, cl, c)
            pic.r[i], pic.g[i], pic.b[i] = col


def write_ppm(pic, path):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (pic.w, pic.h))
        f.write(pic.to_bytes())


def write_jpeg(pic, path, quality=90):
    fd, ppm = tempfile.mkstemp(suffix=".ppm")
    os.close(fd)
    try:
        write_ppm(pic, ppm)
        with open(path, "wb") as out:
            subprocess.run(["cjpeg", "-quality", str(quality), "-optimize", ppm],
                           stdout=out, check=True)
    finally:
        os.unlink(ppm)


def write_png(pic, path):
    data = pic.to_bytes()
    stride = pic.w * 3
    raw = b"".join(b"\x00" + bytes(data[y * stride:(y + 1) * stride]) for y in range(pic.h))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", pic.w, pic.h, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


# ------------------------------------------------------------------------------------------------
# 1: a beach with dust in the sky, tar on the sand and a bottle (one-click inpainting)

BEACH_SKY_SPOTS = [(170, 95, 6), (455, 62, 5), (640, 150, 7)]
BEACH_SAND_SPOTS = [(265, 470, 8), (610, 545, 7)]
BEACH_BOTTLE = (470, 455)


def beach(rng):
    pic = Picture(W, H)
    horizon = 255
    sky(pic, horizon, (52, 110, 190), (192, 214, 232), rng)
    shore = [372 + 14 * v for v in noise1d(W, 150, 4, rng)]
    streaks = value_noise(W, H, 90, 2.5, rng)
    sand_n = fbm(W, H, 60, 30, 4, rng)
    ripple_n = value_noise(W, H, 120, 60, rng)
    foam_n = value_noise(W, H, 18, 4, rng)
    for y in range(horizon, H):
        for x in range(W):
            i = y * W + x
            s = shore[x]
            if y < s:
                t = (y - horizon) / (s - horizon)
                col = mix3((40, 92, 132), (72, 142, 156), t)
                k = 1.0 + 0.16 * (streaks[i] - 0.5) * (0.5 + t)
                col = (col[0] * k, col[1] * k, col[2] * k)
                foam = smoothstep(s - 7, s - 1, y) * (0.55 + 0.45 * foam_n[i])
                col = mix3(col, (236, 240, 236), foam)
            else:
                t = (y - s) / (H - s)
                col = mix3((224, 200, 162), (206, 178, 138), t)
                wet = 1.0 - smoothstep(0, 22, y - s)
                col = mix3(col, (168, 148, 118), wet * 0.85)
                k = 1.0 + 0.09 * (sand_n[i] - 0.5) \
                    + 0.035 * math.sin(0.33 * y + 9.0 * ripple_n[i])
                col = (col[0] * k, col[1] * k, col[2] * k)
            pic.r[i], pic.g[i], pic.b[i] = col
    grain(pic, 4, rng)
    sand_grain = [(rng.random() - 0.5) * 20 for _ in range(W * H)]
    for y in range(int(min(shore)), H):
        for x in range(W):
            if y >= shore[x]:
                i = y * W + x
                e = sand_grain[i]
                pic.r[i] += e
                pic.g[i] += e
                pic.b[i] += e * 0.8
    # Dust on the lens: soft dark spots in the sky; tar on the sand.
    for x, y, r in BEACH_SKY_SPOTS:
        disc(pic, x, y, r, (86, 88, 96), 0.75, 2.5)
    for x, y, r in BEACH_SAND_SPOTS:
        disc(pic, x, y, r, (48, 40, 34), 0.92, 1.5,
             wobble=[(0.18, 3, rng.random() * 6), (0.1, 5, rng.random() * 6)])
    # A green bottle lying on the sand, with its shadow.
    bx, by = BEACH_BOTTLE
    stroke(pic, [(bx - 9, by + 5), (bx + 13, by + 5)], 12, (120, 100, 70), 0.45)
    stroke(pic, [(bx - 10, by), (bx + 7, by)], 12, (52, 92, 54), 1.0)
    stroke(pic, [(bx + 7, by), (bx + 15, by)], 6, (52, 92, 54), 1.0)
    stroke(pic, [(bx - 8, by - 3), (bx + 10, by - 2)], 2, (170, 210, 170), 0.8)
    stroke(pic, [(bx + 15, by), (bx + 17, by)], 7, (190, 60, 40), 1.0)
    return pic


# ------------------------------------------------------------------------------------------------
# 2: a stone wall with a stain, a rusty hook and a paint splash (hand inpainting)

WALL_STAIN = (180, 341)
WALL_HOOK = (560, 228)
WALL_SPLASH = (600, 444)


def wall_layout(rng):
    rows, y = [], -20.0
    while y < H:
        h = 92 + 26 * rng.random()
        rows.append((y, y + h))
        y += h
    stones = []
    for y0, y1 in rows:
        x = -rng.random() * 120
        while x < W:
            w = 130 + 110 * rng.random()
            stones.append((x, y0, x + w, y1))
            x += w
    return stones


def stone_wall(rng, verbose=False):
    pic = Picture(W, H)
    mortar_n = fbm(W, H, 20, 20, 3, rng)
    tex = fbm(W, H, 40, 30, 5, rng)
    edge_n = value_noise(W, H, 9, 9, rng)
    fine = [rng.random() for _ in range(W * H)]
    for i in range(W * H):
        v = 0.88 + 0.2 * mortar_n[i] + 0.12 * fine[i]
        pic.r[i], pic.g[i], pic.b[i] = 178 * v, 172 * v, 160 * v
    palette = [(152, 142, 126), (172, 160, 138), (138, 130, 120), (162, 146, 122),
               (146, 138, 132), (180, 166, 140)]
    stones = wall_layout(rng)
    for (x0, y0, x1, y1) in stones:
        base = palette[int(rng.random() * len(palette))]
        tint = 0.9 + 0.2 * rng.random()
        base = (base[0] * tint, base[1] * tint, base[2] * tint)
        if verbose:
            print("stone %4d %4d %4d %4d" % (x0, y0, x1, y1))
        ix0, iy0 = max(0, int(x0)), max(0, int(y0))
        ix1, iy1 = min(W, int(x1) + 1), min(H, int(y1) + 1)
        for y in range(iy0, iy1):
            for x in range(ix0, ix1):
                i = y * W + x
                d = min(x - x0, x1 - x, y - y0, y1 - y) - 4.0 + 5.0 * (edge_n[i] - 0.5)
                if d <= 0:
                    continue
                inside = smoothstep(0.0, 1.2, d)
                bevel = 0.72 + 0.28 * smoothstep(0.0, 9.0, d)
                top_light = 1.0 + 0.12 * (1.0 - smoothstep(0.0, 10.0, y - y0))
                k = bevel * top_light * (0.78 + 0.44 * tex[i]) + 0.12 * (fine[i] - 0.5)
                col = (base[0] * k, base[1] * k, base[2] * k)
                pic.blend(i, col, inside)
    # Light from the upper left.
    for y in range(H):
        for x in range(W):
            i = y * W + x
            k = 1.08 - 0.16 * (x / W * 0.5 + y / H * 0.5)
            pic.r[i] *= k
            pic.g[i] *= k
            pic.b[i] *= k
    grain(pic, 3, rng)
    # A dark damp stain.
    sx, sy = WALL_STAIN
    disc(pic, sx, sy, 12, (70, 66, 60), 0.8, 3.0,
         wobble=[(0.22, 3, 1.3), (0.12, 5, 0.4), (0.06, 9, 2.0)])
    # A rusty hook with a streak of rust running down the stone.
    hx, hy = WALL_HOOK
    stroke(pic, catmull_rom([(hx, hy - 2), (hx + 1, hy + 8), (hx - 1, hy + 16), (hx, hy + 22)], 8),
           5, (150, 82, 40), 0.55, alpha_along=lambda t: 1.0 - 0.8 * t)
    disc(pic, hx, hy - 6, 4.5, (46, 34, 28), 1.0, 1.0)
    disc(pic, hx - 1, hy - 7, 1.5, (140, 120, 110), 0.8, 0.8)
    # A splash of white paint.
    px, py = WALL_SPLASH
    disc(pic, px, py, 9, (240, 238, 230), 0.95, 1.2,
         wobble=[(0.3, 4, 0.7), (0.15, 7, 2.2), (0.08, 11, 1.0)])
    disc(pic, px + 13, py - 6, 2.5, (240, 238, 230), 0.9, 0.8)
    disc(pic, px - 11, py + 8, 2.0, (240, 238, 230), 0.9, 0.8)
    return pic


# ------------------------------------------------------------------------------------------------
# 3: an old sepia photograph with film scratches, a hair, dust and a blot (scratch eraser,
# concealer)

OLD_SCRATCHES = [(232, 18, 582, 1.8), (505, 92, 472, 1.3)]
OLD_HAIR = [(372, 64), (402, 86), (434, 92), (466, 80), (496, 90), (522, 116)]
OLD_DUST = [(120, 230), (300, 140), (690, 75), (455, 505), (98, 470)]
OLD_BLOT = (150, 150)


def old_photo(rng):
    lum = [0.0] * (W * H)
    sky_n = fbm(W, H, 240, 80, 4, rng)
    far = [300 + 40 * v for v in noise1d(W, 220, 4, rng)]
    near = [345 + 55 * v for v in noise1d(W, 160, 5, rng)]
    field_n = fbm(W, H, 80, 30, 4, rng)
    for y in range(H):
        for x in range(W):
            i = y * W + x
            if y < far[x]:
                v = 205 - 40 * (y / 320) + 30 * smoothstep(0.55, 0.8, sky_n[i])
            elif y < near[x]:
                v = 160 + 24 * (field_n[i] - 0.5) - 22 * (y - far[x]) / 60
            else:
                t = (y - near[x]) / (H - near[x])
                # Furrows running towards a point on the horizon.
                u = (x - 400) / (y - 300 + 1e-3)
                furrow = 0.5 + 0.5 * math.sin(u * 9.0)
                v = 112 + 40 * (field_n[i] - 0.5) + 38 * furrow * (0.3 + t) - 24 * t
            lum[i] = v
    # A tree on the right: a round crown of leaves on a trunk.
    crown = fbm(W, H, 25, 25, 3, rng)
    for y in range(150, 420):
        for x in range(540, 760):
            i = y * W + x
            d = math.hypot((x - 650) / 95.0, (y - 250) / 80.0) + 0.35 * (crown[i] - 0.5)
            if d < 1.0:
                lum[i] = mix(lum[i], 60 + 50 * crown[i], smoothstep(1.0, 0.9, d))
            trunk = abs(x - 652 + 0.06 * (y - 330)) < 8 and 300 < y < 400
            if trunk:
                lum[i] = 55 + 15 * crown[i]
    pic = Picture(W, H)
    # Sepia, faded, with a vignette.
    for y in range(H):
        for x in range(W):
            i = y * W + x
            vig = 1.0 - 0.28 * (((x - 400) / 400.0) ** 2 + ((y - 300) / 300.0) ** 2)
            v = lum[i] * vig
            v = 30 + v * 0.85
            pic.r[i], pic.g[i], pic.b[i] = v * 1.08 + 8, v * 0.94 + 4, v * 0.74
    grain(pic, 7, rng)
    # Film scratches run along the film: straight up and down, light, a little uneven.
    for x, y0, y1, width in OLD_SCRATCHES:
        wob = noise1d(H, 80, 3, rng)
        path = [(x + 1.2 * wob[y], y) for y in range(int(y0), int(y1) + 1, 6)]
        strength = noise1d(200, 30, 3, rng)
        stroke(pic, path, width, (250, 244, 226), 0.85,
               alpha_along=lambda t, s=strength: clamp(0.75 + 1.2 * s[int(t * 199)], 0.3, 1.0))
    # A hair lying on the print.
    stroke(pic, catmull_rom(OLD_HAIR, 12), 1.4, (40, 30, 22), 0.9)
    # Specks of dust.
    for x, y in OLD_DUST:
        disc(pic, x, y, 1.8 + rng.random(), (246, 240, 224), 0.95, 0.8)
    # A dark blot in the sky.
    bx, by = OLD_BLOT
    disc(pic, bx, by, 7, (92, 76, 58), 0.85, 2.5, wobble=[(0.15, 3, 0.5), (0.08, 5, 2.0)])
    return pic


# ------------------------------------------------------------------------------------------------
# 4: skin, as in a close portrait, with red spots and brown marks (concealer)

SKIN_BROWN = [(420, 150, 8), (600, 380, 9), (185, 395, 5)]
SKIN_RED = [(250, 205, 9), (320, 330, 10), (525, 262, 9)]


def skin(rng):
    pic = Picture(W, H)
    light = fbm(W, H, 400, 300, 2, rng)
    mottle = fbm(W, H, 45, 45, 4, rng)
    red_n = fbm(W, H, 90, 90, 3, rng)
    pores = [rng.random() for _ in range(W * H)]
    cloth_edge = [505 + 30 * math.sin(x / 170.0) + 14 * v
                  for x, v in zip(range(W), noise1d(W, 120, 3, rng))]
    cloth_n = fbm(W, H, 12, 40, 3, rng)
    for y in range(H):
        for x in range(W):
            i = y * W + x
            shade = 1.08 - 0.22 * (x / W * 0.6 + y / H * 0.4) + 0.1 * (light[i] - 0.5)
            k = shade * (0.96 + 0.08 * mottle[i])
            red = 8 * (red_n[i] - 0.5)
            col = (226 * k + red, 174 * k - red * 0.3, 146 * k - red * 0.3)
            if pores[i] > 0.985:
                col = (col[0] * 0.86, col[1] * 0.84, col[2] * 0.84)
            e = cloth_edge[x]
            if y > e - 3:
                c = smoothstep(e - 3, e + 3, y)
                cv = 0.75 + 0.5 * cloth_n[i]
                col = mix3(col, (38 * cv, 48 * cv, 78 * cv), c)
            pic.r[i], pic.g[i], pic.b[i] = col
    grain(pic, 3, rng)
    # Fine lines.
    for k in range(5):
        x0, y0 = 120 + rng.random() * 560, 80 + rng.random() * 340
        pts = [(x0 + 26 * j, y0 + 7 * math.sin(j * 0.9 + k)) for j in range(5)]
        stroke(pic, catmull_rom(pts, 10), 1.2, (170, 118, 98), 0.22)
    for x, y, r in SKIN_BROWN:
        shaded_disc(pic, x, y, r, (140, 96, 76), (176, 126, 102), 0.85, 2.5)
    for x, y, r in SKIN_RED:
        disc(pic, x, y, r + 5, (222, 146, 126), 0.45, 5.0)
        shaded_disc(pic, x, y, r * 0.6, (220, 118, 104), (222, 140, 122), 0.75, 2.5)
    return pic


# ------------------------------------------------------------------------------------------------
# 5: a meadow with poppies and dust (scratch eraser, undo brush, original image)

MEADOW_DUST = [(150, 432), (265, 440), (392, 430), (520, 444), (650, 436)]
# Little flowers in the way of the stroke that takes the dust away: a poppy and two buttercups.
MEADOW_FLOWERS = [(208, 434), (455, 438), (585, 432)]
MEADOW_BAND = (100, 412, 700, 458)


def meadow(rng):
    pic = Picture(W, H)
    treeline = [232 + 16 * v for v in noise1d(W, 60, 4, rng)]
    top = int(max(treeline)) + 2
    sky(pic, top, (70, 128, 196), (200, 220, 232), rng, clouds=0.8)
    trees_n = fbm(W, H, 22, 14, 3, rng)
    grass_n = fbm(W, H, 3.5, 26, 3, rng)
    patch_n = fbm(W, H, 140, 70, 3, rng)
    for y in range(int(min(treeline)) - 10, H):
        for x in range(W):
            i = y * W + x
            e = treeline[x]
            far_edge = 262 + 4 * math.sin(x / 90.0)
            if y < e:
                continue
            if y < far_edge:
                k = 0.7 + 0.6 * trees_n[i]
                col = (46 * k, 70 * k, 44 * k)
                pic.blend(i, col, smoothstep(e - 1, e + 1, y))
                continue
            t = (y - far_edge) / (H - far_edge)
            k = 0.72 + 0.5 * grass_n[i] * (0.4 + 0.6 * t) + 0.18 * (patch_n[i] - 0.5)
            col = mix3((108, 140, 66), (84, 128, 52), t)
            pic.r[i], pic.g[i], pic.b[i] = col[0] * k, col[1] * k, col[2] * k
    grain(pic, 4, rng)
    # Flowers: yellow dots and red poppies, larger towards the front; the band of the dust has
    # only its own.
    bx0, by0, bx1, by1 = MEADOW_BAND
    for _ in range(420):
        x, y = rng.random() * W, 275 + (H - 275) * rng.random() ** 0.7
        if bx0 - 12 < x < bx1 + 12 and by0 - 10 < y < by1 + 10:
            continue
        t = (y - 270) / (H - 270)
        if rng.random() < 0.3:
            shaded_disc(pic, x, y, 1.5 + 5.5 * t, (150, 18, 20), (214, 40, 30), 0.95, 1.0)
        else:
            disc(pic, x, y, 1.0 + 2.2 * t, (236, 206, 60), 0.9, 0.8)
    for x, y in MEADOW_FLOWERS:
        shaded_disc(pic, x, y, 4.0, (150, 18, 20), (214, 40, 30), 1.0, 1.0)
        disc(pic, x - 7, y + 3, 2.2, (236, 206, 60), 0.9, 0.8)
        disc(pic, x + 6, y - 4, 2.0, (236, 206, 60), 0.9, 0.8)
    # Dust: grey specks.
    for x, y in MEADOW_DUST:
        disc(pic, x, y, 2.4 + rng.random(), (60, 62, 64), 0.85, 1.0)
    return pic


# ------------------------------------------------------------------------------------------------
# 6: a dull lake, scanned sideways with a dark edge and a finger in the corner (rotation, crop,
# brightness and contrast, resize)


def lake(rng):
    pic = Picture(W, H)
    shore_y = 340
    sky(pic, shore_y, (92, 138, 196), (214, 222, 230), rng, clouds=0.75)
    # Mountains: ridged noise gives sharp peaks; the slopes facing left catch the light.
    ridge_n = noise1d(W, 180, 5, rng)
    lo, hi = min(ridge_n), max(ridge_n)
    peaks = [215 - 135 * ((v - lo) / (hi - lo)) ** 1.4 for v in ridge_n]
    hills = [300 + 26 * v for v in noise1d(W, 120, 4, rng)]
    rock = fbm(W, H, 50, 30, 4, rng)
    snow_n = value_noise(W, H, 14, 10, rng)
    trees = fbm(W, H, 5, 14, 3, rng)
    ripple = value_noise(W, H, 60, 2.0, rng)
    ripple_x = value_noise(W, H, 30, 3.0, rng)
    grass = fbm(W, H, 4, 18, 3, rng)
    shore_line = [560 + 12 * v for v in noise1d(W, 90, 3, rng)]
    for y in range(H):
        for x in range(W):
            i = y * W + x
            if y < shore_y:
                if y >= hills[x]:
                    k = 0.7 + 0.6 * trees[i]
                    col = (40 * k, 64 * k, 40 * k)
                elif y >= peaks[x]:
                    depth = y - peaks[x]
                    slope = peaks[min(W - 1, x + 6)] - peaks[max(0, x - 6)]
                    light = 1.0 + clamp(slope * 0.012, -0.3, 0.3) * (1.0 - smoothstep(0, 90, depth))
                    k = light * (0.72 + 0.56 * rock[i])
                    col = (104 * k, 110 * k, 124 * k)
                    snow = (1.0 - smoothstep(6, 30, depth + 24 * (snow_n[i] - 0.5))) \
                        * (1.0 - smoothstep(120, 170, y))
                    col = mix3(col, (236 * light, 240 * light, 246 * light), snow)
                    haze = smoothstep(200, 300, y) * 0.35
                    col = mix3(col, (170, 185, 200), haze)
                else:
                    continue
            elif y < shore_line[x]:
                # The water mirrors the mountains, darker and broken by ripples.
                dx = int(5 * (ripple_x[i] - 0.5))
                my = 2 * shore_y - y + int(8 * (ripple[i] - 0.5))
                my = max(0, min(shore_y - 1, my))
                j = my * W + max(0, min(W - 1, x + dx))
                c = (pic.r[j], pic.g[j], pic.b[j])
                t = (y - shore_y) / (shore_line[x] - shore_y)
                col = mix3((c[0] * 0.72, c[1] * 0.8, c[2] * 0.88), (40, 70, 92), 0.2 + 0.45 * t)
                k = 1.0 + 0.12 * (ripple[i] - 0.5)
                col = (col[0] * k, col[1] * k, col[2] * k)
            else:
                k = 0.55 + 0.7 * grass[i]
                col = (88 * k, 112 * k, 48 * k)
            pic.r[i], pic.g[i], pic.b[i] = col
    grain(pic, 4, rng)
    # Dull and dark, as an underexposed print.
    for plane in ("r", "g", "b"):
        setattr(pic, plane, [66 + (v - 128) * 0.55 + 24 for v in getattr(pic, plane)])
    # The scanner's dark edge along the top and the right, a finger in the lower left corner.
    for y in range(H):
        for x in range(W):
            i = y * W + x
            edge = max(1.0 - smoothstep(6, 12, y), 1.0 - smoothstep(6, 12, W - 1 - x))
            if edge > 0:
                pic.blend(i, (12, 12, 14), edge)
    finger = fbm(W, H, 30, 30, 2, rng)
    for y in range(440, H):
        for x in range(0, 200):
            i = y * W + x
            d = math.hypot((x + 10) / 110.0, (y - 640) / 150.0)
            if d < 1.05:
                k = 0.8 + 0.3 * finger[i] + 0.25 * (1 - d)
                pic.blend(i, (96 * k, 62 * k, 50 * k), 1.0 - smoothstep(0.85, 1.05, d))
    return pic.rotated_left()


# ------------------------------------------------------------------------------------------------

PICTURES = [
    # (demo number, picture file, function, seed, thumbnail square x, y, size)
    (1, "Beach.jpg", beach, 1101, 330, 300, 256),
    (2, "StoneWall.jpg", stone_wall, 2202, 420, 250, 256),
    (3, "OldPhoto.jpg", old_photo, 3303, 440, 60, 320),
    (4, "Skin.jpg", skin, 4404, 180, 130, 256),
    (5, "Meadow.jpg", meadow, 5505, 280, 220, 320),
    (6, "Lake.jpg", lake, 6606, 150, 40, 512),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    args = [a for a in sys.argv[1:] if a != "--verbose"]
    verbose = "--verbose" in sys.argv[1:]
    folder = args[0] if args else os.path.normpath(os.path.join(here, "..", "data", "Images"))
    os.makedirs(folder, exist_ok=True)
    for number, name, draw, seed, tx, ty, ts in PICTURES:
        rng = random.Random(seed)
        pic = draw(rng, verbose) if draw is stone_wall else draw(rng)
        write_jpeg(pic, os.path.join(folder, name))
        if pic.w < pic.h:  # the sideways scan: its thumbnail shows it upright
            pic = upright(pic)
        write_png(pic.thumbnail(tx, ty, ts), os.path.join(folder, "Demo%d.png" % number))
        print("%s, Demo%d.png" % (name, number))


def upright(pic):
    """The sideways picture turned a quarter to the right."""
    out = Picture(pic.h, pic.w)
    for y in range(out.h):
        for x in range(out.w):
            i = (pic.h - 1 - x) * pic.w + y
            j = y * out.w + x
            out.r[j], out.g[j], out.b[j] = pic.r[i], pic.g[i], pic.b[i]
    return out


if __name__ == "__main__":
    main()
