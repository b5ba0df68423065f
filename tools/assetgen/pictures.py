"""Pictures drawn from code: RGBA bytes, top row first, with a fixed random seed."""

import math
import random


class Canvas:
    def __init__(self, w, h, color=(0, 0, 0, 255)):
        self.w, self.h = w, h
        self.px = bytearray(bytes(color) * (w * h))

    def get(self, x, y):
        i = ((y % self.h) * self.w + (x % self.w)) * 4
        return tuple(self.px[i:i + 4])

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = (y * self.w + x) * 4
            self.px[i:i + 4] = bytes(_clamp(c))

    def blend(self, x, y, c, a):
        """Paints c over the pixel with coverage a (0..1)."""
        if not (0 <= x < self.w and 0 <= y < self.h) or a <= 0:
            return
        old = self.get(x, y)
        a = min(a, 1.0)
        out = [old[i] + (c[i] - old[i]) * a for i in range(3)]
        alpha = old[3] + ((c[3] if len(c) > 3 else 255) - old[3]) * a
        self.set(x, y, out + [alpha])

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)))):
                self.set(x, y, c)

    def disc(self, cx, cy, r, c, soft=1.0):
        """An anti-aliased disc."""
        for y in range(int(cy - r - 2), int(cy + r + 3)):
            for x in range(int(cx - r - 2), int(cx + r + 3)):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                self.blend(x, y, c, (r + soft / 2 - d) / soft)

    def ring(self, cx, cy, r0, r1, c, soft=1.0):
        for y in range(int(cy - r1 - 2), int(cy + r1 + 3)):
            for x in range(int(cx - r1 - 2), int(cx + r1 + 3)):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                a = min((r1 + soft / 2 - d) / soft, (d - r0 + soft / 2) / soft)
                self.blend(x, y, c, a)

    def line(self, x0, y0, x1, y1, width, c):
        """An anti-aliased thick line with round ends."""
        minx, maxx = int(min(x0, x1) - width - 2), int(max(x0, x1) + width + 3)
        miny, maxy = int(min(y0, y1) - width - 2), int(max(y0, y1) + width + 3)
        dx, dy = x1 - x0, y1 - y0
        ll = dx * dx + dy * dy or 1e-9
        for y in range(miny, maxy):
            for x in range(minx, maxx):
                px, py = x + 0.5, y + 0.5
                t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / ll))
                d = math.hypot(px - (x0 + t * dx), py - (y0 + t * dy))
                self.blend(x, y, c, width / 2 + 0.5 - d)

    def polygon(self, pts, c, samples=3):
        """A filled polygon, anti-aliased by supersampling each pixel."""
        minx, maxx = int(min(p[0] for p in pts)), int(max(p[0] for p in pts)) + 1
        miny, maxy = int(min(p[1] for p in pts)), int(max(p[1] for p in pts)) + 1
        for y in range(miny, maxy + 1):
            for x in range(minx, maxx + 1):
                hits = 0
                for sy in range(samples):
                    for sx in range(samples):
                        if _inside(pts, x + (sx + 0.5) / samples, y + (sy + 0.5) / samples):
                            hits += 1
                self.blend(x, y, c, hits / (samples * samples))

    def bytes(self):
        return bytes(self.px)


def _inside(pts, x, y):
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def _clamp(c):
    return [max(0, min(255, int(round(v)))) for v in c]


def shade(c, f):
    return [c[0] * f, c[1] * f, c[2] * f] + ([c[3]] if len(c) > 3 else [255])


