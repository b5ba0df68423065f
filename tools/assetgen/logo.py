"""The logo scene's models: the attraction's wasp in a party hat, and the calm view the rider
sees once the logo hides: the party's house on a snowy night, its windows lit.

Made in the ride's coordinates (x to the right seen from the viewer) and mirrored into glTF's
space by house.facing, like the party room."""

import math
import random

from gltf import Gltf, box, cylinder, lathe, quad, sphere, trs
from house import facing


def wasp_file():
    """About 1.2 m long, facing the viewer (-z), the body along x."""
    g = Gltf()
    yellow = g.material("WaspYellow", color=(1.0, 0.78, 0.08, 1))
    black = g.material("WaspBlack", color=(0.07, 0.06, 0.05, 1))
    white = g.material("WaspEyeWhite", color=(1, 1, 1, 1))
    wing = g.material("WaspWing", color=(0.8, 0.92, 1.0, 0.45), blend=True)
    hat = g.material("PartyHat", color=(0.9, 0.15, 0.5, 1))
    dots = g.material("HatDots", color=(1.0, 0.92, 0.3, 1), unlit=True)
    parts = {yellow: [], black: [], white: [], wing: [], hat: [], dots: []}
    # The abdomen: a stretched sphere with black bands, the thorax and the head in front of it.
    parts[yellow].append(sphere(0.3, (0.25, 0, 0), 12, 18, (1.35, 1.0, 1.0)))
    for k, x in enumerate((0.08, 0.28, 0.48)):
        r = math.sqrt(max(0.0, 1 - ((x - 0.25) / 0.405) ** 2)) * 0.3 + 0.012
        parts[black].append(cylinder(r, 0.07, (0, 0, 0), 20).transformed(trs((x, 0, 0), rz=90)))
    parts[black].append(lathe([(0.07, 0), (0.0, 0.14)], 10).transformed(trs((0.65, 0, 0), rz=-90)))
    parts[yellow].append(sphere(0.17, (-0.2, 0.02, 0), 10, 14))
    parts[yellow].append(sphere(0.16, (-0.45, 0.06, 0), 10, 14))
    for side in (1, -1):
        parts[white].append(sphere(0.065, (-0.55, 0.12, side * 0.085), 6, 10))
        parts[black].append(sphere(0.035, (-0.6, 0.13, side * 0.1), 5, 8))
        # Antennae and legs.
        parts[black].append(cylinder(0.012, 0.25, (0, 0, 0), 6).transformed(
            trs((-0.55, 0.3, side * 0.07), rz=35, rx=side * 20)))
        parts[black].append(sphere(0.025, (-0.63, 0.41, side * 0.11), 4, 6))
        for lx in (-0.28, -0.18, -0.08):
            parts[black].append(cylinder(0.015, 0.3, (0, 0, 0), 6).transformed(
                trs((lx, -0.2, side * 0.1), rx=side * 35)))
        # Wings, thin and clear, raised behind the thorax.
        parts[wing].append(sphere(0.2, (0, 0, 0), 6, 12, (1.2, 0.08, 0.5)).transformed(
            trs((0.02, 0.26, side * 0.22), rx=-side * 25, ry=side * 15)))
    # A party hat, tilted.
    parts[hat].append(lathe([(0.11, 0), (0.004, 0.3)], 16).transformed(
        trs((-0.48, 0.18, 0.0), rz=18)))
    parts[dots].append(sphere(0.035, (-0.57, 0.47, 0.0), 4, 8))
    mesh_parts = []
    for mat, mds in parts.items():
        md = mds[0]
        for m in mds[1:]:
            md.add(m)
        mesh_parts.append((facing(md, 0, 0, 0), mat))
    g.node("Wasp", mesh=g.mesh("Wasp", mesh_parts))
    return g


