"""The party's guests: one articulated, skinned character per look, and their moves.

Every guest shares one skeleton (the joint names below), so a move made for one plays on all;
the moves live in models/guests/moves.gltf and the ride's cue clips include them."""

import math

from gltf import Gltf, box, cylinder, lathe, quat_euler, sphere, translation_inverse

# name, parent, position in the model (glTF: y up, facing +z, the guest's left at +x)
JOINTS = [
    ("Hips", None, (0, 0.95, 0)),
    ("Spine", "Hips", (0, 1.10, 0)),
    ("Chest", "Spine", (0, 1.30, 0)),
    ("Neck", "Chest", (0, 1.50, 0)),
    ("Head", "Neck", (0, 1.58, 0)),
    ("ShoulderL", "Chest", (0.21, 1.45, 0)),
    ("ElbowL", "ShoulderL", (0.21, 1.17, 0)),
    ("ShoulderR", "Chest", (-0.21, 1.45, 0)),
    ("ElbowR", "ShoulderR", (-0.21, 1.17, 0)),
    ("HipL", "Hips", (0.1, 0.92, 0)),
    ("KneeL", "HipL", (0.1, 0.5, 0)),
    ("HipR", "Hips", (-0.1, 0.92, 0)),
    ("KneeR", "HipR", (-0.1, 0.5, 0)),
]
INDEX = {name: i for i, (name, _, _) in enumerate(JOINTS)}
WORLD = {name: pos for name, _, pos in JOINTS}

SKIN_TONES = [(0.96, 0.78, 0.64), (0.86, 0.64, 0.48), (0.62, 0.42, 0.3), (0.99, 0.84, 0.72)]
DARK = (0.08, 0.06, 0.06)

# The looks: name -> (kind, shirt or dress, trousers, hair, skin, extra)
LOOKS = {
    "guy_red": ("guy", (0.8, 0.15, 0.12), (0.18, 0.2, 0.3), (0.35, 0.2, 0.1), 0, None),
    "guy_blue": ("guy", (0.15, 0.35, 0.8), (0.25, 0.22, 0.2), (0.1, 0.08, 0.06), 1, None),
    "guy_green": ("guy", (0.2, 0.65, 0.3), (0.15, 0.15, 0.2), (0.8, 0.6, 0.25), 3, None),
    "guy_orange": ("guy", (0.95, 0.5, 0.1), (0.3, 0.3, 0.35), (0.2, 0.12, 0.08), 2, None),
    "guy_purple": ("guy", (0.5, 0.25, 0.7), (0.12, 0.12, 0.14), (0.5, 0.3, 0.15), 0, None),
    "guy_teal": ("guy", (0.1, 0.6, 0.6), (0.35, 0.25, 0.15), (0.06, 0.05, 0.05), 1, None),
    "guy_party": ("guy", (0.95, 0.8, 0.15), (0.2, 0.2, 0.45), (0.45, 0.25, 0.1), 3, "hat"),
    "guy_grey": ("guy", (0.55, 0.57, 0.6), (0.2, 0.15, 0.12), (0.7, 0.7, 0.72), 0, "hat"),
    "girl_pink": ("girl", (0.95, 0.45, 0.65), None, (0.95, 0.8, 0.4), 0, None),
    "girl_violet": ("girl", (0.55, 0.3, 0.8), None, (0.08, 0.06, 0.05), 2, None),
    "girl_green": ("girl", (0.25, 0.7, 0.45), None, (0.75, 0.3, 0.12), 3, None),
    "girl_blue": ("girl", (0.25, 0.45, 0.9), None, (0.4, 0.25, 0.12), 1, "hat"),
}


def part(md, joint, color):
    return md.paint(color).bind(INDEX[joint])


