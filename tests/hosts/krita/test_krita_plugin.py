"""The Krita plug-in without Krita: its exchange file against the program's own reader and writer
(through lumivex_exchange_relay, named by $LUMIVEX_EXCHANGE_RELAY), its pixel conversions, and
its round trip with stand-ins for Krita's document and layer and for the program."""

import os
import random
import stat
import struct
import sys
import tempfile
import unittest

from lumivex_repair import exchange, repair

RELAY = os.environ.get("LUMIVEX_EXCHANGE_RELAY", "")


def pattern(width, height, seed=1):
    generator = random.Random(seed * 7919 + width * 31 + height)
    return bytes(generator.randrange(256) for _ in range(width * height * 3))


def header(width=3, height=2, stride=12, step=3, version=3, signature=b"PSPF"):
    data = bytearray(36)
    data[0:4] = signature
    struct.pack_into("<iiiiiiii", data, 4, 32, version, 0, 0, width, height, stride, step)
    return bytes(data)


class TempFolderTest(unittest.TestCase):
    def setUp(self):
        self.folder_object = tempfile.TemporaryDirectory(prefix="krita-plugin-test-")
        self.folder = self.folder_object.name

    def tearDown(self):
        self.folder_object.cleanup()

    def path(self, name):
        return os.path.join(self.folder, name)

    def put(self, name, data):
        with open(self.path(name), "wb") as out:
            out.write(data)
        return self.path(name)

    def get(self, name):
        with open(self.path(name), "rb") as source:
            return source.read()


SIZES = [(1, 1), (2, 2), (3, 2), (4, 3), (5, 3), (7, 7), (1, 301), (301, 1), (33, 5)]


