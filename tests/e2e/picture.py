# SPDX-License-Identifier: MIT
"""Where the triangle must be, worked out exactly, and whether a screenshot shows it."""

import math
from fractions import Fraction

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)


def round_half_even(value):
    return round(value)  # Python rounds a Fraction to nearest, ties to even


def nearest_root(value):
    """The integer nearest to the square root of a non-negative Fraction."""
    low = math.isqrt(value.numerator // value.denominator)
    while (low + 1) ** 2 <= value:
        low += 1
    return low if value < Fraction(2 * low + 1, 2) ** 2 else low + 1


def corners(a, b, c, width, height):
    """Left corner, right corner and apex in client coordinates, from exact arithmetic."""
    x = Fraction(b * b - c * c + a * a, 2 * a)
    apex_x = round_half_even(x)
    apex_y = nearest_root(b * b - x * x)
    mid, base = width // 2, height - 1
    return (mid, base), (mid + a, base), (mid + apex_x, base - apex_y)


def _distance_to_segment(p, a, b):
    (px, py), (ax, ay), (bx, by) = p, a, b
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0 if length == 0 else max(0, min(1, ((px - ax) * dx + (py - ay) * dy) / length))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def _inside(p, triangle):
    (x, y), (a, b, c) = p, triangle

    def side(u, v):
        return (v[0] - u[0]) * (y - u[1]) - (v[1] - u[1]) * (x - u[0])

    s = (side(a, b), side(b, c), side(c, a))
    return all(v >= 0 for v in s) or all(v <= 0 for v in s)


def triangle_problems(image, triangle, face, margin=1.2):
    """What keeps the client-area image from showing the triangle as drawn.

    The outline is two pixels wide: the four pixels around every geometric corner
    and the middle of every edge are black, nothing above the apex's is. A pixel whose centre lies more than `margin` away from the
    outline is white inside and face-coloured outside. The list is empty when all
    holds.
    """
    problems = []
    edges = [(triangle[i], triangle[(i + 1) % 3]) for i in range(3)]

    def pixel(x, y):
        try:
            return image[x, y]
        except IndexError:
            return None

    # The pen is two pixels wide with round joins: a pixel takes the outline
    # when its centre lies within one pixel of it. Around an integer corner
    # (x, y) that is exactly x - 1..x by y - 1..y; the row y - 2 above the apex,
    # the topmost corner, is 1.5 pixels above every point of the triangle.
    for name, (x, y) in zip(("left corner", "right corner", "apex"), triangle):
        for px, py in ((x - 1, y - 1), (x, y - 1), (x - 1, y), (x, y)):
            if pixel(px, py) != BLACK:
                problems.append(f"{name} ({x}, {y}): its outline pixel ({px}, {py}) "
                                f"is {pixel(px, py)}, not black")
    apex_x, apex_y = triangle[2]
    for px in range(apex_x - 2, apex_x + 2):
        if pixel(px, apex_y - 2) == BLACK:
            problems.append(f"({px}, {apex_y - 2}) above the apex ({apex_x}, {apex_y}) is black")
    for a, b in edges:
        x, y = (a[0] + b[0]) // 2, (a[1] + b[1]) // 2
        if pixel(x, y) != BLACK:
            problems.append(f"middle of the edge {a}-{b} at ({x}, {y}) is {pixel(x, y)}")

    xs = [p[0] for p in triangle]
    ys = [p[1] for p in triangle]
    wrong = {}
    for y in range(max(0, min(ys) - 6), min(image.height, max(ys) + 7)):
        for x in range(max(0, min(xs) - 6), min(image.width, max(xs) + 7)):
            centre = (x + 0.5, y + 0.5)
            if min(_distance_to_segment(centre, a, b) for a, b in edges) <= margin:
                continue
            expected = WHITE if _inside(centre, triangle) else face
            if image[x, y] != expected:
                key = "inside" if expected == WHITE else "outside"
                wrong.setdefault(key, []).append((x, y, image[x, y]))
    for key, pixels in wrong.items():
        problems.append(f"{len(pixels)} pixels {key} the outline are off, first {pixels[:3]}")
    return problems


def plain_problems(image, box, face):
    """What keeps a rectangle (left, top, right, bottom) of the image plain face colour."""
    left, top, right, bottom = box
    off = [(x, y, image[x, y])
           for y in range(max(0, top), min(image.height, bottom))
           for x in range(max(0, left), min(image.width, right))
           if image[x, y] != face]
    return [f"{len(off)} pixels are not the face colour {face}, first {off[:3]}"] if off else []


def around(triangle, image, margin=6):
    """The box around a triangle, clipped to the image: left, top, right, bottom."""
    xs = [p[0] for p in triangle]
    ys = [p[1] for p in triangle]
    return (max(0, min(xs) - margin), max(0, min(ys) - margin),
            min(image.width, max(xs) + margin + 1), min(image.height, max(ys) + margin + 1))
