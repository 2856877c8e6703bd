"""The exchange file through which the layer goes to Lumivex and comes back, and the conversions
between a Krita layer's raw pixels and the file's 8-bit sRGB colours.

Nothing here imports Krita or Qt: the plug-in's flow and its tests use it alike.

The file, all numbers 32-bit little-endian:
    0 "PSPF"   4 header size (32)   8 version (3)   12, 16 reserved (0)
    20 width   24 height   28 row stride   32 bytes per pixel   36 rows, top first
Each pixel starts with its red, green and blue bytes; any further bytes are unused. We write 3
bytes per pixel with rows padded to a multiple of 4 bytes (zeros), as the program does.
"""

import bisect
import itertools
import os
import re
import stat
import struct

SIGNATURE = b"PSPF"
HEADER_SIZE = 36
HEADER_SIZE_FIELD = 32
VERSION = 3
BYTES_PER_PIXEL = 3
# As the program: no exchange file holds more.
MAX_PIXELS = 500_000_000


class ExchangeError(Exception):
    """A file or a layer that can't be used; the text is one line for the user."""


def row_stride(width):
    return (width * BYTES_PER_PIXEL + 3) // 4 * 4


def check_size(width, height):
    if width < 1 or height < 1:
        raise ExchangeError(f"The picture size {width} x {height} is not valid")
    if width * height > MAX_PIXELS or row_stride(width) > 0x7FFFFFFF:
        raise ExchangeError("The layer has more pixels than an exchange file may hold")