def night_house_file():
    """A house on a snowy night, 12 m in front of the viewer, with firs and a moon."""
    g = Gltf()
    snow = g.material("Snow", color=(0.86, 0.9, 0.98, 1))
    wall = g.material("HouseWall", color=(0.55, 0.36, 0.3, 1))
    roof = g.material("Roof", color=(0.9, 0.93, 1.0, 1))
    glow = g.material("Window", color=(1.0, 0.78, 0.42, 1), unlit=True)
    frame = g.material("WindowFrame", color=(0.25, 0.16, 0.1, 1))
    fir = g.material("Fir", color=(0.1, 0.32, 0.18, 1))
    moon = g.material("Moon", color=(1.0, 0.97, 0.85, 1), unlit=True)
    lights = g.material("Lights", unlit=True)
    parts = {}

    def put(mat, md):
        parts.setdefault(mat, []).append(md)

    put(snow, box((90, 0.02, 60), (0, -1.61, 20)))
    # Snowdrifts.
    rnd = random.Random(41)
    for _ in range(14):
        put(snow, sphere(1.0, (rnd.uniform(-14, 14), -1.75, rnd.uniform(4, 22)), 5, 10,
                         (rnd.uniform(1.5, 3.0), 0.35, rnd.uniform(1.0, 2.0))))
    # The house: walls, a snowy roof, a chimney, lit windows and a door with a wreath.
    hx, hz, base = 0.0, 14.0, -1.6
    put(wall, box((8, 4, 6), (hx, base + 2, hz)))
    for side in (1, -1):
        put(roof, box((8.6, 0.25, 4.4), (0, 0, 0)).transformed(
            trs((hx, base + 5.35, hz + side * 1.55), rx=side * 38)))
    put(wall, box((8.0, 2.4, 0.01), (0, 0, 0)).transformed(trs((hx, base + 4.6, hz - 3.0))))
    put(wall, box((0.7, 1.6, 0.7), (hx + 2.3, base + 6.2, hz + 0.8)))
    for wx, wy in ((-2.6, 1.9), (2.6, 1.9)):
        put(glow, quad(1.4, 1.2).transformed(trs((hx + wx, base + wy, hz - 3.01), ry=180)))
        for fw, fh, cx, cy in ((1.6, 0.1, 0, 0.65), (1.6, 0.1, 0, -0.65), (0.1, 1.3, 0.75, 0),
                               (0.1, 1.3, -0.75, 0), (0.06, 1.2, 0, 0), (1.4, 0.06, 0, 0)):
            put(frame, box((fw, fh, 0.06), (hx + wx + cx, base + wy + cy, hz - 3.03)))
    put(glow, quad(1.0, 0.7).transformed(trs((hx, base + 4.5, hz - 3.02), ry=180)))
    put(frame, box((1.1, 2.1, 0.08), (hx, base + 1.05, hz - 3.02)))
    put(fir, lathe([(0.28, 0), (0.36, 0.08), (0.28, 0.16), (0.2, 0.08)], 16).transformed(
        trs((hx, base + 1.45, hz - 3.08), rx=-90)))
    # Fairy lights along the eaves.
    colours = [(1, 0.3, 0.3), (0.4, 0.8, 1), (1, 0.85, 0.3), (0.5, 1, 0.5)]
    for i in range(29):
        x = hx - 4 + i * (8 / 28)
        put(lights, sphere(0.07, (x, base + 3.95 - 0.12 * math.sin(i * math.pi / 4) ** 2,
                                  hz - 3.15), 3, 6).paint(colours[i % 4]))
    # Firs with snow on them.
    for fx, fz, s in ((-7, 12, 1.3), (-9.5, 16, 1.6), (7.5, 11, 1.2), (10, 15, 1.7),
                      (-5.5, 8.5, 0.8), (5.8, 8, 0.7)):
        for k, (y, r, h) in enumerate(((0.2, 1.2, 1.6), (1.1, 0.95, 1.4), (1.9, 0.65, 1.2))):
            put(fir, lathe([(r * s, 0), (0.02, h * s)], 14, (fx, base + y * s, fz)))
            put(snow, lathe([(r * s * 0.55, 0), (0.02, h * s * 0.45)], 14,
                            (fx, base + y * s + h * s * 0.55, fz)))
        put(frame, cylinder(0.15 * s, 0.4 * s, (fx, base + 0.2 * s, fz), 8))
    put(moon, sphere(1.2, (-9, 11, 30), 10, 16))
    mesh_parts = []
    for mat, mds in parts.items():
        md = mds[0]
        for m in mds[1:]:
            md.add(m)
        mesh_parts.append((facing(md, 0, 0, 0), mat))
    g.node("NightHouse", mesh=g.mesh("NightHouse", mesh_parts))
    return g