def character(kind, top, legs, hair, skin_index, extra):
    skin = SKIN_TONES[skin_index]
    girl = kind == "girl"
    legs = legs or skin
    parts = []
    # Body: hips, belly and chest shaped by lathes, flattened front to back.
    parts.append(part(box((0.32, 0.18, 0.21), (0, 0.95, 0)), "Hips", top if girl else legs))
    belly = lathe([(0.15, -0.1), (0.16, 0.0), (0.165, 0.1)], 12).transformed(
        [[1, 0, 0, 0], [0, 1, 0, 1.12], [0, 0, 0.68, 0], [0, 0, 0, 1]])
    parts.append(part(belly, "Spine", top))
    chest = lathe([(0.165, -0.1), (0.19, 0.05), (0.18, 0.15), (0.09, 0.24)], 12).transformed(
        [[1, 0, 0, 0], [0, 1, 0, 1.3], [0, 0, 0.62, 0], [0, 0, 0, 1]])
    parts.append(part(chest, "Chest", top))
    parts.append(part(cylinder(0.05, 0.14, (0, 1.55, 0), 8), "Neck", skin))
    # Head with a face: eyes with pupils, brows, nose, mouth, ears; hair on top.
    parts.append(part(sphere(0.125, (0, 1.71, 0), 8, 12, (1, 1.12, 1.04)), "Head", skin))
    for side in (1, -1):
        parts.append(part(sphere(0.028, (side * 0.045, 1.735, 0.105), 4, 8), "Head",
                          (0.97, 0.97, 0.97)))
        parts.append(part(sphere(0.015, (side * 0.045, 1.735, 0.128), 4, 6), "Head", DARK))
        parts.append(part(box((0.05, 0.012, 0.02), (side * 0.047, 1.775, 0.118)), "Head",
                          tuple(c * 0.6 for c in hair)))
        parts.append(part(sphere(0.025, (side * 0.125, 1.71, 0.0), 4, 6, (0.6, 1, 1)), "Head",
                          skin))
    parts.append(part(sphere(0.022, (0, 1.7, 0.13), 4, 6, (1, 1.2, 1)),
                      "Head", tuple(c * 0.92 for c in skin)))
    parts.append(part(sphere(0.04, (0, 1.645, 0.112), 4, 8, (1, 0.45, 0.5)), "Head",
                      (0.7, 0.15, 0.15)))
    parts.append(part(sphere(0.133, (0, 1.755, -0.02), 6, 12, (1.06, 0.82, 1.06)), "Head", hair))
    if girl:
        parts.append(part(box((0.25, 0.3, 0.07), (0, 1.62, -0.095)), "Head", hair))
        dress = lathe([(0.36, 0.42), (0.3, 0.6), (0.2, 0.85), (0.17, 1.02)], 14)
        parts.append(part(dress.transformed(
            [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 0.8, 0], [0, 0, 0, 1]]), "Hips", top))
    if extra == "hat":
        hat = lathe([(0.09, 0.0), (0.005, 0.22)], 10, (0, 1.83, 0))
        parts.append(part(hat, "Head", (0.9, 0.2, 0.5)))
        parts.append(part(sphere(0.03, (0, 2.05, 0), 4, 6), "Head", (1, 0.95, 0.3)))
    # Arms: sleeves to the elbow, bare forearms, hands.
    for side, s in ((1, "L"), (-1, "R")):
        x = side * 0.21
        parts.append(part(sphere(0.062, (x, 1.44, 0), 5, 8), "Shoulder" + s, top))
        parts.append(part(cylinder(0.055, 0.28, (x, 1.31, 0), 8), "Shoulder" + s, top))
        parts.append(part(cylinder(0.045, 0.25, (x, 1.045, 0), 8), "Elbow" + s, skin))
        parts.append(part(sphere(0.052, (x, 0.89, 0.01), 5, 8, (0.8, 1.1, 1)), "Elbow" + s,
                          skin))
        xl = side * 0.1
        parts.append(part(cylinder(0.072, 0.44, (xl, 0.71, 0), 8), "Hip" + s, legs))
        parts.append(part(cylinder(0.06, 0.44, (xl, 0.28, 0), 8), "Knee" + s, legs))
        parts.append(part(box((0.1, 0.08, 0.24), (xl, 0.04, 0.045)), "Knee" + s, DARK))
    md = parts[0]
    for p in parts[1:]:
        md.add(p)
    return md


def add_skeleton(g, root_name="Guest"):
    root = g.node(root_name)
    nodes = {}
    for name, parent, pos in JOINTS:
        ppos = WORLD[parent] if parent else (0, 0, 0)
        t = tuple(pos[i] - ppos[i] for i in range(3))
        nodes[name] = g.node(name, parent=nodes[parent] if parent else root, t=t)
    return root, nodes