def wallpaper(size=256):
    """Cream paper with soft stripes and small gold diamonds."""
    rnd = random.Random(7)
    base = (232, 218, 186, 255)
    cv = Canvas(size, size, base)
    for y in range(size):
        for x in range(size):
            stripe = 0.94 if (x // 16) % 2 else 1.0
            n = 1 + (rnd.random() - 0.5) * 0.04
            cv.set(x, y, shade(base, stripe * n))
    for gy in range(0, size, 32):
        for gx in range(8, size, 32):
            cx, cy = gx + (16 if (gy // 32) % 2 else 0), gy + 16
            cv.polygon([(cx, cy - 6), (cx + 4, cy), (cx, cy + 6), (cx - 4, cy)],
                       (196, 150, 62, 255))
    return cv


def planks(size=256):
    """Warm wooden floor boards, four across, with grain and seams."""
    rnd = random.Random(11)
    cv = Canvas(size, size)
    board = size // 4
    tones = [(150, 96, 56), (138, 86, 50), (160, 104, 60), (132, 82, 46)]
    for b in range(4):
        tone = tones[b]
        offset = rnd.randrange(size)
        for y in range(size):
            for x in range(b * board, (b + 1) * board):
                # Grain waves two dozen texels and more apart: finer ones fall between the
                # texels of the smaller mip levels and come back as moire far off.
                wob = math.sin((y + offset) * 0.03) * 4
                grain = (0.92 + 0.05 * math.sin(x * 0.26 + wob + b) +
                         0.03 * math.sin(x * 0.11 + wob * 0.6 + 2 * b))
                n = 1 + (rnd.random() - 0.5) * 0.06
                edge = 0.6 if x % board in (0, board - 1) else 1.0
                seam = 0.6 if (y + offset) % size in (0, 1) else 1.0
                cv.set(x, y, shade(tone + (255,), grain * n * edge * seam))
    return cv


def bumps(cv, strength):
    """A tangent-space normal map (+x right, +y up the picture, +z out) of a picture read as
    heights, darker lower: seams and grooves sink. Wraps round, as the picture tiles."""
    out = Canvas(cv.w, cv.h)

    def h(x, y):
        r, g, b, _ = cv.get(x, y)
        return (0.3 * r + 0.59 * g + 0.11 * b) / 255.0

    for y in range(cv.h):
        for x in range(cv.w):
            dx = (h(x + 1, y) - h(x - 1, y)) * 0.5 * strength
            dup = (h(x, y - 1) - h(x, y + 1)) * 0.5 * strength  # rows run down the picture
            n = (-dx, -dup, 1.0)
            k = 1.0 / math.sqrt(n[0] * n[0] + n[1] * n[1] + 1.0)
            out.set(x, y, (int(round((n[0] * k * 0.5 + 0.5) * 255)),
                           int(round((n[1] * k * 0.5 + 0.5) * 255)),
                           int(round((n[2] * k * 0.5 + 0.5) * 255)), 255))
    return out


def plaster(size=64):
    rnd = random.Random(3)
    cv = Canvas(size, size)
    for y in range(size):
        for x in range(size):
            v = 236 + rnd.randrange(-6, 6)
            cv.set(x, y, (v, v - 4, v - 12, 255))
    return cv


def tablecloth(size=128):
    """Red and white checks."""
    cv = Canvas(size, size)
    for y in range(size):
        for x in range(size):
            a, b = (x // 16) % 2, (y // 16) % 2
            if a and b:
                c = (250, 250, 245, 255)
            elif a or b:
                c = (222, 120, 120, 255)
            else:
                c = (196, 36, 40, 255)
            cv.set(x, y, c)
    return cv


def fabric(color, size=64):
    rnd = random.Random(sum(color))
    cv = Canvas(size, size)
    for y in range(size):
        for x in range(size):
            weave = 0.92 if (x + y) % 4 < 2 else 1.0
            cv.set(x, y, shade(tuple(color) + (255,), weave * (1 + (rnd.random() - 0.5) * 0.06)))
    return cv


def night_window(w=128, h=160):
    """A night sky over snow, with stars and falling flakes, seen through a window."""
    rnd = random.Random(5)
    cv = Canvas(w, h)
    for y in range(h):
        f = y / h
        for x in range(w):
            cv.set(x, y, (20 + 30 * f, 30 + 40 * f, 70 + 60 * f, 255))
    for x in range(w):
        ground = int(h * 0.78 + 6 * math.sin(x * 0.07))
        for y in range(ground, h):
            cv.set(x, y, (200, 210, 230, 255))
    for _ in range(40):
        cv.disc(rnd.uniform(0, w), rnd.uniform(0, h * 0.7), rnd.uniform(0.5, 1.2),
                (255, 255, 240, 255))
    for _ in range(50):
        cv.disc(rnd.uniform(0, w), rnd.uniform(0, h), rnd.uniform(0.8, 1.8), (240, 245, 255, 255))
    return cv


def clock_face(size=128, hour=11, minute=55):
    cv = Canvas(size, size, (0, 0, 0, 0))
    c = size / 2
    cv.disc(c, c, c - 2, (250, 246, 232, 255))
    cv.ring(c, c, c - 8, c - 2, (120, 80, 40, 255))
    for i in range(12):
        a = math.radians(i * 30)
        r0 = c - 20 if i % 3 == 0 else c - 16
        cv.line(c + math.sin(a) * r0, c - math.cos(a) * r0, c + math.sin(a) * (c - 11),
                c - math.cos(a) * (c - 11), 4 if i % 3 == 0 else 2, (40, 30, 30, 255))
    ah = math.radians((hour % 12 + minute / 60) * 30)
    am = math.radians(minute * 6)
    cv.line(c, c, c + math.sin(ah) * c * 0.45, c - math.cos(ah) * c * 0.45, 6, (30, 25, 25, 255))
    cv.line(c, c, c + math.sin(am) * c * 0.7, c - math.cos(am) * c * 0.7, 4, (30, 25, 25, 255))
    cv.disc(c, c, 5, (180, 30, 30, 255))
    return cv


def dwell_ring(size=128):
    """The gaze-dwell indicator: a white ring with a soft dark edge, filled round by the UI."""
    cv = Canvas(size, size, (255, 255, 255, 0))
    c = size / 2
    cv.ring(c, c, c * 0.62, c * 0.98, (40, 30, 10, 160), soft=2.0)
    cv.ring(c, c, c * 0.68, c * 0.92, (255, 255, 255, 255), soft=1.5)
    return cv


def angry_symbol(size=128):
    """A red cartoon anger mark: four bent strokes round a centre, on a clear ground."""
    cv = Canvas(size, size, (220, 30, 20, 0))
    c = size / 2
    for k in range(4):
        a = math.pi / 4 + k * math.pi / 2
        ux, uy = math.cos(a), math.sin(a)
        px, py = -uy, ux
        # Each stroke bends towards the centre, with a gap to its neighbours.
        p0 = (c + ux * c * 0.62 + px * c * 0.24, c + uy * c * 0.62 + py * c * 0.24)
        p1 = (c + ux * c * 0.28, c + uy * c * 0.28)
        p2 = (c + ux * c * 0.62 - px * c * 0.24, c + uy * c * 0.62 - py * c * 0.24)
        for w, col in ((size * 0.16, (90, 0, 0, 255)), (size * 0.1, (235, 35, 25, 255))):
            cv.line(p0[0], p0[1], p1[0], p1[1], w, col)
            cv.line(p1[0], p1[1], p2[0], p2[1], w, col)
    return cv


def candy_sprite(size=128):
    """A wrapped sweet: a striped round body with two twisted wrapper ends."""
    cv = Canvas(size, size, (255, 255, 255, 0))
    c = size / 2
    for side in (1, -1):
        tip = c + side * c * 0.95
        cv.polygon([(c + side * c * 0.3, c), (tip, c - c * 0.38), (tip - side * c * 0.12, c),
                    (tip, c + c * 0.38)], (255, 120, 180, 255))
        cv.line(c + side * c * 0.35, c, tip - side * c * 0.2, c, 3, (200, 60, 120, 255))
    cv.disc(c, c, c * 0.42, (180, 30, 80, 255))
    cv.disc(c, c, c * 0.38, (250, 250, 245, 255))
    for k in range(5):
        x = c - c * 0.38 + k * c * 0.19
        cv.line(x - c * 0.1, c + c * 0.36, x + c * 0.12, c - c * 0.36, c * 0.08, (230, 40, 90, 255))
    # Keep the stripes inside the round body.
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - c, y + 0.5 - c)
            if c * 0.38 < d < c * 0.42 + 1:
                cv.blend(x, y, (180, 30, 80, 255), 1.0)
    cv.disc(c - c * 0.12, c - c * 0.14, c * 0.08, (255, 255, 255, 200))
    return cv


def confetti(size=64):
    """Bright paper bits and a ribbon curl on a clear ground; the particles tint nothing, so
    the colours are the picture's own."""
    rnd = random.Random(31)
    cv = Canvas(size, size, (255, 255, 255, 0))
    colours = [(255, 60, 60, 255), (255, 210, 40, 255), (60, 200, 90, 255), (60, 140, 255, 255),
               (230, 80, 230, 255), (255, 140, 30, 255)]
    for k in range(9):
        cx, cy = rnd.uniform(8, size - 8), rnd.uniform(8, size - 8)
        a = rnd.uniform(0, math.pi)
        w, h = rnd.uniform(5, 9), rnd.uniform(3, 5)
        ux, uy = math.cos(a), math.sin(a)
        pts = [(cx + ux * w - uy * h, cy + uy * w + ux * h), (cx - ux * w - uy * h, cy - uy * w + ux * h),
               (cx - ux * w + uy * h, cy - uy * w - ux * h), (cx + ux * w + uy * h, cy + uy * w - ux * h)]
        cv.polygon(pts, colours[k % len(colours)])
    return cv


def png_bytes(cv):
    from gltf import png
    return png(cv.w, cv.h, cv.bytes())


def phone_face(w=128, h=256):
    """The intro's phone seen from the front, upright: a silver rim, a black bezel and a screen
    showing the ride as the viewer will, two eyes side by side once the phone lies landscape
    (so the picture is drawn turned a quarter)."""
    cv = Canvas(w, h, (170, 174, 184, 255))
    cv.rect(6, 6, w - 6, h - 6, (18, 18, 22, 255))
    x0, y0, x1, y1 = 12, 18, w - 12, h - 18
    cv.rect(x0, y0, x1, y1, (6, 6, 8, 255))
    sw, sh = x1 - x0, y1 - y0
    # Each eye a rounded view of the room: wall above, floor below (the picture's left edge
    # is the landscape screen's top), a fir and a lamp.
    for k in range(2):
        cy = y0 + sh * (0.25 + 0.5 * k)
        cx = x0 + sw / 2
        r = min(sw, sh / 2) * 0.44
        for y in range(int(cy - r), int(cy + r) + 1):
            for x in range(int(cx - r), int(cx + r) + 1):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if d > r:
                    continue
                wall = x + 0.5 < cx + r * 0.15
                c = (226, 206, 160, 255) if wall else (150, 96, 56, 255)
                cv.blend(x, y, c, min(1.0, r - d))
        cv.polygon([(cx - r * 0.5, cy - r * 0.15), (cx - r * 0.5, cy + r * 0.25),
                    (cx + r * 0.35, cy + r * 0.05)], (40, 120, 60, 255))
        cv.disc(cx - r * 0.6, cy + r * 0.05, 3, (255, 220, 90, 255))
        cv.disc(cx - r * 0.55, cy - r * 0.55, 4, (255, 240, 180, 255))
    cv.disc(w / 2, h - 11, 3, (60, 60, 66, 255))
    return cv
