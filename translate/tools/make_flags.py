#!/usr/bin/python3
"""Draws the flag images (data/flags/<code>.bmp) and the translation service
images (data/res/<name>.bmp) shipped beside the program.

Each picture is a simplified drawing of our own: stripes, discs, crosses and
triangles in the right colours, rendered at picker-icon size and written as
24-bit BMP with the standard library only. Run it again after changing a
design; the images are committed.

    /usr/bin/python3 translate/tools/make_flags.py [data-folder]
"""

import os
import struct
import sys

FLAG_SIZE = (16, 11)
SERVICE_SIZE = (16, 16)

# Colours.
RED = (206, 17, 38)
DARK_RED = (158, 27, 52)
MAROON = (141, 32, 41)
WHITE = (255, 255, 255)
BLUE = (0, 56, 168)
NAVY = (1, 33, 105)
SKY = (0, 175, 202)
LIGHT_BLUE = (65, 137, 221)
GREEN = (0, 122, 61)
DARK_GREEN = (0, 98, 51)
YELLOW = (252, 209, 22)
GOLD = (255, 206, 0)
ORANGE = (255, 136, 62)
SAFFRON = (255, 153, 51)
BLACK = (0, 0, 0)
GREY = (150, 150, 150)


def h(*stripes):
    """Horizontal stripes, top to bottom; a stripe is a colour or (colour, weight)."""
    return ("h", [s if isinstance(s[0], tuple) else (s, 1) for s in stripes])


def v(*stripes):
    """Vertical stripes, hoist to fly."""
    return ("v", [s if isinstance(s[0], tuple) else (s, 1) for s in stripes])


def disc(colour, cx, cy, r):
    """A disc centred at (cx, cy) in flag fractions; r is a fraction of the height."""
    return ("disc", colour, cx, cy, r)


def rect(colour, x0, y0, x1, y1):
    return ("rect", colour, x0, y0, x1, y1)


def triangle(colour, depth):
    """A triangle on the hoist reaching `depth` of the width at mid-height."""
    return ("tri", colour, depth)


def cross(colour, cx, half):
    """An upright cross: a bar at x = cx and one at mid-height, `half` of the height thick each side."""
    return ("cross", colour, cx, half)


def nordic(field, outer, inner=None):
    layers = [h(field), cross(outer, 0.36, 0.18)]
    if inner:
        layers.append(cross(inner, 0.36, 0.09))
    return layers


UNION = [h(NAVY), cross(WHITE, 0.5, 0.2), cross(RED, 0.5, 0.1)]

