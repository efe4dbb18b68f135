"""Screenshots as (width, height, RGB bytes) and what the tests count in them."""
import re


def from_ppm(data):
    """A binary PPM (P6, 8 bits) as (width, height, RGB bytes)."""
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    return int(header.group(1)), int(header.group(2)), data[header.end():]


def pixels_of(shot, color, region=None):
    """The x of every pixel near that (r, g, b) in the region (x0, y0, x1, y1), row by row."""
    width, height, pixels = shot
    r, g, b = color
    x0, y0, x1, y1 = region or (0, 0, width, height)
    xs = []
    for y in range(y0, min(y1, height)):
        row = pixels[3 * width * y:3 * width * (y + 1)]
        for x in range(x0, min(x1, width)):
            p = row[3 * x:3 * x + 3]
            if abs(p[0] - r) < 60 and abs(p[1] - g) < 60 and abs(p[2] - b) < 60:
                xs.append(x)
    return xs


def differing(a, b):
    """How many pixels of two shots of the same size differ."""
    if a[:2] != b[:2]:
        return a[0] * a[1]
    return sum(1 for i in range(0, len(a[2]), 3) if a[2][i:i + 3] != b[2][i:i + 3])