class ExchangeFileTest(TempFolderTest):
    def test_writes_the_layout_with_padded_rows(self):
        rgb = pattern(5, 3)
        exchange.write_exchange(self.path("a"), 5, 3, rgb)
        data = self.get("a")
        self.assertEqual(data[:36], header(5, 3, 16, 3))
        self.assertEqual(len(data), 36 + 3 * 16)
        for y in range(3):
            row = data[36 + y * 16:36 + (y + 1) * 16]
            self.assertEqual(row[:15], rgb[y * 15:(y + 1) * 15])
            self.assertEqual(row[15:], b"\0")
        self.assertEqual(stat.S_IMODE(os.stat(self.path("a")).st_mode), 0o600)

    def test_never_writes_over_an_existing_file_or_a_wrong_size(self):
        self.put("there", b"keep")
        with self.assertRaisesRegex(exchange.ExchangeError, "Can't create"):
            exchange.write_exchange(self.path("there"), 1, 1, b"abc")
        self.assertEqual(self.get("there"), b"keep")
        for width, height, rgb in [(0, 1, b""), (2, 1, b"abc"), (1, -1, b"")]:
            with self.assertRaises(exchange.ExchangeError):
                exchange.write_exchange(self.path("new"), width, height, rgb)

    def test_round_trips_every_shape(self):
        for width, height in SIZES:
            with self.subTest(size=(width, height)):
                name = f"{width}x{height}"
                rgb = pattern(width, height)
                exchange.write_exchange(self.path(name), width, height, rgb)
                self.assertEqual(exchange.read_exchange(self.path(name), width, height), rgb)

    def test_reads_wider_pixels_and_longer_rows(self):
        # 4 bytes a pixel (the fourth unused) and 6 bytes of padding a row.
        width, height, step, stride = 3, 2, 4, 18
        rgb = pattern(width, height)
        data = bytearray(header(width, height, stride, step) + b"\x99" * (stride * height))
        for y in range(height):
            for x in range(width):
                at = 36 + y * stride + x * step
                data[at:at + 3] = rgb[(y * width + x) * 3:(y * width + x) * 3 + 3]
        self.put("wide", bytes(data[:-(stride - (width - 1) * step - 3)]))  # last row's tail cut
        # The last row ends after its last pixel's colour: that file is cut short by the stride.
        with self.assertRaisesRegex(exchange.ExchangeError, "cut short"):
            exchange.read_exchange(self.path("wide"), width, height)
        self.put("wide", bytes(data))
        self.assertEqual(exchange.read_exchange(self.path("wide"), width, height), rgb)

    def test_refuses_broken_answers(self):
        good = header() + bytes(24)
        cases = [
            ("empty", b"", "too short"),
            ("header cut", good[:35], "too short"),
            ("signature", header(signature=b"PSPX") + bytes(24), "signature"),
            ("version", header(version=2) + bytes(24), "version 2"),
            ("other width", header(width=4, stride=12) + bytes(24), "4 x 2 pixels"),
            ("other height", header(height=3) + bytes(36), "3 x 3 pixels"),
            ("negative width", header(width=-3) + bytes(24), "-3 x 2"),
            ("bytes per pixel", header(step=2) + bytes(24), "too few bytes per pixel"),
            ("stride", header(stride=8) + bytes(16), "stride is too small"),
            ("negative stride", header(stride=-12) + bytes(24), "stride is too small"),
            ("cut short", good[:-1], "cut short"),
            ("nothing after the header", header(), "cut short"),
        ]
        for name, data, expected in cases:
            with self.subTest(name):
                self.put("answer", data)
                with self.assertRaisesRegex(exchange.ExchangeError, expected):
                    exchange.read_exchange(self.path("answer"), 3, 2)

    def test_refuses_what_is_no_file_and_huge_sizes(self):
        with self.assertRaisesRegex(exchange.ExchangeError, "Can't open"):
            exchange.read_exchange(self.path("missing"), 3, 2)
        os.mkfifo(self.path("fifo"))
        with self.assertRaisesRegex(exchange.ExchangeError, "no regular file"):
            exchange.read_exchange(self.path("fifo"), 3, 2)
        self.put("target", header() + bytes(24))
        os.symlink(self.path("target"), self.path("link"))
        with self.assertRaisesRegex(exchange.ExchangeError, "Can't open"):
            exchange.read_exchange(self.path("link"), 3, 2)
        # Sizes whose products overflow 32 bits are refused by the length, not read.
        self.put("huge", header(100000, 100000, 300000) + bytes(16))
        with self.assertRaises(exchange.ExchangeError):
            exchange.read_exchange(self.path("huge"), 100000, 100000)
        with self.assertRaisesRegex(exchange.ExchangeError, "more pixels"):
            exchange.check_size(30000, 30000)


@unittest.skipUnless(RELAY, "LUMIVEX_EXCHANGE_RELAY names no relay built on the program's reader")
class ProgramAgreesTest(TempFolderTest):
    def relay(self, *arguments):
        import subprocess
        return subprocess.run([RELAY, *arguments], capture_output=True, text=True, check=False)

    def test_program_reads_our_files_and_writes_the_same_bytes(self):
        for width, height in SIZES:
            with self.subTest(size=(width, height)):
                name = f"{width}x{height}"
                rgb = pattern(width, height, seed=2)
                exchange.write_exchange(self.path(name), width, height, rgb)
                ours = self.get(name)
                done = self.relay(self.path(name), self.path(name + ".rgb"))
                self.assertEqual(done.returncode, 0, done.stderr)
                # The program read our pixels, and its answer is our file byte for byte.
                self.assertEqual(self.get(name + ".rgb"), rgb)
                self.assertEqual(self.get(name), ours)

    def test_we_read_the_programs_answer(self):
        width, height = 5, 3
        rgb = pattern(width, height, seed=3)
        exchange.write_exchange(self.path("f"), width, height, rgb)
        done = self.relay(self.path("f"), self.path("f.rgb"), "4", "2", "1", "2", "3")
        self.assertEqual(done.returncode, 0, done.stderr)
        expected = bytearray(rgb)
        at = (2 * width + 4) * 3
        expected[at:at + 3] = b"\x01\x02\x03"
        self.assertEqual(exchange.read_exchange(self.path("f"), width, height), bytes(expected))

    def test_program_refuses_the_files_we_refuse(self):
        for name, data in [("signature", header(signature=b"PSPX") + bytes(24)),
                           ("cut short", header() + bytes(23)),
                           ("stride", header(stride=8) + bytes(16))]:
            with self.subTest(name):
                self.put("bad", data)
                self.assertEqual(self.relay(self.path("bad")).returncode, 2)
                with self.assertRaises(exchange.ExchangeError):
                    exchange.read_exchange(self.path("bad"), 3, 2)


