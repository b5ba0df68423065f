"""The party room: floor, walls with wallpaper, windows and a door frame, a ceiling, a sofa, a
food table, a decorated tree with lights and a star, balloons and a clock at five to midnight.

The room matches the ride's scene: 20 x 20 m, 4 m high, centred on the origin; the scene's own
objects keep the colliders, the door, the key objects, the guests and the movers. Positions are
written in the ride's coordinates (x to the right seen from the start) and mirrored into glTF's
right-handed space by `facing`."""

import math
import random

import pictures
from gltf import Gltf, box, cylinder, lathe, quad, sphere, trs

W, H = 10.0, 4.0  # half width of the room, height


def facing(md, x, y, z, ry=0.0):
    """md, made in the ride's coordinates about the origin (facing +z), turned by ry degrees
    about y, moved to (x, y, z) of the ride's scene and mirrored into glTF's space: x negated,
    and each triangle's corners swapped so it still faces out."""
    m = md.transformed(trs((x, y, z), ry=ry))
    m.pos = [(-p[0], p[1], p[2]) for p in m.pos]
    m.nrm = [(-n[0], n[1], n[2]) for n in m.nrm]
    for t in range(0, len(m.indices), 3):
        m.indices[t + 1], m.indices[t + 2] = m.indices[t + 2], m.indices[t + 1]
    return m


class House:
    def __init__(self):
        self.g = Gltf()
        self.parts = {}  # material -> MeshData

    def tex(self, cv, nearest=False):
        return self.g.texture(cv.w, cv.h, cv.bytes(), nearest=nearest)

    def put(self, mat, md):
        if mat in self.parts:
            self.parts[mat].add(md)
        else:
            self.parts[mat] = md

    def node(self, name, casts_shadows=True):
        mats = [(md, mat) for mat, md in self.parts.items()]
        self.parts = {}
        # The engine reads castShadows from a node's extras; the room's own shell casts none,
        # or the main light could not reach inside it.
        extras = None if casts_shadows else {"castShadows": False}
        return self.g.node(name, mesh=self.g.mesh(name, mats), extras=extras)


def room(h):
    g = h.g
    # The boards' seams and grain and the paper's pattern sink a little into the light.
    boards, wall = pictures.planks(), pictures.wallpaper()
    planks = g.material("Floor", texture=h.tex(boards),
                        normal=h.tex(pictures.bumps(boards, 6.0)))
    paper = g.material("Wallpaper", texture=h.tex(wall), normal=h.tex(pictures.bumps(wall, 3.0)))
    # Lit from below by lamps the renderer does not have, so drawn unlit, a little dimmed.
    plaster = g.material("Ceiling", texture=h.tex(pictures.plaster()), color=(0.62, 0.6, 0.57, 1),
                         unlit=True)
    wood = g.material("Trim", color=(0.42, 0.26, 0.14, 1))
    night = g.material("Night", texture=h.tex(pictures.night_window()), unlit=True)
    # Boards a hand wide (one texture repeat every 0.8 m), paper repeating every 1.5 m.
    h.put(planks, box((2 * W, 0.02, 2 * W), (0, 0.0, 0), uv_scale=1.25))
    h.put(plaster, box((2 * W, 0.02, 2 * W), (0, H, 0), uv_scale=0.5))
    t = 0.05  # the wallpaper sits just inside the scene's wall boxes
    for x, z, ry in ((0, W - 0.1 - t, 180), (0, -W + 0.1 + t, 0), (W - 0.1 - t, 0, 270),
                     (-W + 0.1 + t, 0, 90)):
        h.put(paper, facing(box((2 * W, H, 0.02), (0, H / 2, 0), uv_scale=1 / 1.5), x, 0, z, ry))
        # Skirting and a picture rail.
        h.put(wood, facing(box((2 * W, 0.15, 0.04), (0, 0.075, 0.03)), x, 0, z, ry))
        h.put(wood, facing(box((2 * W, 0.05, 0.03), (0, 3.0, 0.03)), x, 0, z, ry))
    # Windows: a night sky over snow, in a wooden frame with a cross bar.
    windows = [(-4, 10, 180), (0.5, 10, 180), (10, -5, 270), (10, 5.5, 270), (-10, -5, 90),
               (-10, 3, 90), (-4.5, -10, 0), (4.5, -10, 0)]
    for x, z, ry in windows:
        inset = W - 0.1 - t - 0.02
        px = x if abs(x) < W else math.copysign(inset, x)
        pz = z if abs(z) < W else math.copysign(inset, z)
        h.put(night, facing(quad(1.4, 1.7, (0, 1.85, 0)), px, 0, pz, ry))
        for fw, fh, cx, cy in ((1.6, 0.1, 0, 2.75), (1.6, 0.14, 0, 0.95), (0.1, 1.8, -0.75, 1.85),
                               (0.1, 1.8, 0.75, 1.85), (0.05, 1.7, 0, 1.85), (1.4, 0.05, 0, 2.1)):
            h.put(wood, facing(box((fw, fh, 0.08), (cx, cy, 0.02)), px, 0, pz, ry))
    # The door's frame on the north wall (the scene's door leaf is at x 7).
    for fw, fh, cx, cy in ((1.5, 0.12, 0, 2.26), (0.12, 2.3, -0.68, 1.15), (0.12, 2.3, 0.68, 1.15)):
        h.put(wood, facing(box((fw, fh, 0.1), (cx, cy, 0.0)), 7, 0, W - 0.15, 180))
    return h.node("Room", casts_shadows=False)