FLAGS = {
    "AUTO": [h(WHITE), disc(LIGHT_BLUE, 0.5, 0.5, 0.45), disc(WHITE, 0.5, 0.5, 0.3),
             rect(LIGHT_BLUE, 0.1, 0.45, 0.9, 0.55), rect(LIGHT_BLUE, 0.47, 0.1, 0.53, 0.9)],
    "al": [h(RED), disc(BLACK, 0.5, 0.5, 0.28)],
    "am": [h(RED, BLUE, ORANGE)],
    "az": [h(SKY, RED, GREEN), disc(WHITE, 0.5, 0.5, 0.14)],
    "bd": [h(DARK_GREEN), disc(RED, 0.45, 0.5, 0.3)],
    "bg": [h(WHITE, GREEN, RED)],
    "by": [h((RED, 2), (GREEN, 1)), rect(WHITE, 0, 0, 0.12, 1), rect(RED, 0.04, 0.1, 0.08, 0.9)],
    "cn": [h(RED), disc(YELLOW, 0.2, 0.3, 0.18), disc(YELLOW, 0.38, 0.12, 0.06), disc(YELLOW, 0.38, 0.5, 0.06)],
    "cz": [h(WHITE, RED), triangle(BLUE, 0.5)],
    "de": [h(BLACK, RED, GOLD)],
    "dk": nordic(RED, WHITE),
    "dz": [v(DARK_GREEN, WHITE), disc(RED, 0.5, 0.5, 0.25), disc(WHITE, 0.56, 0.5, 0.2)],
    "ee": [h(LIGHT_BLUE, BLACK, WHITE)],
    "es": [h(RED, (YELLOW, 2), RED)],
    "fi": nordic(WHITE, BLUE),
    "fr": [v(BLUE, WHITE, RED)],
    "gb": UNION,
    "ge": [h(WHITE), cross(RED, 0.5, 0.12), disc(RED, 0.2, 0.2, 0.06), disc(RED, 0.8, 0.2, 0.06),
           disc(RED, 0.2, 0.8, 0.06), disc(RED, 0.8, 0.8, 0.06)],
    "gr": [h(*[BLUE if i % 2 == 0 else WHITE for i in range(9)]), rect(BLUE, 0, 0, 0.4, 0.56),
           rect(WHITE, 0.16, 0, 0.24, 0.56), rect(WHITE, 0, 0.22, 0.4, 0.33)],
    "hr": [h(RED, WHITE, BLUE), rect(RED, 0.4, 0.3, 0.6, 0.7), rect(WHITE, 0.45, 0.38, 0.55, 0.5)],
    "ht": [h(BLUE, RED), rect(WHITE, 0.35, 0.3, 0.65, 0.7)],
    "hu": [h(RED, WHITE, GREEN)],
    "id": [h(RED, WHITE)],
    "ie": [v(GREEN, WHITE, ORANGE)],
    "il": [h(WHITE, (BLUE, 1), (WHITE, 4), (BLUE, 1), WHITE), disc(BLUE, 0.5, 0.5, 0.22),
           disc(WHITE, 0.5, 0.5, 0.13)],
    "in": [h(SAFFRON, WHITE, GREEN), disc(NAVY, 0.5, 0.5, 0.13)],
    "ir": [h(GREEN, WHITE, RED), disc(RED, 0.5, 0.5, 0.1)],
    "is": nordic(BLUE, WHITE, RED),
    "it": [v(GREEN, WHITE, RED)],
    "jp": [h(WHITE), disc(RED, 0.5, 0.5, 0.3)],
    "ke": [h((BLACK, 3), (WHITE, 1), (RED, 3), (WHITE, 1), (GREEN, 3)), disc(RED, 0.5, 0.5, 0.3),
           rect(BLACK, 0.47, 0.25, 0.53, 0.75)],
    "kr": [h(WHITE), disc(BLUE, 0.5, 0.5, 0.28), rect(WHITE, 0, 0.55, 1, 1), disc(BLUE, 0.5, 0.5, 0.28),
           rect(RED, 0.32, 0.22, 0.68, 0.5), disc(WHITE, 0.5, 0.5, 0.3), disc(RED, 0.5, 0.5, 0.28),
           rect(BLUE, 0.3, 0.5, 0.7, 0.8), disc(WHITE, 0.5, 0.5, 0.3), disc(RED, 0.5, 0.4, 0.18),
           disc(BLUE, 0.5, 0.62, 0.16), rect(BLACK, 0.08, 0.12, 0.18, 0.3), rect(BLACK, 0.82, 0.12, 0.92, 0.3),
           rect(BLACK, 0.08, 0.7, 0.18, 0.88), rect(BLACK, 0.82, 0.7, 0.92, 0.88)],
    "kz": [h(SKY), disc(YELLOW, 0.5, 0.45, 0.2), rect(YELLOW, 0.05, 0.1, 0.12, 0.9)],
    "lk": [h(YELLOW), rect(GREEN, 0.06, 0.1, 0.18, 0.9), rect(ORANGE, 0.18, 0.1, 0.3, 0.9),
           rect(MAROON, 0.36, 0.1, 0.94, 0.9), disc(YELLOW, 0.65, 0.5, 0.15)],
    "lt": [h(YELLOW, GREEN, RED)],
    "lv": [h((MAROON, 2), (WHITE, 1), (MAROON, 2))],
    "mg": [v(WHITE, (RED, 2)), rect(GREEN, 1 / 3, 0.5, 1, 1)],
    "mk": [h(RED), disc(YELLOW, 0.5, 0.5, 0.22), rect(YELLOW, 0.47, 0, 0.53, 1), rect(YELLOW, 0, 0.45, 1, 0.55)],
    "mn": [v(RED, BLUE, RED), rect(GOLD, 0.12, 0.2, 0.22, 0.8)],
    "mt": [v(WHITE, RED), rect(GREY, 0.08, 0.08, 0.18, 0.25)],
    "my": [h(*[RED if i % 2 == 0 else WHITE for i in range(14)]), rect(NAVY, 0, 0, 0.5, 0.57),
           disc(YELLOW, 0.22, 0.28, 0.18), disc(NAVY, 0.27, 0.28, 0.15), disc(YELLOW, 0.38, 0.28, 0.08)],
    "ne": [h(ORANGE, WHITE, GREEN), disc(ORANGE, 0.5, 0.5, 0.12)],
    "ng": [v(GREEN, WHITE, GREEN)],
    "nl": [h(RED, WHITE, BLUE)],
    "no": nordic(RED, WHITE, NAVY),
    "nz": UNION[:1] + [rect(WHITE, 0, 0, 0.5, 0.5), rect(NAVY, 0.03, 0.04, 0.47, 0.46), cross(WHITE, 0.25, 0.0)]
          + [rect(RED, 0.22, 0, 0.28, 0.5), rect(RED, 0, 0.21, 0.5, 0.29), disc(RED, 0.75, 0.25, 0.08),
             disc(RED, 0.68, 0.55, 0.08), disc(RED, 0.85, 0.45, 0.07), disc(RED, 0.75, 0.8, 0.08)],
    "ph": [h(BLUE, RED), triangle(WHITE, 0.45), disc(GOLD, 0.14, 0.5, 0.12)],
    "pk": [v(WHITE, (DARK_GREEN, 3)), disc(WHITE, 0.6, 0.5, 0.3), disc(DARK_GREEN, 0.66, 0.45, 0.26),
           disc(WHITE, 0.72, 0.35, 0.07)],
    "pl": [h(WHITE, RED)],
    "pt": [v((GREEN, 2), (RED, 3)), disc(YELLOW, 0.4, 0.5, 0.25), disc(RED, 0.4, 0.5, 0.15)],
    "ro": [v(BLUE, YELLOW, RED)],
    "rs": [h(RED, BLUE, WHITE), rect(RED, 0.22, 0.2, 0.38, 0.7), rect(WHITE, 0.27, 0.3, 0.33, 0.6)],
    "ru": [h(WHITE, BLUE, RED)],
    "se": nordic(LIGHT_BLUE, YELLOW),
    "si": [h(WHITE, BLUE, RED), rect(BLUE, 0.2, 0.12, 0.36, 0.5), rect(WHITE, 0.23, 0.2, 0.33, 0.35)],
    "sk": [h(WHITE, BLUE, RED), rect(WHITE, 0.18, 0.18, 0.42, 0.82), rect(RED, 0.2, 0.2, 0.4, 0.78),
           rect(WHITE, 0.28, 0.28, 0.32, 0.65)],
    "so": [h(LIGHT_BLUE), disc(WHITE, 0.5, 0.5, 0.22)],
    "th": [h(RED, WHITE, (NAVY, 2), WHITE, RED)],
    "tj": [h((RED, 2), (WHITE, 3), (GREEN, 2)), disc(GOLD, 0.5, 0.5, 0.14)],
    "tr": [h(RED), disc(WHITE, 0.38, 0.5, 0.3), disc(RED, 0.45, 0.5, 0.24), disc(WHITE, 0.66, 0.5, 0.1)],
    "ua": [h(BLUE, YELLOW)],
    "uz": [h((SKY, 6), (RED, 1), (WHITE, 5), (RED, 1), (GREEN, 6)), disc(WHITE, 0.18, 0.15, 0.12),
           disc(SKY, 0.22, 0.15, 0.1)],
    "vn": [h(RED), disc(YELLOW, 0.5, 0.5, 0.25)],
    "za": [h(RED, WHITE, (GREEN, 2), WHITE, BLUE), rect(GREEN, 0.25, 0.38, 1, 0.62), triangle(GOLD, 0.42),
           triangle(BLACK, 0.34)],
    "zw": [h(GREEN, GOLD, RED, BLACK, RED, GOLD, GREEN), triangle(WHITE, 0.45), disc(RED, 0.15, 0.5, 0.1)],
}