FORMATS = [(model, depth, linear) for model in ("RGBA", "GRAYA")
           for depth in ("U8", "U16", "F16", "F32") for linear in (False, True)
           if not (depth == "U8" and linear)]


def random_layer(fmt, count, seed=5):
    generator = random.Random(seed)
    values = []
    for _ in range(count * fmt.channels):
        if fmt.depth == "U8":
            values.append(generator.randrange(256))
        elif fmt.depth == "U16":
            values.append(generator.randrange(65536))
        else:
            # Floats beyond 0..1 too, as a float layer may hold.
            values.append(generator.uniform(-0.2, 1.3))
    return fmt.pack(values)


class ConversionTest(unittest.TestCase):
    def test_eight_bit_rgba_is_blue_first_and_alpha_is_left_out(self):
        fmt = exchange.LayerFormat("RGBA", "U8")
        data = bytes([10, 20, 30, 40, 50, 60, 70, 80])  # B G R A, B G R A
        self.assertEqual(exchange.layer_to_rgb(data, 2, 1, fmt), bytes([30, 20, 10, 70, 60, 50]))

    def test_known_values(self):
        # One pixel each as stored (integers blue first, floats red first, alpha last); the colours
        # expected in the file, red first.
        cases = [
            ("RGBA", "U16", False, [0, 32896, 65535, 1234], [255, 128, 0]),
            # Linear: 14146 / 65535 and 0.21586 are sRGB 128, 0.5 is 188; 14000 is still 127.
            ("RGBA", "U16", True, [0, 14146, 65535, 0], [255, 128, 0]),
            ("RGBA", "U16", True, [0, 14000, 65535, 0], [255, 127, 0]),
            ("RGBA", "F32", False, [-0.5, 0.5, 2.0, 1.0], [0, 128, 255]),
            ("RGBA", "F32", True, [0.21586, 0.5, 1.0, 1.0], [128, 188, 255]),
            ("GRAYA", "F16", False, [0.5, 1.0], [128, 128, 128]),
        ]
        for model, depth, linear, pixel, expected in cases:
            with self.subTest((model, depth, linear)):
                fmt = exchange.LayerFormat(model, depth, linear)
                self.assertEqual(list(exchange.layer_to_rgb(fmt.pack(pixel), 1, 1, fmt)),
                                 expected)

    def test_a_float_nan_goes_out_as_white_and_far_values_at_the_ends(self):
        for linear in (False, True):
            fmt = exchange.LayerFormat("RGBA", "F32", linear)
            nan = float("nan")
            self.assertEqual(list(exchange.layer_to_rgb(fmt.pack([nan, -1e30, 1e30, 1.0]), 1, 1,
                                                        fmt)), [255, 0, 255])

    def test_every_half_float_goes_out_as_its_nearest_code(self):
        # All 65536 patterns as red, against the sRGB curve worked out here value by value.
        def reference(value, linear):
            if value != value:
                return 255
            value = min(max(value, 0.0), 1.0)
            if linear:
                value = value * 12.92 if value <= 0.0031308 else \
                    1.055 * value ** (1 / 2.4) - 0.055
            return int(value * 255 + 0.5)

        halves = struct.unpack("=65536e", struct.pack("=65536H", *range(65536)))
        for linear in (False, True):
            fmt = exchange.LayerFormat("RGBA", "F16", linear)
            data = fmt.pack([c for h in halves for c in (h, 0.0, 0.0, 1.0)])
            red = exchange.layer_to_rgb(data, 65536, 1, fmt)[0::3]
            wrong = [(halves[i], red[i]) for i in range(65536)
                     if red[i] != reference(halves[i], linear)]
            self.assertEqual(wrong, [], f"linear {linear}")

    def test_unchanged_answers_keep_every_byte_and_changes_touch_only_their_pixels(self):
        width, height = 7, 5
        for model, depth, linear in FORMATS:
            with self.subTest((model, depth, linear)):
                fmt = exchange.LayerFormat(model, depth, linear)
                original = random_layer(fmt, width * height)
                sent = exchange.layer_to_rgb(original, width, height, fmt)
                same, changed = exchange.rgb_to_layer(original, sent, bytes(sent), width, height,
                                                      fmt)
                self.assertEqual((same, changed), (original, 0))

                answer = bytearray(sent)
                touched = {(0, 0), (6, 4), (3, 2), (4, 2)}
                for x, y in touched:
                    at = (y * width + x) * 3
                    answer[at:at + 3] = bytes((sent[at + i] + 97) % 256 for i in range(3))
                    if model == "GRAYA":
                        answer[at + 1] = answer[at + 2] = answer[at]
                result, changed = exchange.rgb_to_layer(original, sent, bytes(answer), width,
                                                        height, fmt)
                self.assertEqual(changed, len(touched))
                back = exchange.layer_to_rgb(result, width, height, fmt)
                size = fmt.pixel_bytes
                for y in range(height):
                    for x in range(width):
                        at = (y * width + x) * size
                        old, new = original[at:at + size], result[at:at + size]
                        alpha = slice(size - fmt.channel_bytes, size)
                        self.assertEqual(old[alpha], new[alpha], "alpha kept")
                        if (x, y) not in touched:
                            self.assertEqual(old, new, f"pixel {x}, {y} kept bit for bit")
                        else:
                            p = (y * width + x) * 3
                            self.assertEqual(back[p:p + 3], bytes(answer[p:p + 3]),
                                             f"pixel {x}, {y} holds the answer")

    def test_grey_takes_the_answers_brightness(self):
        fmt = exchange.LayerFormat("GRAYA", "U8")
        original = bytes([50, 200])
        sent = exchange.layer_to_rgb(original, 1, 1, fmt)
        result, changed = exchange.rgb_to_layer(original, sent, bytes([255, 0, 0]), 1, 1, fmt)
        self.assertEqual((result, changed), (bytes([54, 200]), 1))

    def test_refuses_other_models_and_wrong_lengths(self):
        for model, depth in [("CMYKA", "U8"), ("LABA", "U16"), ("RGBA", "U32"), ("", "")]:
            with self.assertRaisesRegex(exchange.ExchangeError, "Only RGB and greyscale"):
                exchange.LayerFormat(model, depth)
        fmt = exchange.LayerFormat("RGBA", "U16")
        with self.assertRaisesRegex(exchange.ExchangeError, "gave 15 bytes"):
            exchange.layer_to_rgb(bytes(15), 2, 1, fmt)
        with self.assertRaises(exchange.ExchangeError):
            exchange.rgb_to_layer(bytes(16), bytes(6), bytes(5), 2, 1, fmt)