def sofa(h):
    g = h.g
    cloth = g.material("Sofa", texture=h.tex(pictures.fabric((120, 40, 52))))
    dark = g.material("SofaFeet", color=(0.15, 0.1, 0.08, 1))
    cushion = g.material("Cushion", texture=h.tex(pictures.fabric((226, 184, 92))))
    # Along the west wall, facing into the room.
    x, z, ry = -8.9, -3.0, 90
    parts = [(box((2.4, 0.42, 0.95), (0, 0.33, 0), uv_scale=2), cloth),
             (box((2.4, 0.75, 0.25), (0, 0.72, -0.4), uv_scale=2), cloth),
             (box((0.22, 0.62, 0.95), (-1.2, 0.45, 0), uv_scale=2), cloth),
             (box((0.22, 0.62, 0.95), (1.2, 0.45, 0), uv_scale=2), cloth),
             (box((0.5, 0.42, 0.14), (-0.65, 0.72, -0.22), uv_scale=2), cushion),
             (box((0.5, 0.42, 0.14), (0.65, 0.72, -0.22), uv_scale=2), cushion)]
    for fx in (-1.2, 1.2):
        for fz in (-0.4, 0.4):
            parts.append((box((0.08, 0.12, 0.08), (fx, 0.06, fz)), dark))
    for md, mat in parts:
        h.put(mat, facing(md, x, 0, z, ry))
    return h.node("Sofa")