# ---- moves ----------------------------------------------------------------------------------
# A pose: joint -> (x, y, z) degrees; joints left out stand still. Moves repeat a cycle of
# (time, pose) keys up to LENGTH seconds, so a cue clip of any length finds them moving.
LENGTH = 6.0


def arms(l, r):
    return {"ShoulderL": l, "ShoulderR": r}


MOVES = {
    "idle": (2.0, [
        (0, {"Chest": (0, 0, 0), "Head": (0, 0, 0), **arms((0, 0, 6), (0, 0, -6))}),
        (1, {"Chest": (3, 0, 0), "Head": (0, 12, 0), **arms((0, 0, 9), (0, 0, -9))}),
        (2, {"Chest": (0, 0, 0), "Head": (0, 0, 0), **arms((0, 0, 6), (0, 0, -6))}),
    ]),
    "walk": (1.0, [
        (0, {"HipL": (-22, 0, 0), "HipR": (22, 0, 0), "KneeL": (5, 0, 0), "KneeR": (25, 0, 0),
             **arms((18, 0, 5), (-18, 0, -5))}),
        (0.5, {"HipL": (22, 0, 0), "HipR": (-22, 0, 0), "KneeL": (25, 0, 0), "KneeR": (5, 0, 0),
               **arms((-18, 0, 5), (18, 0, -5))}),
        (1.0, {"HipL": (-22, 0, 0), "HipR": (22, 0, 0), "KneeL": (5, 0, 0), "KneeR": (25, 0, 0),
               **arms((18, 0, 5), (-18, 0, -5))}),
    ]),
    "run": (0.6, [
        (0, {"Spine": (12, 0, 0), "HipL": (-45, 0, 0), "HipR": (30, 0, 0), "KneeL": (20, 0, 0),
             "KneeR": (80, 0, 0), **arms((45, 0, 8), (-45, 0, -8)),
             "ElbowL": (-80, 0, 0), "ElbowR": (-80, 0, 0)}),
        (0.3, {"Spine": (12, 0, 0), "HipL": (30, 0, 0), "HipR": (-45, 0, 0), "KneeL": (80, 0, 0),
               "KneeR": (20, 0, 0), **arms((-45, 0, 8), (45, 0, -8)),
               "ElbowL": (-80, 0, 0), "ElbowR": (-80, 0, 0)}),
        (0.6, {"Spine": (12, 0, 0), "HipL": (-45, 0, 0), "HipR": (30, 0, 0), "KneeL": (20, 0, 0),
               "KneeR": (80, 0, 0), **arms((45, 0, 8), (-45, 0, -8)),
               "ElbowL": (-80, 0, 0), "ElbowR": (-80, 0, 0)}),
    ]),
    "dance": (1.0, [
        (0, {"Hips": (0, 0, 8), "Head": (0, 0, -10), **arms((0, 0, 150), (0, 0, -120)),
             "ElbowL": (0, 0, 20), "ElbowR": (0, 0, -40), "KneeL": (10, 0, 0)}),
        (0.25, {"Hips": (0, 0, 0), "KneeL": (30, 0, 0), "KneeR": (30, 0, 0), "HipL": (-20, 0, 0),
                "HipR": (-20, 0, 0), **arms((0, 0, 135), (0, 0, -135))}),
        (0.5, {"Hips": (0, 0, -8), "Head": (0, 0, 10), **arms((0, 0, 120), (0, 0, -150)),
               "ElbowL": (0, 0, 40), "ElbowR": (0, 0, -20), "KneeR": (10, 0, 0)}),
        (0.75, {"Hips": (0, 0, 0), "KneeL": (30, 0, 0), "KneeR": (30, 0, 0), "HipL": (-20, 0, 0),
                "HipR": (-20, 0, 0), **arms((0, 0, 135), (0, 0, -135))}),
        (1.0, {"Hips": (0, 0, 8), "Head": (0, 0, -10), **arms((0, 0, 150), (0, 0, -120)),
               "ElbowL": (0, 0, 20), "ElbowR": (0, 0, -40), "KneeL": (10, 0, 0)}),
    ]),
    "scream": (0.5, [
        (0, {"Spine": (-8, 0, 0), "Head": (-18, 0, 0), **arms((-40, 0, 150), (-40, 0, -150)),
             "ElbowL": (-60, 0, 0), "ElbowR": (-60, 0, 0)}),
        (0.25, {"Spine": (-12, 0, 0), "Head": (-24, 12, 0),
                **arms((-30, 0, 160), (-30, 0, -160)),
                "ElbowL": (-75, 0, 0), "ElbowR": (-75, 0, 0)}),
        (0.5, {"Spine": (-8, 0, 0), "Head": (-18, 0, 0), **arms((-40, 0, 150), (-40, 0, -150)),
               "ElbowL": (-60, 0, 0), "ElbowR": (-60, 0, 0)}),
    ]),
    "laugh": (0.5, [
        (0, {"Spine": (16, 0, 0), "Head": (-22, 0, 0), **arms((-30, 0, 20), (-30, 0, -20)),
             "ElbowL": (-80, 0, 0), "ElbowR": (-80, 0, 0)}),
        (0.25, {"Spine": (6, 0, 0), "Head": (-10, 0, 0), **arms((-25, 0, 25), (-25, 0, -25)),
                "ElbowL": (-85, 0, 0), "ElbowR": (-85, 0, 0)}),
        (0.5, {"Spine": (16, 0, 0), "Head": (-22, 0, 0), **arms((-30, 0, 20), (-30, 0, -20)),
               "ElbowL": (-80, 0, 0), "ElbowR": (-80, 0, 0)}),
    ]),
    "look": (2.0, [
        (0, {"Head": (0, -40, 0), "ShoulderR": (-150, 0, -10), "ElbowR": (-70, 0, 0),
             "ShoulderL": (0, 0, 8)}),
        (1, {"Head": (-10, 40, 0), "ShoulderR": (-150, 0, -10), "ElbowR": (-70, 0, 0),
             "ShoulderL": (0, 0, 8)}),
        (2, {"Head": (0, -40, 0), "ShoulderR": (-150, 0, -10), "ElbowR": (-70, 0, 0),
             "ShoulderL": (0, 0, 8)}),
    ]),
    "swat": (0.6, [
        (0, {"Chest": (0, -15, 0), "ShoulderR": (-170, 0, -10), "ElbowR": (-40, 0, 0),
             "ShoulderL": (-30, 0, 20)}),
        (0.2, {"Chest": (10, 15, 0), "ShoulderR": (-40, 0, -20), "ElbowR": (-5, 0, 0),
               "ShoulderL": (-20, 0, 25)}),
        (0.6, {"Chest": (0, -15, 0), "ShoulderR": (-170, 0, -10), "ElbowR": (-40, 0, 0),
               "ShoulderL": (-30, 0, 20)}),
    ]),
    "fall": (0.5, [
        (0, {**arms((0, 0, 120), (0, 0, -100)), "HipL": (-30, 0, 0), "KneeL": (40, 0, 0)}),
        (0.25, {**arms((-20, 0, 90), (-20, 0, -140)), "HipR": (-30, 0, 0), "KneeR": (40, 0, 0)}),
        (0.5, {**arms((0, 0, 120), (0, 0, -100)), "HipL": (-30, 0, 0), "KneeL": (40, 0, 0)}),
    ]),
    "grab": (2.0, [
        (0, {"ShoulderR": (0, 0, -6)}),
        (0.5, {"Spine": (20, 0, 0), "ShoulderR": (-80, 0, 0), "Head": (-10, 0, 0)}),
        (1.2, {"ShoulderR": (-70, 0, -10), "ElbowR": (-120, 0, 0), "Head": (-15, 0, 0)}),
        (1.6, {"ShoulderR": (-60, 0, -15), "ElbowR": (-125, 0, 0), "Head": (-5, 0, 0)}),
        (2.0, {"ShoulderR": (0, 0, -6)}),
    ]),
}
SITTING = {"Hips": (0, 0, 0), "HipL": (-90, 0, 4), "HipR": (-90, 0, -4), "KneeL": (90, 0, 0),
           "KneeR": (90, 0, 0), **arms((-30, 0, 8), (-30, 0, -8)), "ElbowL": (-40, 0, 0),
           "ElbowR": (-40, 0, 0)}
