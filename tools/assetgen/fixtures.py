#!/usr/bin/env python3
"""Writes the small glTF files the engine's import tests read (tests/engine/fixtures/models).

Run from anywhere; the output is committed."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gltf import Gltf, box, quad, quat_axis, translation_inverse  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "engine",
                   "fixtures", "models")


def textured():
    """A 1x1 quad facing +z with a 2x2 picture: red, green / blue, white (top row first), and a
    cyan badge above it."""
    g = Gltf()
    px = bytes([255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255])
    tex = g.texture(2, 2, px, nearest=True, clamp=True)
    mat = g.material("Picture", texture=tex, unlit=True)
    mesh = g.mesh("Card", [(quad(1, 1), mat)])
    root = g.node("Stand", t=(1, 0, 0))
    g.node("Card", parent=root, mesh=mesh, t=(0, 0.5, 0))
    # A small badge coloured by its vertices alone.
    plain = g.material("Plain", unlit=True)
    g.node("Badge", parent=root, mesh=g.mesh("Badge", [(quad(0.2, 0.2).paint((0, 1, 1)), plain)]),
           t=(0, 1.5, 0))
    g.save(os.path.join(OUT, "textured.gltf"))


def skinned():
    """An arm: two joints, a box of two parts each bound to one, and a clip "wave" bending
    the second joint 90 degrees about z over one second."""
    g = Gltf()
    lower = box((0.2, 1, 0.2), (0, 0.5, 0)).bind(0)
    upper = box((0.2, 1, 0.2), (0, 1.5, 0)).bind(1)
    mat = g.material("Skin", color=(0.9, 0.7, 0.5, 1))
    mesh = g.mesh("Arm", [(lower.add(upper), mat)])
    root = g.node("Rig")
    shoulder = g.node("Shoulder", parent=root)
    elbow = g.node("Elbow", parent=shoulder, t=(0, 1, 0))
    skin = g.skin([shoulder, elbow], [translation_inverse((0, 0, 0)),
                                      translation_inverse((0, 1, 0))])
    g.node("ArmMesh", parent=root, mesh=mesh, skin=skin)
    g.animation("wave", [(elbow, "rotation", [0, 1], [(0, 0, 0, 1), quat_axis((0, 0, 1), 90)]),
                         (shoulder, "translation", [0, 1], [(0, 0, 0), (2, 0, 0)])])
    g.save(os.path.join(OUT, "skinned.gltf"))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    textured()
    skinned()