def food_table(h):
    """A cloth over the scene's table top, plates, a cake, glasses and bottles on it, and a
    second table of drinks by the east wall."""
    g = h.g
    cloth = g.material("Tablecloth", texture=h.tex(pictures.tablecloth()))
    plate = g.material("Plate", color=(0.96, 0.96, 0.94, 1))
    glass = g.material("Glass", color=(0.75, 0.9, 1.0, 0.55), blend=True)
    bottle = g.material("Bottle", color=(0.12, 0.42, 0.18, 1))
    label = g.material("Label", color=(0.95, 0.85, 0.4, 1))
    cake = g.material("Cake", color=(0.55, 0.3, 0.18, 1))
    cream = g.material("Cream", color=(0.98, 0.92, 0.85, 1))
    fruit = g.material("Fruit", color=(1, 1, 1, 1))
    wood = g.material("Trim", color=(0.42, 0.26, 0.14, 1))
    tx, tz = -1.0, -1.5
    top = 0.79
    h.put(cloth, facing(box((2.1, 0.01, 1.3), (0, top + 0.005, 0), uv_scale=1.5), tx, 0, tz))
    for sx in (-1.05, 1.05):
        h.put(cloth, facing(box((0.01, 0.3, 1.3), (sx, top - 0.15, 0), uv_scale=1.5), tx, 0, tz))
    for sz in (-0.65, 0.65):
        h.put(cloth, facing(box((2.1, 0.3, 0.01), (0, top - 0.15, sz), uv_scale=1.5), tx, 0, tz))
    rnd = random.Random(19)
    for px, pz in ((-0.75, -0.35), (0.75, -0.35), (-0.75, 0.35), (0.75, 0.35)):
        h.put(plate, facing(cylinder(0.14, 0.015, (px, top + 0.02, pz), 16), tx, 0, tz))
        for _ in range(3):  # fruit and sweets on each plate
            c = rnd.choice([(0.9, 0.2, 0.15), (1.0, 0.6, 0.1), (0.4, 0.75, 0.2), (0.6, 0.2, 0.6)])
            s = sphere(0.035, (px + rnd.uniform(-0.06, 0.06), top + 0.06,
                               pz + rnd.uniform(-0.06, 0.06)), 4, 8).paint(c)
            h.put(fruit, facing(s, tx, 0, tz))
    # A cake in the middle.
    cx, cz = -0.3, 0.33  # clear of the candies the ride moves
    h.put(cake, facing(cylinder(0.2, 0.16, (cx, top + 0.08, cz), 20), tx, 0, tz))
    h.put(cream, facing(cylinder(0.205, 0.03, (cx, top + 0.17, cz), 20), tx, 0, tz))
    for a in range(6):
        ang = a * math.pi / 3
        h.put(fruit, facing(sphere(0.025, (cx + 0.13 * math.cos(ang), top + 0.2, cz + 0.13 * math.sin(ang)),
                                   4, 8).paint((0.85, 0.05, 0.1)), tx, 0, tz))
    # Glasses and bottles.
    for gx, gz in ((0.05, 0.5), (0.18, 0.52), (-0.1, -0.5), (0.2, -0.55)):
        h.put(glass, facing(lathe([(0.035, 0), (0.04, 0.12)], 12, (gx, top + 0.01, gz)), tx, 0, tz))
    for bx, bz in ((0.32, 0.5), (-0.25, -0.5)):
        h.put(bottle, facing(lathe([(0.045, 0), (0.045, 0.2), (0.018, 0.28), (0.016, 0.33)], 12,
                                   (bx, top + 0.01, bz)), tx, 0, tz))
        h.put(label, facing(cylinder(0.047, 0.07, (bx, top + 0.1, bz), 12, caps=False), tx, 0, tz))
    # The drinks table by the east wall.
    dx, dz = 8.8, -2.0
    h.put(cloth, facing(box((0.8, 0.02, 1.8), (0, 0.8, 0), uv_scale=1.5), dx, 0, dz))
    for lx in (-0.35, 0.35):
        for lz in (-0.8, 0.8):
            h.put(wood, facing(box((0.06, 0.8, 0.06), (lx, 0.4, lz)), dx, 0, dz))
    for i in range(5):
        z = -0.7 + i * 0.35
        colour = [(0.12, 0.42, 0.18), (0.5, 0.1, 0.12), (0.9, 0.75, 0.2), (0.12, 0.42, 0.18),
                  (0.5, 0.1, 0.12)][i]
        md = lathe([(0.045, 0), (0.045, 0.22), (0.018, 0.3), (0.016, 0.36)], 12, (0, 0.81, z))
        h.put(fruit, facing(md.paint(colour), dx, 0, dz))
        h.put(glass, facing(lathe([(0.035, 0), (0.04, 0.12)], 12, (-0.22, 0.81, z + 0.15)),
                            dx, 0, dz))
    return h.node("FoodTable")


def tree(h):
    """A fir of stacked cones with lights and baubles, a gold star on top and gifts below,
    where the scene's tree stands."""
    g = h.g
    needles = g.material("Fir", texture=h.tex(pictures.fabric((38, 104, 52))))
    trunk = g.material("Trunk", color=(0.35, 0.22, 0.12, 1))
    glow = g.material("Lights", unlit=True)
    bauble = g.material("Bauble", color=(1, 1, 1, 1))
    star = g.material("Star", color=(1.0, 0.85, 0.2, 1), unlit=True)
    paper = g.material("Gift", color=(1, 1, 1, 1))
    x, z = -7.5, 7.5
    h.put(trunk, facing(cylinder(0.15, 0.5, (0, 0.25, 0), 10), x, 0, z))
    tiers = [(0.4, 1.5, 1.4), (1.2, 1.15, 1.2), (1.9, 0.8, 1.0), (2.55, 0.5, 0.8)]
    for y, r, hgt in tiers:
        h.put(needles, facing(lathe([(r, 0), (r * 0.75, hgt * 0.35), (0.02, hgt)], 18, (0, y, 0),
                                    uv_v=2), x, 0, z))
    rnd = random.Random(23)
    colours = [(1, 0.85, 0.3), (1, 0.3, 0.3), (0.4, 0.7, 1), (0.5, 1, 0.5), (1, 0.5, 0.9)]
    for i in range(70):  # a spiral of small lights
        f = i / 70
        y = 0.5 + f * 2.6
        r = 1.45 * (1 - f) * 0.85 + 0.08
        a = f * math.pi * 9
        h.put(glow, facing(sphere(0.035, (r * math.sin(a), y, r * math.cos(a)), 3, 6)
                           .paint(colours[i % len(colours)]), x, 0, z))
    for i in range(22):  # baubles
        y = rnd.uniform(0.6, 2.6)
        f = (y - 0.4) / 2.8
        r = 1.4 * (1 - f) * 0.9 + 0.1
        a = rnd.uniform(0, 2 * math.pi)
        c = rnd.choice([(0.85, 0.1, 0.1), (0.95, 0.75, 0.15), (0.2, 0.35, 0.85), (0.8, 0.8, 0.85)])
        h.put(bauble, facing(sphere(0.08, (r * math.sin(a), y, r * math.cos(a)), 5, 10).paint(c),
                             x, 0, z))
    # A five-pointed star.
    pts = []
    for k in range(10):
        a = math.pi / 2 + k * math.pi / 5
        rr = 0.28 if k % 2 == 0 else 0.12
        pts.append((rr * math.cos(a), rr * math.sin(a)))
    for side in (1, -1):
        md = star_mesh(pts, 3.25, 0.03 * side)
        h.put(star, facing(md, x, 0, z))
    for gx, gz, s, c in ((0.9, 0.6, 0.35, (0.8, 0.1, 0.15)), (-0.8, 0.9, 0.28, (0.2, 0.4, 0.85)),
                         (0.2, 1.2, 0.3, (0.95, 0.8, 0.2)), (1.1, -0.3, 0.25, (0.3, 0.7, 0.3))):
        h.put(paper, facing(box((s, s * 0.8, s), (gx, s * 0.4, gz)).paint(c), x, 0, z))
        h.put(paper, facing(box((s + 0.01, s * 0.8 + 0.01, 0.05), (gx, s * 0.4, gz))
                            .paint((0.98, 0.95, 0.9)), x, 0, z))
    return h.node("FirTree")