SERVICES = {
    "google": [v(LIGHT_BLUE, RED, GOLD, GREEN), disc(WHITE, 0.5, 0.5, 0.32), disc(LIGHT_BLUE, 0.5, 0.5, 0.2)],
    "babylon": [h(WHITE), disc(ORANGE, 0.5, 0.5, 0.45), rect(WHITE, 0.42, 0.18, 0.58, 0.82)],
    "live": [h(WHITE), rect(ORANGE, 0.06, 0.06, 0.48, 0.48), rect(GREEN, 0.52, 0.06, 0.94, 0.48),
             rect(LIGHT_BLUE, 0.06, 0.52, 0.48, 0.94), rect(GOLD, 0.52, 0.52, 0.94, 0.94)],
    "systran": [h(NAVY), rect(WHITE, 0.15, 0.2, 0.85, 0.35), rect(WHITE, 0.15, 0.45, 0.7, 0.6),
                rect(WHITE, 0.15, 0.7, 0.55, 0.8)],
    "promt": [h(WHITE), rect(RED, 0.1, 0.1, 0.9, 0.9), rect(WHITE, 0.3, 0.25, 0.7, 0.45), rect(WHITE, 0.3, 0.25, 0.42, 0.85)],
    "yandex": [h(RED), rect(WHITE, 0.45, 0.5, 0.58, 0.9), triangle(RED, 0.0), disc(WHITE, 0.5, 0.3, 0.22),
               disc(RED, 0.5, 0.22, 0.14)],
    # The offline service: a computer screen with lines of text, for
    # "translated on this machine".
    "apertium": [h(DARK_GREEN), rect(WHITE, 0.12, 0.15, 0.88, 0.65), rect(NAVY, 0.19, 0.22, 0.81, 0.58),
                 rect(GOLD, 0.26, 0.3, 0.66, 0.37), rect(GOLD, 0.26, 0.43, 0.52, 0.5),
                 rect(WHITE, 0.43, 0.65, 0.57, 0.76), rect(WHITE, 0.25, 0.76, 0.75, 0.86)],
}