SIT_DROP = 0.42  # the hips come down by a thigh's length onto the seat
MOVES["sit_idle"] = (2.0, [(0, {**SITTING, "Head": (0, -10, 0)}),
                           (1, {**SITTING, "Head": (5, 15, 0), "Chest": (-4, 0, 0)}),
                           (2, {**SITTING, "Head": (0, -10, 0)})])
MOVES["sit_react"] = (0.5, [
    (0, {**SITTING, "Spine": (-10, 0, 0), "Head": (-15, 0, 0),
         **arms((-40, 0, 150), (-40, 0, -150)), "ElbowL": (-50, 0, 0), "ElbowR": (-50, 0, 0)}),
    (0.25, {**SITTING, "Spine": (-14, 0, 0), "Head": (-20, 10, 0),
            **arms((-30, 0, 160), (-30, 0, -160)), "ElbowL": (-70, 0, 0),
            "ElbowR": (-70, 0, 0)}),
    (0.5, {**SITTING, "Spine": (-10, 0, 0), "Head": (-15, 0, 0),
           **arms((-40, 0, 150), (-40, 0, -150)), "ElbowL": (-50, 0, 0), "ElbowR": (-50, 0, 0)}),
])
SITTERS = {"sit_idle", "sit_react"}


def add_moves(g, nodes):
    for name, (cycle, keys) in MOVES.items():
        channels = _channels(nodes, cycle, keys, LENGTH, sitting=name in SITTERS)
        g.animation(name, channels)
    # Sitting down: a half second from standing to seated, then held.
    sit = [(0, {}), (0.5, SITTING)]
    g.animation("sit", _channels(nodes, 0.5, sit, 0.5, sitting=False, drop_to=SIT_DROP))