def write_exchange(path, width, height, rgb):
    """Writes a new file (never an existing one: it is created with mode 0600 or not at all)
    holding width x height pixels of rgb, 3 bytes a pixel, rows top first."""
    check_size(width, height)
    if len(rgb) != width * height * 3:
        raise ExchangeError(f"{len(rgb)} bytes are no {width} x {height} RGB picture")
    stride = row_stride(width)
    header = bytearray(HEADER_SIZE)
    header[0:4] = SIGNATURE
    struct.pack_into("<iiiiiiii", header, 4, HEADER_SIZE_FIELD, VERSION, 0, 0, width, height,
                     stride, BYTES_PER_PIXEL)
    padding = bytes(stride - width * 3)
    view = memoryview(rgb)
    try:
        handle = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC, 0o600)
    except OSError as error:
        raise ExchangeError(f"Can't create {path}: {error.strerror}") from None
    try:
        with os.fdopen(handle, "wb") as out:
            out.write(header)
            line = width * 3
            # Rows go out in batches so that a large layer is not copied whole once more.
            batch = max(1, (1 << 22) // stride)
            for top in range(0, height, batch):
                rows = bytearray()
                for y in range(top, min(height, top + batch)):
                    rows += view[y * line:(y + 1) * line]
                    rows += padding
                out.write(rows)
    except OSError as error:
        raise ExchangeError(f"Can't write {path}: {error.strerror}") from None


def read_exchange(path, width, height):
    """The RGB bytes (3 a pixel, rows top first) of the answer in path, which must hold a picture
    of exactly width x height. Every field and size is checked before it is used."""
    try:
        handle = os.open(path, os.O_RDONLY | os.O_CLOEXEC | os.O_NOFOLLOW | os.O_NONBLOCK)
    except OSError as error:
        raise ExchangeError(f"Can't open the answer {path}: {error.strerror}") from None
    try:
        info = os.fstat(handle)
    except OSError as error:
        os.close(handle)
        raise ExchangeError(f"Can't read the answer {path}: {error.strerror}") from None
    if not stat.S_ISREG(info.st_mode):
        os.close(handle)
        raise ExchangeError("The answer is no regular file")
    try:
        with os.fdopen(handle, "rb", buffering=0) as answer:
            return _read_answer(answer, info.st_size, width, height)
    except OSError as error:
        raise ExchangeError(f"Can't read the answer {path}: {error.strerror}") from None


def _read_answer(answer, size, width, height):
    header = _read_at(answer, 0, HEADER_SIZE) if size >= HEADER_SIZE else b""
    if len(header) < HEADER_SIZE:
        raise ExchangeError("The answer is too short for an exchange file")
    if header[0:4] != SIGNATURE:
        raise ExchangeError("The answer has no exchange file signature")
    version, = struct.unpack_from("<i", header, 8)
    if version != VERSION:
        raise ExchangeError(f"The answer's exchange file version {version} is not known")
    got_width, got_height, stride, step = struct.unpack_from("<iiii", header, 20)
    if got_width != width or got_height != height:
        raise ExchangeError(
            f"The answer is {got_width} x {got_height} pixels, not the {width} x {height} "
            "that were sent (a change of size can't be taken back into the layer)")
    if step < BYTES_PER_PIXEL:
        raise ExchangeError(f"The answer has too few bytes per pixel ({step})")
    if stride < BYTES_PER_PIXEL + (width - 1) * step:
        raise ExchangeError("The answer's row stride is too small for its width")
    if width * height > MAX_PIXELS:
        raise ExchangeError("The answer has more pixels than an exchange file may hold")
    if size - HEADER_SIZE < height * stride:
        raise ExchangeError("The answer is cut short")

    used = (width - 1) * step + BYTES_PER_PIXEL
    rgb = bytearray(width * height * 3)
    line = width * 3
    for y in range(height):
        row = _read_at(answer, HEADER_SIZE + y * stride, used)
        if len(row) != used:
            raise ExchangeError("The answer could not be read to its end")
        at = y * line
        if step == BYTES_PER_PIXEL:
            rgb[at:at + line] = row
        else:
            for channel in range(3):
                rgb[at + channel:at + line:3] = row[channel::step]
    return bytes(rgb)


def _read_at(answer, offset, count):
    answer.seek(offset)
    parts = []
    while count > 0:
        part = answer.read(count)
        if not part:
            break
        parts.append(part)
        count -= len(part)
    return b"".join(parts)


# --- Layers -------------------------------------------------------------------------------------

# Krita's raw layouts as Node.pixelData gives them: integer RGBA is stored blue first, float RGBA
# red first; grey is grey then alpha. Depth -> (struct code, bytes a channel).
DEPTHS = {"U8": ("B", 1), "U16": ("H", 2), "F16": ("e", 2), "F32": ("f", 4)}
COLOUR_ORDER = {("RGBA", "U8"): (2, 1, 0), ("RGBA", "U16"): (2, 1, 0),
                ("RGBA", "F16"): (0, 1, 2), ("RGBA", "F32"): (0, 1, 2)}
MODELS = ("RGBA", "GRAYA")


class LayerFormat:
    """How a layer's pixels are laid out and what their numbers mean. linear: the profile's tone
    curve is linear (Krita's default for 16-bit and float), so colours are sRGB-encoded on the
    way out and decoded on the way back; otherwise the stored numbers are taken as sRGB."""

    def __init__(self, model, depth, linear=False):
        if model not in MODELS or depth not in DEPTHS:
            raise ExchangeError(
                f"Only RGB and greyscale layers of 8 or 16 bits or of floating point can be "
                f"repaired in Lumivex, not {model} {depth}")
        self.model = model
        self.depth = depth
        self.linear = linear
        self.code, self.channel_bytes = DEPTHS[depth]
        self.channels = 4 if model == "RGBA" else 2
        self.pixel_bytes = self.channels * self.channel_bytes
        # Where red, green and blue are among a pixel's channels (grey: the one channel).
        self.order = COLOUR_ORDER.get((model, depth), (0, 0, 0))

    # Krita hands out its pixels in the machine's own byte order.
    def unpack(self, data):
        """The channel values of data, in order: a view where Python has one (much faster on a
        large layer than a tuple), else a tuple (half floats)."""
        if self.code in ("H", "f"):
            return memoryview(bytes(data)).cast(self.code)
        return struct.unpack(f"={len(data) // self.channel_bytes}{self.code}", data)

    def raw_halves(self, data):
        """Half floats as their 16-bit patterns, which a table of all 65536 turns into codes."""
        return memoryview(bytes(data)).cast("H")

    def pack(self, values):
        return struct.pack(f"={len(values)}{self.code}", *values)


def is_linear_profile(name):
    name = (name or "").lower()
    return "g10" in name or "linear" in name or "scrgb" in name


def _srgb_decode(code):
    c = code / 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


# The values half-way between neighbouring 8-bit codes, linear and as stored: a value's code is
# the number of bounds at or below it (beyond 0..1 the nearest code; NaN comes out as 255).
_LINEAR_BOUNDS = [_srgb_decode(i + 0.5) for i in range(255)]
_GAMMA_BOUNDS = [(i + 0.5) / 255.0 for i in range(255)]
_DECODED = [_srgb_decode(i) for i in range(256)]


def _to_codes(fmt, values):
    """The 8-bit sRGB codes of a sequence of stored channel values, as bytes."""
    bounds = _LINEAR_BOUNDS if fmt.linear else _GAMMA_BOUNDS
    if fmt.depth in ("U16", "F16"):
        # A table of all 65536 values costs less than one search per channel of a large layer.
        key = (fmt.depth, fmt.linear)
        table = _TABLES.get(key)
        if table is None:
            if fmt.depth == "U16":
                stored = (v / 65535.0 for v in range(65536))
            else:
                stored = struct.unpack("=65536e", struct.pack("=65536H", *range(65536)))
            table = bytes(map(bisect.bisect_right, itertools.repeat(bounds), stored))
            _TABLES[key] = table
        return bytes(map(table.__getitem__, values))
    return bytes(map(bisect.bisect_right, itertools.repeat(bounds), values))


_TABLES = {}


def _from_code_table(fmt):
    """The stored channel value of each 8-bit sRGB code."""
    if fmt.depth == "U8":
        return list(range(256))
    if fmt.depth == "U16":
        if fmt.linear:
            return [int(d * 65535.0 + 0.5) for d in _DECODED]
        return [i * 257 for i in range(256)]
    if fmt.linear:
        return list(_DECODED)
    return [i / 255.0 for i in range(256)]


def layer_to_rgb(data, width, height, fmt):
    """The layer's colours as 8-bit sRGB, 3 bytes a pixel; alpha is left out (grey goes out as
    three equal channels)."""
    count = width * height
    if len(data) != count * fmt.pixel_bytes:
        raise ExchangeError(f"Krita gave {len(data)} bytes for {width} x {height} pixels of "
                            f"{fmt.model} {fmt.depth}")
    data = bytes(data)
    rgb = bytearray(count * 3)
    if fmt.depth == "U8":
        for channel in range(3):
            rgb[channel::3] = data[fmt.order[channel]::fmt.channels]
        return bytes(rgb)
    values = fmt.raw_halves(data) if fmt.depth == "F16" else fmt.unpack(data)
    for channel in range(3):
        rgb[channel::3] = _to_codes(fmt, values[fmt.order[channel]::fmt.channels])
    return bytes(rgb)


def _grey_code(r, g, b):
    return (2126 * r + 7152 * g + 722 * b + 5000) // 10000


_CHANGED = re.compile(rb"[^\x00]")


def _changed_pixels(sent_row, answer_row):
    """The x of each pixel of a row whose colour came back other than it was sent."""
    length = len(sent_row)
    differ = (int.from_bytes(sent_row, "little") ^ int.from_bytes(answer_row, "little")).to_bytes(
        length, "little")
    any_channel = (int.from_bytes(differ[0::3], "little") | int.from_bytes(differ[1::3], "little")
                   | int.from_bytes(differ[2::3], "little")).to_bytes(length // 3, "little")
    return [found.start() for found in _CHANGED.finditer(any_channel)]


def rgb_to_layer(original, sent, answer, width, height, fmt):
    """The layer's pixels with the answer taken in: only a pixel whose colour came back other than
    it was sent gets new colour channels (converted to the layer's depth); every other byte,
    alpha included, stays as it was. Returns (new data, count of changed pixels)."""
    count = width * height
    if len(original) != count * fmt.pixel_bytes or len(sent) != count * 3 or \
            len(answer) != count * 3:
        raise ExchangeError("The repaired picture does not match the layer's size")
    original = bytes(original)
    if sent == answer:
        return original, 0
    line = width * 3
    table = _from_code_table(fmt)
    result = bytearray(original)
    size = fmt.pixel_bytes
    step = fmt.channel_bytes
    changed = 0
    for y in range(height):
        at = y * line
        sent_row, answer_row = sent[at:at + line], answer[at:at + line]
        if sent_row == answer_row:
            continue
        for x in _changed_pixels(sent_row, answer_row):
            changed += 1
            r, g, b = answer_row[x * 3], answer_row[x * 3 + 1], answer_row[x * 3 + 2]
            pixel = (y * width + x) * size
            if fmt.model == "GRAYA":
                colours = ((0, table[_grey_code(r, g, b)]),)
            else:
                colours = ((fmt.order[0], table[r]), (fmt.order[1], table[g]),
                           (fmt.order[2], table[b]))
            for channel, value in colours:
                result[pixel + channel * step:pixel + (channel + 1) * step] = fmt.pack((value,))
    return bytes(result), changed