def stripe_colour(stripes, t):
    total = sum(w for _, w in stripes)
    edge = 0.0
    for colour, weight in stripes:
        edge += weight / total
        if t < edge:
            return colour
    return stripes[-1][0]


def paint(layers, width, height):
    aspect = width / height
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            u, t = (x + 0.5) / width, (y + 0.5) / height
            colour = WHITE
            for layer in layers:
                kind = layer[0]
                if kind == "h":
                    colour = stripe_colour(layer[1], t)
                elif kind == "v":
                    colour = stripe_colour(layer[1], u)
                elif kind == "disc":
                    _, c, cx, cy, r = layer
                    if ((u - cx) * aspect) ** 2 + (t - cy) ** 2 <= r * r:
                        colour = c
                elif kind == "rect":
                    _, c, x0, y0, x1, y1 = layer
                    if x0 <= u < x1 and y0 <= t < y1:
                        colour = c
                elif kind == "tri":
                    _, c, depth = layer
                    if u < depth * (1 - abs(2 * t - 1)):
                        colour = c
                elif kind == "cross":
                    _, c, cx, half = layer
                    if abs((u - cx) * aspect) <= half or abs(t - 0.5) <= half:
                        colour = c
            row.append(colour)
        rows.append(row)
    return rows


def bmp_bytes(rows):
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):  # BMP rows run bottom to top
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        pixels += line + bytes(stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + bytes(pixels)


def write(path, layers, size):
    data = bmp_bytes(paint(layers, *size))
    try:
        with open(path, "rb") as existing:
            if existing.read() == data:
                return
    except OSError:
        pass
    with open(path, "wb") as out:
        out.write(data)


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "data")
    os.makedirs(os.path.join(data, "flags"), exist_ok=True)
    os.makedirs(os.path.join(data, "res"), exist_ok=True)
    for code, layers in FLAGS.items():
        write(os.path.join(data, "flags", code + ".bmp"), layers, FLAG_SIZE)
    for name, layers in SERVICES.items():
        write(os.path.join(data, "res", name + ".bmp"), layers, SERVICE_SIZE)


if __name__ == "__main__":
    main()