# --- The round trip with stand-ins --------------------------------------------------------------

class Rect:
    def __init__(self, x, y, width, height):
        self._values = (x, y, width, height)

    def x(self):
        return self._values[0]

    def y(self):
        return self._values[1]

    def width(self):
        return self._values[2]

    def height(self):
        return self._values[3]


class FakeNode:
    """A layer as Krita's Node shows it to scripts: its pixels over its bounds, its place in the
    stack. Taking it in or out of the stack is logged as the undo step Krita records."""

    def __init__(self, model="RGBA", depth="U8", profile="sRGB-elle-V2-srgbtrc.icc",
                 bounds=(3, 2, 5, 4), kind="paintlayer", locked=False, seed=9, name="Layer 2"):
        self.model, self.depth, self.profile, self.kind = model, depth, profile, kind
        self.rect = Rect(*bounds)
        self.is_locked = locked
        self.layer_name = name
        self.fmt = exchange.LayerFormat(model, depth, exchange.is_linear_profile(profile))
        self.data = random_layer(self.fmt, bounds[2] * bounds[3], seed)
        self.writes = []
        self.parent = None
        self.children = []

    def type(self):
        return self.kind

    def name(self):
        return self.layer_name

    def setName(self, name):
        self.layer_name = name

    def locked(self):
        return self.is_locked

    def colorModel(self):
        return self.model

    def colorDepth(self):
        return self.depth

    def colorProfile(self):
        return self.profile

    def bounds(self):
        return self.rect

    def pixelData(self, x, y, width, height):
        assert (x, y, width, height) == self.rect._values, "read over the layer's bounds"
        return self.data

    def setPixelData(self, data, x, y, width, height):
        assert (x, y, width, height) == self.rect._values, "written over the layer's bounds"
        assert len(data) == len(self.data)
        # Whether the layer was in the picture: there Krita keeps no undo step for the write.
        self.writes.append((bytes(data), self.parent is not None))
        self.data = bytes(data)

    def parentNode(self):
        return self.parent

    def childNodes(self):
        return list(self.children)

    def duplicate(self):
        copy = FakeNode(self.model, self.depth, self.profile, self.rect._values, self.kind,
                        self.is_locked, name=self.layer_name)
        copy.data = self.data
        return copy

    def addChildNode(self, child, above):
        assert child.parent is None and above in self.children
        self.children.insert(self.children.index(above) + 1, child)
        child.parent = self
        self.root().log.append(("add", child))
        return True

    def remove(self):
        if self.parent is None:
            return False
        root = self.root()
        self.parent.children.remove(self)
        self.parent = None
        root.log.append(("remove", self))
        return True

    def root(self):
        return self if self.parent is None else self.parent.root()