def _channels(nodes, cycle, keys, length, sitting, drop_to=None):
    # Every joint, so a move never keeps a limb where the one before left it.
    joints = [name for name, _, _ in JOINTS]
    times = []
    t0 = 0.0
    while t0 < length - 1e-6:
        for t, _ in keys:
            if t0 + t <= length + 1e-6 and (not times or t0 + t > times[-1] + 1e-6):
                times.append(round(t0 + t, 4))
        t0 += cycle
    channels = []
    for j in joints:
        values = []
        for t in times:
            local = t - math.floor(t / cycle + 1e-6) * cycle if t < length else cycle
            values.append(_sample(keys, local, j))
        channels.append((nodes[j], "rotation", times, values))
    hips = WORLD["Hips"]
    if sitting:
        channels.append((nodes["Hips"], "translation", [0, length],
                         [(0, hips[1] - SIT_DROP, 0)] * 2))
    elif drop_to is not None:
        channels.append((nodes["Hips"], "translation", [0, length],
                         [(0, hips[1], 0), (0, hips[1] - drop_to, 0)]))
    return channels


def _sample(keys, t, joint):
    def rot(pose):
        return pose.get(joint, (0, 0, 0))
    for (ta, pa), (tb, pb) in zip(keys, keys[1:]):
        if ta - 1e-6 <= t <= tb + 1e-6:
            f = 0 if tb == ta else (t - ta) / (tb - ta)
            a, b = rot(pa), rot(pb)
            e = [a[i] + (b[i] - a[i]) * f for i in range(3)]
            return quat_euler(*e)
    return quat_euler(*rot(keys[-1][1]))


def guest_file(look):
    kind, top, legs, hair, skin, extra = LOOKS[look]
    g = Gltf()
    root, nodes = add_skeleton(g)
    md = character(kind, top, legs, hair, skin, extra)
    mat = g.material("Guest")
    mesh = g.mesh("GuestBody", [(md, mat)])
    joints = [nodes[n] for n, _, _ in JOINTS]
    skin_i = g.skin(joints, [translation_inverse(WORLD[n]) for n, _, _ in JOINTS])
    g.node("Figure", mesh=mesh, skin=skin_i)  # skinned meshes sit at the root
    return g


def moves_file():
    g = Gltf()
    _, nodes = add_skeleton(g)
    add_moves(g, nodes)
    return g
