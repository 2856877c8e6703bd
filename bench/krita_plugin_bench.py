#!/usr/bin/env python3
"""The Krita plug-in's own work on a large layer, without Krita: the layer's pixels to the
exchange file's 8-bit colours, the file written and read, and the answer taken back (one pixel
in a hundred changed), for each layer kind. Prints a Markdown table of the median of RUNS runs.

    bench/krita_plugin_bench.py [MEGAPIXELS=12] [RUNS=3]
"""

import os
import random
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "src",
                                "hosts", "krita"))
from lumivex_repair import exchange  # noqa: E402

KINDS = [("RGBA", "U8", False), ("RGBA", "U16", False), ("RGBA", "U16", True),
         ("RGBA", "F16", True), ("RGBA", "F32", True), ("GRAYA", "U16", True)]


def layer(fmt, count):
    if fmt.depth in ("U8", "U16"):
        return os.urandom(count * fmt.pixel_bytes)
    generator = random.Random(1)
    return fmt.pack([generator.random() for _ in range(count * fmt.channels)])


def main():
    megapixels = float(sys.argv[1]) if len(sys.argv) > 1 else 12
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    width = int((megapixels * 1e6 * 4 / 3) ** 0.5)
    height = int(megapixels * 1e6 / width)
    print(f"{width} x {height}, median of {runs} runs, seconds\n")
    print("| Layer | to 8-bit | write file | read file | back (1 % changed) |")
    print("|---|---|---|---|---|")
    for model, depth, linear in KINDS:
        fmt = exchange.LayerFormat(model, depth, linear)
        data = layer(fmt, width * height)
        times = [[], [], [], []]
        for _ in range(runs):
            with tempfile.TemporaryDirectory() as folder:
                path = os.path.join(folder, "layer.pspf")
                start = time.perf_counter()
                sent = exchange.layer_to_rgb(data, width, height, fmt)
                times[0].append(time.perf_counter() - start)
                start = time.perf_counter()
                exchange.write_exchange(path, width, height, sent)
                times[1].append(time.perf_counter() - start)
                start = time.perf_counter()
                answer = bytearray(exchange.read_exchange(path, width, height))
                times[2].append(time.perf_counter() - start)
            for at in range(0, len(answer), 300):
                answer[at] ^= 0x10
            start = time.perf_counter()
            exchange.rgb_to_layer(data, sent, bytes(answer), width, height, fmt)
            times[3].append(time.perf_counter() - start)
        name = f"{'grey' if model == 'GRAYA' else 'RGBA'} {depth}{' linear' if linear else ''}"
        print(f"| {name} | " + " | ".join(f"{statistics.median(t):.2f}" for t in times) + " |")


if __name__ == "__main__":
    main()