class FakeDocument:
    """A picture: the layers given, bottom first, under a root group."""

    def __init__(self, *layers):
        self.root = FakeNode(kind="grouplayer", name="root")
        self.root.log = []
        for layer in layers:
            layer.parent = self.root
            self.root.children.append(layer)
        self.refreshed = 0
        self.active = layers[0] if layers else None
        self.waits = 0

    def rootNode(self):
        return self.root

    def steps(self):
        return self.root.log

    def layers(self):
        return self.root.childNodes()

    def setActiveNode(self, node):
        self.active = node

    def waitForDone(self):
        self.waits += 1

    def refreshProjection(self):
        self.refreshed += 1


class RoundTripTest(TempFolderTest):
    def setUp(self):
        super().setUp()
        self.temporary = self.path("tmp")
        os.mkdir(self.temporary)
        self.log = self.path("log")

    def script(self, name, body):
        """A stand-in program: a shell script getting the exchange file as $1; it logs the modes
        of the file and its folder first."""
        path = self.path(name)
        with open(path, "w", encoding="utf-8") as out:
            out.write("#!/bin/sh\n"
                      f'stat -c %a "$(dirname "$1")" "$1" > "{self.log}"\n'
                      f"{body}\n")
        os.chmod(path, 0o755)
        return path

    def relay_script(self, *paint):
        return self.script("relay", f'exec "{RELAY}" "$1" {" ".join(map(str, paint))}')

    def picture(self, node):
        """A picture of three layers with node in the middle."""
        return FakeDocument(FakeNode(name="Background", seed=1), node, FakeNode(name="Top", seed=2))

    def run_flow(self, node, program, document=None, **options):
        if document is None:
            document = self.picture(node) if node is not None else FakeDocument()
        result = repair.repair_layer(document, node, program=program,
                                     temporary_root=self.temporary, **options)
        self.assertEqual(os.listdir(self.temporary), [], "the temporary folder is removed")
        return result, document

    @unittest.skipUnless(RELAY, "no relay")
    def test_an_unchanged_answer_leaves_the_layer_identical(self):
        for depth, profile in [("U8", "sRGB-elle-V2-srgbtrc.icc"), ("U16", "sRGB-elle-V2-g10.icc"),
                               ("F16", "sRGB-elle-V2-g10.icc"), ("F32", "sRGB-elle-V2-srgbtrc")]:
            with self.subTest(depth):
                node = FakeNode(depth=depth, profile=profile)
                result, document = self.run_flow(node, self.relay_script())
                self.assertEqual(result.status, "unchanged", result.message)
                self.assertEqual((node.writes, document.steps(), document.refreshed), ([], [], 0))
                with open(self.log, encoding="utf-8") as modes:
                    self.assertEqual(modes.read().split(), ["700", "600"])

    def check_painted(self, before, after, fmt, painted, width=5, height=4):
        """Only pixel painted (x, y) differs between before and after, its alpha kept, and it
        holds the stand-in's colour 7, 7, 7."""
        size = fmt.pixel_bytes
        for index in range(width * height):
            old = before[index * size:(index + 1) * size]
            new = after[index * size:(index + 1) * size]
            if index == painted[1] * width + painted[0]:
                self.assertNotEqual(old, new)
                self.assertEqual(old[-fmt.channel_bytes:], new[-fmt.channel_bytes:])
            else:
                self.assertEqual(old, new)
        rgb = exchange.layer_to_rgb(after, width, height, fmt)
        at = (painted[1] * width + painted[0]) * 3
        self.assertEqual(rgb[at:at + 3], b"\x07\x07\x07")

    @unittest.skipUnless(RELAY, "no relay")
    def test_a_painted_answer_replaces_the_layer_by_a_repaired_copy_in_two_steps(self):
        for model, depth in [("RGBA", "U8"), ("RGBA", "U16"), ("RGBA", "F32"), ("GRAYA", "U16")]:
            with self.subTest((model, depth)):
                node = FakeNode(model=model, depth=depth, profile="sRGB-elle-V2-g10.icc")
                before = node.data
                document = self.picture(node)
                # Exchange pixel 4, 1 is the layer's pixel 4, 1 from its bounds' corner.
                result, _ = self.run_flow(node, self.relay_script("/dev/null", 4, 1, 7, 7, 7),
                                          document)
                self.assertEqual((result.status, result.changed_pixels, result.message),
                                 ("changed", 1, ""))
                copy = document.active
                # The copy goes in above the layer, then the layer goes out: Undo twice gives
                # the layer back, untouched.
                self.assertEqual(document.steps(), [("add", copy), ("remove", node)])
                self.assertEqual([layer.name() for layer in document.layers()],
                                 ["Background", "Layer 2", "Top"])
                self.assertIs(document.layers()[1], copy)
                self.assertEqual((node.data, node.writes), (before, []))
                self.assertEqual([in_picture for _, in_picture in copy.writes], [False])
                self.assertEqual(document.refreshed, 1)
                self.check_painted(before, copy.data, node.fmt, (4, 1))

    @unittest.skipUnless(RELAY, "no relay")
    def test_when_krita_refuses_a_step_the_message_says_where_the_picture_is(self):
        # (case, on the root rather than the layer, method, Krita's answer, message, steps)
        cases = [("no copy", False, "duplicate", lambda: None, "could not copy", 0),
                 ("not added", True, "addChildNode", lambda child, above: False,
                  "could not add", 0),
                 ("not removed", False, "remove", lambda: False, "Undo takes the copy away", 1)]
        relay = self.relay_script("/dev/null", 4, 1, 7, 7, 7)
        for name, on_root, method, refusal, message, added in cases:
            with self.subTest(name):
                node = FakeNode()
                before = node.data
                document = self.picture(node)
                setattr(document.root if on_root else node, method, refusal)
                result, _ = self.run_flow(node, relay, document)
                self.assertEqual(result.status, "failed")
                self.assertIn(message, result.message)
                self.assertEqual([step for step, _ in document.steps()], ["add"] * added)
                self.assertEqual((node.data, node.writes), (before, []))
                self.assertIn(node, document.layers())

    @unittest.skipUnless(RELAY, "no relay")
    def test_with_clone_layers_the_repair_is_refused_or_written_straight_in(self):
        started = self.script("started", f'touch "{self.path("was-started")}"')
        painter = self.relay_script("/dev/null", 4, 1, 7, 7, 7)
        node = FakeNode(depth="U16")
        before = node.data
        group = FakeNode(kind="grouplayer", name="Group")
        clone = FakeNode(kind="clonelayer", name="Clone")
        group.children, clone.parent = [clone], group
        document = FakeDocument(node, group)
        result, _ = self.run_flow(node, started, document)
        self.assertEqual(result.status, "failed")
        self.assertIn("clone layers", result.message)
        self.assertFalse(os.path.exists(self.path("was-started")))
        self.assertEqual((node.data, node.writes, document.steps()), (before, [], []))

        result, _ = self.run_flow(node, painter, document, write_directly_with_clones=True)
        self.assertEqual((result.status, result.changed_pixels), ("changed", 1))
        self.assertIn("can't be undone", result.message)
        self.assertEqual((document.steps(), document.layers(), document.refreshed),
                         ([], [node, group], 1))
        self.assertEqual([in_picture for _, in_picture in node.writes], [True])
        self.check_painted(before, node.data, node.fmt, (4, 1))

    @unittest.skipUnless(RELAY, "no relay")
    def test_a_picture_changed_meanwhile_is_left_as_it_is(self):
        def add_clone(node, document):
            clone = FakeNode(kind="clonelayer")
            clone.parent = document.root
            document.root.children.append(clone)

        def take_out(node, document):
            node.parent.children.remove(node)
            node.parent = None

        def paint(node, document):
            node.data = bytes(len(node.data))

        cases = [("a clone added", add_clone, "clone layers"),
                 ("the layer taken out", take_out, "taken out of the picture"),
                 ("the layer painted", paint, "changed while Lumivex had it")]
        relay = self.relay_script("/dev/null", 0, 0, 1, 2, 3)
        for name, change, message in cases:
            with self.subTest(name):
                node = FakeNode()
                document = self.picture(node)

                left = []

                def run_while_changing(program, path):
                    outcome = repair.run_and_wait(program, path)
                    change(node, document)
                    left.append((node.data, document.layers()))
                    return outcome

                result = repair.repair_layer(document, node, run=run_while_changing,
                                             program=relay, temporary_root=self.temporary)
                self.assertEqual(result.status, "failed")
                self.assertIn(message, result.message)
                # The picture stays as the user left it.
                self.assertEqual([(node.data, document.layers())], left)
                self.assertEqual((node.writes, document.steps()), ([], []))
                self.assertEqual(os.listdir(self.temporary), [])

    def test_failures_leave_the_layer_untouched(self):
        size_changer = self.path("resize.py")
        package_folder = os.path.dirname(os.path.dirname(exchange.__file__))
        with open(size_changer, "w", encoding="utf-8") as out:
            out.write("import os, sys\n"
                      f"sys.path.insert(0, {package_folder!r})\n"
                      "from lumivex_repair import exchange\n"
                      "os.remove(sys.argv[1])\n"
                      "exchange.write_exchange(sys.argv[1], 4, 4, bytes(48))\n")
        cases = [
            ("cancel", "exit 255", "cancelled", "closed with Cancel"),
            ("status 3", "exit 3", "failed", "ended with status 3"),
            ("killed", "kill -9 $$", "failed", "signal 9 \\(SIGKILL\\)"),
            ("garbage", 'echo garbage > "$1"', "failed", "too short"),
            ("truncated", 'truncate -s 60 "$1"', "failed", "cut short"),
            ("removed", 'rm "$1"', "failed", "Can't open the answer"),
            ("other size", f'"{sys.executable}" "{size_changer}" "$1"', "failed",
             "4 x 4 pixels, not the 5 x 4"),
            ("replaced by a folder", 'rm "$1"; mkdir "$1"', "failed", "no regular file"),
        ]
        for name, body, status, message in cases:
            with self.subTest(name):
                node = FakeNode(depth="U16")
                before = node.data
                result, document = self.run_flow(node, self.script("stand-in", body))
                self.assertEqual(result.status, status)
                self.assertRegex(result.message, message)
                self.assertEqual((node.data, node.writes, document.steps(), document.refreshed),
                                 (before, [], [], 0))

    def test_layers_it_cannot_take_are_refused_before_anything_starts(self):
        started = self.script("started", f'touch "{self.path("was-started")}"')
        cmyk = FakeNode()
        cmyk.model = "CMYKA"
        cases = [
            (None, "no active layer"),
            (FakeNode(kind="grouplayer"), "Only a paint layer"),
            (FakeNode(locked=True), "locked"),
            (cmyk, "Only RGB and greyscale"),
            (FakeNode(bounds=(0, 0, 0, 0)), "empty"),
            ("outside", "not in the picture"),
        ]
        for node, message in cases:
            with self.subTest(message):
                document = None
                if node == "outside":
                    node, document = FakeNode(), FakeDocument()
                result, document = self.run_flow(node, started, document)
                self.assertEqual(result.status, "failed")
                self.assertIn(message, result.message)
                self.assertEqual(document.steps(), [])
                self.assertFalse(os.path.exists(self.path("was-started")))

    def test_the_program_is_found_where_it_is_installed(self):
        program = self.script("lumivex", "exit 0")
        self.assertEqual(repair.find_program({"LUMIVEX_PROGRAM": program}), (program, None))
        self.put("plain", b"")
        found, problem = repair.find_program({"LUMIVEX_PROGRAM": self.path("plain")})
        self.assertIsNone(found)
        self.assertIn("no program that can be started", problem)
        # PREFIX/share/krita/pykrita/lumivex_repair -> PREFIX/bin/lumivex
        plugin = os.path.join(self.folder, "prefix", "share", "krita", "pykrita", "lumivex_repair")
        os.makedirs(plugin)
        os.makedirs(self.path("prefix/bin"))
        found, problem = repair.find_program({"PATH": self.folder}, plugin)
        self.assertEqual(found, program)  # not beside the plug-in: the PATH's
        os.symlink(program, self.path("prefix/bin/lumivex"))
        found, _ = repair.find_program({"PATH": self.folder}, plugin)
        self.assertEqual(found, os.path.join(self.folder, "prefix", "bin", "lumivex"))
        found, problem = repair.find_program({"PATH": self.temporary}, self.temporary)
        self.assertIsNone(found)
        self.assertIn("LUMIVEX_PROGRAM", problem)

    def test_a_program_that_cannot_start_is_reported(self):
        node = FakeNode()
        result, document = self.run_flow(node, self.path("no-such-program"))
        self.assertEqual(result.status, "failed")
        self.assertIn("can't be started", result.message)
        self.assertEqual(node.writes, [])


if __name__ == "__main__":
    unittest.main()