def star_mesh(pts, y, dz):
    from gltf import MeshData
    md = MeshData()
    n = (0, 0, 1 if dz > 0 else -1)
    md.pos.append((0, y, dz * 2))
    md.nrm.append(n)
    md.uv.append((0.5, 0.5))
    for px, py in pts:
        md.pos.append((px, y + py, dz))
        md.nrm.append(n)
        md.uv.append((0.5, 0.5))
    k = len(pts)
    for i in range(k):
        a, b = 1 + i, 1 + (i + 1) % k
        md.indices += [0, a, b] if dz > 0 else [0, b, a]
    return md


def balloons(h):
    g = h.g
    rubber = g.material("Balloon", color=(1, 1, 1, 1))
    string = g.material("BalloonString", color=(0.9, 0.9, 0.9, 1))
    rnd = random.Random(29)
    colours = [(0.9, 0.15, 0.2), (0.2, 0.45, 0.95), (0.98, 0.8, 0.15), (0.3, 0.8, 0.4),
               (0.85, 0.35, 0.85), (1.0, 0.55, 0.15)]
    clusters = [(-9.0, -9.0), (9.0, -9.0), (9.0, 8.6), (-3.0, 9.2), (-9.2, 0.5), (3.5, -9.2)]
    for i, (cx, cz) in enumerate(clusters):
        for k in range(4):
            bx, bz = cx + rnd.uniform(-0.35, 0.35), cz + rnd.uniform(-0.35, 0.35)
            by = 3.45 + rnd.uniform(-0.3, 0.2)
            c = colours[(i + k) % len(colours)]
            h.put(rubber, facing(sphere(0.22, (0, by, 0), 8, 12, (1, 1.2, 1)).paint(c), bx, 0, bz))
            h.put(string, facing(cylinder(0.004, by - 0.27 - 1.2, (0, (by - 0.27 + 1.2) / 2, 0), 4,
                                          caps=False), bx, 0, bz))
    return h.node("Balloons")


def clock(h):
    g = h.g
    face = g.material("ClockFace", texture=h.tex(pictures.clock_face()), blend=True)
    case = g.material("ClockCase", color=(0.4, 0.24, 0.12, 1))
    # High on the south wall, seen when the rider turns round, and on the north wall.
    for x, z, ry in ((-1.8, 9.83, 180), (0.0, -9.83, 0)):
        h.put(case, facing(cylinder(0.36, 0.06, (0, 0, 0), 24).transformed(
            trs((0, 2.6, 0.0), rx=90)), x, 0, z, ry))
        h.put(face, facing(quad(0.66, 0.66, (0, 2.6, 0.035)), x, 0, z, ry))
    return h.node("Clock")


def house_file():
    h = House()
    room(h)
    sofa(h)
    food_table(h)
    tree(h)
    balloons(h)
    clock(h)
    return h.g
