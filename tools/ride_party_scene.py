#!/usr/bin/env python3
"""Writes the party scene of the ride: assets/scenes/party.json, its clips under
assets/clips/ride/ and its materials under assets/materials/ride/.

The scene is authored here rather than by hand so that object ids, clip names and cue
timings stay consistent. Run from the repository root; the output is committed."""

import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
CLIPS = "clips/ride"
MATS = "materials/ride"

KEY_LAYER = 8
written = []


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")
    written.append(rel)


# ---- materials -------------------------------------------------------------------------------

MATERIALS = {
    "floor": ("lit", [0.55, 0.38, 0.24, 1]),
    "wall": ("lit", [0.86, 0.80, 0.66, 1]),
    "ceiling": ("lit", [0.92, 0.92, 0.90, 1]),
    "wood": ("lit", [0.45, 0.28, 0.15, 1]),
    "tree": ("lit", [0.10, 0.45, 0.16, 1]),
    "skin": ("lit", [0.95, 0.78, 0.62, 1]),
    "shirt_red": ("lit", [0.80, 0.15, 0.15, 1]),
    "shirt_blue": ("lit", [0.15, 0.30, 0.80, 1]),
    "shirt_green": ("lit", [0.20, 0.65, 0.25, 1]),
    "dress_pink": ("lit", [0.95, 0.45, 0.70, 1]),
    "dress_violet": ("lit", [0.55, 0.30, 0.80, 1]),
    "candy": ("lit", [0.95, 0.20, 0.45, 1]),
    "horn": ("lit", [0.95, 0.85, 0.10, 1]),
    "metal": ("lit", [0.60, 0.62, 0.65, 1]),
    "hive": ("lit", [0.80, 0.60, 0.20, 1]),
    "wasp": ("lit", [0.95, 0.80, 0.05, 1]),
    "wing": ("transparent", [0.90, 0.95, 1.00, 0.5]),
    "key": ("unlit", [1.00, 0.95, 0.40, 1]),
    "exit": ("unlit", [0.40, 1.00, 0.50, 1]),
    "marker": ("unlit", [1.00, 1.00, 1.00, 1]),
    "ornament_gold": ("lit", [0.95, 0.75, 0.20, 1]),
    "string": ("unlit", [0.85, 0.85, 0.85, 1]),
    "petard": ("lit", [0.85, 0.10, 0.10, 1]),
    "party_lit": ("lit", [0.90, 0.90, 0.90, 1]),
}


def material_files():
    for name, (shader, color) in MATERIALS.items():
        write(f"{MATS}/{name}.json", {"shader": shader, "colors": {"_Color": color}})
    write(f"{MATS}/fade.json", {"shader": "transparent", "colors": {"_Color": [0, 0, 0, 1]}})
    write(f"{MATS}/white_sphere.json",
          {"shader": "tint", "colors": {"_TintColor": [1, 1, 1, 0], "_Color": [1, 1, 1, 1]}})


def mat(name):
    return {"asset": f"{MATS}/{name}.json"}


# ---- clips -----------------------------------------------------------------------------------

def curve(path, field, keys, component="Transform"):
    return {"path": path, "component": component, "field": field, "keys": keys}


# The guests' limbs: each guest clip takes one move of models/guests/moves.gltf (made by
# tools/assetgen/make_assets.py) below the "Body" pivot, keeping its own length and events.
GUEST_MOVES = {
    "blow_up_petard": "scream", "blow_up_petard_1": "scream",
    "coming_guy_1": "walk", "coming_guy_1_idle": "idle", "coming_guy_1_part2": "walk",
    "coming_guy_2": "walk", "coming_guy_2_idle": "idle", "coming_guy_2_part2": "walk",
    "falling_guy_with_stick": "fall", "girl_1": "swat", "girl_1_idle": "idle",
    "girl_1_idle0": "idle", "girl_sit": "sit", "girl_sit_idle": "sit_idle",
    "girl_sit_idle_nuts": "sit_idle", "girl_sit_nuts": "sit", "girl_sit_react": "sit_react",
    "girl_sit_react_nuts": "sit_react", "girl_with_paper": "swat",
    "girl_with_paper_idle": "idle", "guy_dance": "dance", "guy_dance_konfeti": "dance",
    "guy_with_paper": "swat", "guy_with_stick": "swat", "paper_guy_stand": "idle",
    "petard_idle": "look", "petard_idle1": "laugh", "running_guy_full": "run",
    "running_guy_stand": "idle", "stealing_guy": "grab", "stealing_guy_idle": "idle",
}

# The girl at the table turns her neck to the wasp (LookAt on the model's joint): her clips
# leave that joint alone.
LOOKING_NECK = "Guest/Hips/Spine/Chest/Neck"
LOOKING_CLIPS = {"girl_sit", "girl_sit_idle", "girl_sit_react"}


def clip(file, name, length, curves=(), events=(), wrap="once"):
    data = {"name": name, "length": length, "wrap": wrap, "curves": list(curves),
            "events": [dict(time=t, method=m, **({"arg": a} if a is not None else {}))
                       for (t, m, a) in events]}
    if file in GUEST_MOVES:
        data["include"] = [{"clip": f"models/guests/moves.gltf#anim/{GUEST_MOVES[file]}",
                            "path": "Body"}]
        if file in LOOKING_CLIPS:
            data["include"][0]["without"] = [LOOKING_NECK]
    write(f"{CLIPS}/{file}.json", data)
    return {"asset": f"{CLIPS}/{file}.json"}


def ev(t, method, arg=None):
    return (t, method, arg)


# Guest motions act on the "Body" pivot under each guest's holder.
def body_pos(keys):
    return curve("Body", "localPosition", keys)


def body_rot(keys):
    return curve("Body", "localEulerAngles", keys)


def idle(file, name, y=0.0):
    return clip(file, name, 2.0, [body_pos([[0, 0, y, 0], [1, 0, y + 0.03, 0], [2, 0, y, 0]])],
                wrap="loop")


def hop(file, name, events=(), y=0.0, length=1.0):
    return clip(file, name, length,
                [body_pos([[0, 0, y, 0], [length * 0.4, 0, y + 0.4, 0], [length, 0, y, 0]])],
                events)


def fall(file, name, events=()):
    return clip(file, name, 1.5, [body_rot([[0, 0, 0, 0], [1.0, 0, 0, 85], [1.5, 0, 0, 85]])],
                events)


def shake(file, name, events=(), length=1.2, path="Body"):
    keys = [[i * length / 8, 0, 0, (12 if i % 2 else -12) if 0 < i < 8 else 0] for i in range(9)]
    return clip(file, name, length, [curve(path, "localEulerAngles", keys)], events)


def move(file, name, to, length, events=(), path="Body"):
    return clip(file, name, length, [curve(path, "localPosition", [[0, 0, 0, 0],
                                                                    [length, *to]])], events)


def guest_clips():
    c = {}
    c["guyWithStick"] = [
        clip("guy_with_stick", "guy_with_stick", 2.0,
             [body_rot([[0, 0, 0, 0], [1, 0, 8, 0], [2, 0, 0, 0]])], wrap="loop"),
        fall("falling_guy_with_stick", "falling_guy_with_stick",
             [ev(0.1, "Scream"), ev(0.4, "HiveCollide"), ev(1.0, "Fall")]),
    ]
    c["guyWithPaper"] = [
        idle("paper_guy_stand", "paper_guy_stand"),
        shake("guy_with_paper", "guy_with_paper", [ev(0.2, "Scream")]),
    ]
    c["runningGuy"] = [
        clip("running_guy_stand", "running_guy_stand", 0.5, [body_pos([[0, 0, 0, 0]])],
             [ev(0.0, "OpenDoor")]),
        move("running_guy_full", "running_guy_full", [4, 0, 3], 3.0,
             [ev(0.2, "Scream"), ev(2.6, "DoorClose")]),
    ]
    c["stealingGuy"] = [
        move("stealing_guy", "stealing_guy", [0.8, 0, -0.6], 2.0,
             [ev(0.5, "Laugh"), ev(1.4, "Eat"), ev(1.8, "Crunch")]),
        idle("stealing_guy_idle", "stealing_guy_idle"),
    ]
    c["comingGuy1"] = [
        move("coming_guy_1", "coming_guy_1", [1.5, 0, -1.5], 2.0, [ev(1.5, "Scream")]),
        clip("coming_guy_1_idle", "coming_guy_1_idle", 2.0,
             [body_pos([[0, 1.5, 0, -1.5], [1, 1.5, 0.03, -1.5], [2, 1.5, 0, -1.5]])],
             wrap="loop"),
        clip("coming_guy_1_part2", "coming_guy_1_part2", 2.0,
             [body_pos([[0, 1.5, 0, -1.5], [2, 0, 0, 0]])]),
    ]
    c["comingGuy2"] = [
        move("coming_guy_2", "coming_guy_2", [-1.5, 0, -1.5], 2.0, [ev(1.6, "Scream")]),
        clip("coming_guy_2_idle", "coming_guy_2_idle", 2.0,
             [body_pos([[0, -1.5, 0, -1.5], [1, -1.5, 0.03, -1.5], [2, -1.5, 0, -1.5]])],
             wrap="loop"),
        clip("coming_guy_2_part2", "coming_guy_2_part2", 2.0,
             [body_pos([[0, -1.5, 0, -1.5], [2, 0, 0, 0]])]),
    ]
    c["konfetiGuy"] = [
        clip("guy_dance", "guy_dance", 2.0,
             [body_rot([[0, 0, 0, 0], [2, 0, 360, 0]]),
              body_pos([[0, 0, 0, 0], [0.5, 0, 0.3, 0], [1, 0, 0, 0], [1.5, 0, 0.3, 0],
                        [2, 0, 0, 0]])],
             [ev(0.5, "MakeKonfeti"), ev(1.9, "DanceAgain")]),
        hop("guy_dance_konfeti", "guy_dance_konfeti",
            [ev(0.0, "OnKonfeti"), ev(0.3, "Scream"), ev(2.9, "OffKonfeti")], length=3.0),
    ]
    c["sittingGirl"] = [
        clip("girl_sit", "girl_sit", 0.5, [body_pos([[0, 0, 0, 0], [0.5, 0, -0.4, 0]])]),
        idle("girl_sit_idle", "girl_sit_idle", y=-0.4),
        hop("girl_sit_react", "girl_sit_react", [ev(0.1, "Scream")], y=-0.4),
    ]
    c["girl1"] = [
        idle("girl_1_idle0", "girl_1_idle0"),
        hop("girl_1", "girl_1", [ev(0.1, "Amazed"), ev(0.5, "Attack1"), ev(0.9, "Attack2")],
            length=1.2),
        idle("girl_1_idle", "girl_1_idle"),
    ]
    c["sittingGirl_Nuts"] = [
        clip("girl_sit_nuts", "girl_sit_nuts", 0.5, [body_pos([[0, 0, 0, 0], [0.5, 0, -0.4, 0]])],
             [ev(0.0, "InitNuts")]),
        idle("girl_sit_idle_nuts", "girl_sit_idle_nuts", y=-0.4),
        hop("girl_sit_react_nuts", "girl_sit_react_nuts",
            [ev(0.1, "Scream"), ev(0.3, "Init_CupFly"), ev(0.9, "Init_Fall")], y=-0.4),
    ]
    c["paperGirl"] = [
        shake("girl_with_paper", "girl_with_paper", [ev(0.2, "Scream")]),
        idle("girl_with_paper_idle", "girl_with_paper_idle"),
    ]
    c["petardGuy"] = [
        shake("blow_up_petard", "blow_up_petard", [ev(0.1, "Scream")], length=1.5),
        idle("petard_idle", "petard_idle"),
    ]
    c["petardGuy1"] = [
        shake("blow_up_petard_1", "blow_up_petard 1", [ev(0.3, "Scream")], length=1.5),
        idle("petard_idle1", "petard_idle1"),
    ]
    return c


def prop_clips():
    return {
        "staticCandy": [move("candy_grab", "CandyGrab", [0, 0.6, 0.4], 1.0, path="")],
        "stolenCandy": [move("stolen_candy_grab", "CandyGrab", [0.5, 0.4, -0.5], 1.0,
                             path="")],
        "flyingCandy": [clip("candy_fly", "CandyFly", 1.5,
                             [curve("", "localEulerAngles", [[0, 0, 0, 0], [1.5, 0, 720, 0]])])],
        "partyHorn": [clip("party_horn_action", "party_horn_action", 0.8,
                           [curve("", "localScale", [[0, 0.1, 0.1, 0.5], [0.3, 0.1, 0.1, 1.2],
                                                     [0.8, 0.1, 0.1, 0.5]])])],
        "Hive": [shake("hive_shake", "hive_shake", length=1.0, path="")],
        "Door": [clip("door", "door", 1.0,
                      [curve("", "localEulerAngles", [[0, 0, 0, 0], [1.0, 0, 90, 0]])])],
        "Cup": [clip("cup_fly", "CupFly", 1.2,
                     [curve("", "localPosition", [[0, 0, 0, 0], [0.6, 0.3, 0.8, 0.2],
                                                  [1.2, 0.6, 0, 0.4]])])],
        "CupCandy": [clip("cup_candy_fly", "CupCandyFly", 1.2,
                          [curve("", "localPosition", [[0, 0, 0.1, 0], [0.6, -0.3, 1.2, 0.3],
                                                       [1.2, -0.8, -0.05, 0.6]])])],
        "Wings": [clip("wing_flap", "wing_flap", 0.2,
                       [curve("", "localEulerAngles", [[0, 0, 0, 25], [0.1, 0, 0, -25],
                                                       [0.2, 0, 0, 25]])], wrap="loop")],
    }


# ---- the ride's path -----------------------------------------------------------------------

RIG_START = [0, 1.6, -8]
STAGES = [
    # key object name, its position, where the stage leaves the rig, length, cues
    ("stage_candy", [0, 1.6, -5], [-1, 1.6, -2.5], 6.0, [
        ev(0.1, "StartFly"), ev(0.4, "Fly"), ev(0.9, "GrabCandy"), ev(1.3, "Turn"),
        ev(1.8, "Catch"), ev(1.8, "CatchCandy"), ev(2.3, "FlyCandy"), ev(2.8, "GuyStealCandy"),
        ev(3.0, "StolenCandy"), ev(3.4, "Collision"), ev(3.9, "Throw"), ev(4.6, "StopFly"),
        ev(4.8, "Crawl"), ev(5.2, "ShowCandyEmo"), ev(5.5, "StopSound"), ev(5.9, "EndPart")]),
    ("stage_stick", [-4.5, 1.6, 0], [-2, 1.8, 1], 6.0, [
        ev(0.1, "StartFly"), ev(0.8, "ScareGuyWithStick"), ev(1.1, "Collision2"),
        ev(1.8, "RunGuyRun"), ev(2.3, "PaperAttack"), ev(2.8, "Bushes"), ev(3.3, "FanCollide"),
        ev(3.4, "RestartFanRotate"), ev(3.8, "ScareFirstGirl"), ev(4.2, "TurnFast"),
        ev(4.5, "CalculateEight", 0.1), ev(5.4, "StopFly"), ev(5.9, "EndPart")]),
    ("stage_petards", [5, 1.6, 2], [2, 1.8, 3], 6.0, [
        ev(0.1, "StartFly"), ev(0.4, "PartyLightOn"), ev(0.5, "PartyColorChange"),
        ev(1.4, "PetardsBlow"), ev(1.9, "SittingGirl"), ev(2.2, "SittingGirl_Nuts"),
        ev(2.5, "SlowIn"), ev(4.0, "SlowOut"), ev(4.4, "PetardsToIdle"), ev(4.9, "GoPaperGirl"),
        ev(5.4, "StopFly"), ev(5.9, "EndPart")]),
    ("stage_trap", [0, 2.2, 7], [0, 2.2, 5], 6.0, [
        ev(0.1, "StartFly"), ev(0.9, "StartTrap"), ev(1.8, "ShowAngryEmo"),
        ev(2.6, "FadeIn"), ev(3.2, "FadeOut"), ev(3.4, "ComingGuysAway"),
        ev(3.9, "PaperGirlIdle"), ev(4.4, "OnSphere"), ev(4.9, "PartyHornAttack"),
        ev(5.2, "StartInvokeCandyEmo"), ev(5.4, "StopFly"), ev(5.9, "EndPart")]),
    ("stage_dance", [-5, 1.6, 6], [3, 1.6, 6], 7.0, [
        ev(0.1, "StartFly"), ev(0.4, "Konfeti"), ev(0.5, "KonfetiGuyDance"),
        ev(3.0, "Turn"), ev(5.4, "KonfetiGuyStopDance"), ev(5.8, "PartyLightOff"),
        ev(6.1, "RestartCandy"), ev(6.4, "StopFly"), ev(6.5, "Crunch"), ev(6.9, "EndPart")]),
]
EXIT = ("exit_door", [8, 1.4, 9])


def stage_clips():
    refs = []
    here = RIG_START
    for name, key_pos, leave, length, cues in STAGES:
        mid = [(here[i] + leave[i]) / 2 + (0.6 if i == 1 else 0) for i in range(3)]
        curves = [
            curve("", "localPosition", [[0, *here], [length * 0.5, *mid], [length - 0.3, *leave]]),
            curve("", "waspFlySpeed", [[0, 0], [0.3, 1], [length - 0.8, 1], [length - 0.3, 0]],
                  component="ControllCamera"),
            curve("", "waspDirection", [[0, 0], [length * 0.5, 0.5], [length, 0]],
                  component="ControllCamera"),
        ]
        if name == "stage_petards":
            curves.append(curve("", "_myTimeScaleF", [[0, 1], [2.5, 1], [2.9, 0.5], [3.6, 0.5],
                                                      [4.0, 1]], component="TimeScaler"))
            curves.append(curve("", "pitchValue", [[0, 1], [2.5, 1], [2.9, 0.7], [3.6, 0.7],
                                                   [4.0, 1]], component="TimeScaler"))
        refs.append(clip(f"stage_{len(refs) + 1}_{name}", name, length, curves, cues))
        here = leave
    return refs


# ---- objects ---------------------------------------------------------------------------------

class Scene:
    def __init__(self):
        self.objects = []
        self.next_id = 1

    def add(self, name, parent=None, position=None, euler=None, scale=None, layer=None,
            active=None, components=()):
        oid = self.next_id
        self.next_id += 1
        o = {"id": oid, "name": name}
        if parent is not None:
            o["parent"] = parent
        t = {}
        if position is not None:
            t["position"] = position
        if euler is not None:
            t["euler"] = euler
        if scale is not None:
            t["scale"] = scale
        if t:
            o["transform"] = t
        if layer is not None:
            o["layer"] = layer
        if active is not None:
            o["active"] = active
        o["components"] = list(components)
        self.objects.append(o)
        return oid

    def find(self, oid):
        return next(o for o in self.objects if o["id"] == oid)


def comp(type_, **fields):
    c = {"type": type_}
    if fields:
        c["fields"] = fields
    return c


def obj(oid):
    return {"object": oid}


def mesh(kind, material):
    return [comp("MeshFilter", mesh={"asset": f"mesh:{kind}"}),
            comp("MeshRenderer", material=mat(material))]


def snd(spec):
    return {"asset": f"gen:{spec}"}


def player(clips, play_on_start=""):
    fields = {"clips": clips}
    if play_on_start:
        fields["playOnStart"] = play_on_start
    return comp("ClipPlayer", **fields)


def build():
    material_files()
    s = Scene()
    gclips = guest_clips()
    pclips = prop_clips()

    # The rig: director, fades, sound, particles, time, with the gaze camera and the wasp.
    rig = s.add("Rig", position=RIG_START)
    # The stereo rig rides under the flown object, so the clips move it and the head turns it.
    vr_rig = s.add("VRRig", parent=rig, components=[comp("VRCamera")])
    head = s.add("VRCamera", parent=vr_rig)
    eyes = [s.add(name, parent=head, position=[x, 0, 0], components=[
        comp("Camera", viewportRect=[rect_x, 0, 0.5, 1], fieldOfViewDegrees=70, nearClip=0.05,
             farClip=100),
        comp("NewLensCorrection")]) for name, x, rect_x in
        (("LeftEye", -0.035, 0.0), ("RightEye", 0.035, 0.5))]
    # The gaze camera: full width, drawn first, sees nothing itself.
    ui_cam = s.add("VR_UI_dummyCamera", parent=head, components=[
        comp("Camera", viewportRect=[0, 0, 1, 1], clearMode=0, backgroundColor=[0, 0, 0, 1],
             depth=-100, cullingMask=0, nearClip=0.05, farClip=100)])
    fade = s.add("Fade", parent=ui_cam, position=[0, 0, 0.1], scale=[1, 1, 1],
                 components=mesh("quad", "marker"))
    s.find(fade)["components"][1]["fields"]["material"] = {"asset": f"{MATS}/fade.json"}
    sphere = s.add("WhiteSphere", parent=ui_cam, scale=[1.5, 1.5, 1.5],
                   components=mesh("sphere", "marker"))
    s.find(sphere)["components"][1]["fields"]["material"] = {"asset": f"{MATS}/white_sphere.json"}
    s.add("New Text", parent=rig, position=[0, 0.3, 1])
    wasp = s.add("Wasp", parent=rig, position=[0, -0.45, 0.9], euler=[75, 0, 0],
                 scale=[0.07, 0.1, 0.07],
                 components=mesh("capsule", "wasp"))
    wings = s.add("Wings", parent=wasp, position=[0, 0.6, 0],
                  components=mesh("quad", "wing") + [player(pclips["Wings"], "wing_flap")])
    s.find(wasp)["components"].append(comp("Animator",
                                           parameters={"Direction": 0, "FlySpeed": 0,
                                                       "WalkSpeed": 0},
                                           speedRules=[{"parameter": "FlySpeed",
                                                        "player": obj(wings), "scale": 2,
                                                        "offset": 0.5}]))
    canvas = s.add("GazeCanvas", parent=ui_cam, position=[0, 0, 1.5], scale=[0.002, 0.002, 0.002],
                   components=[comp("Canvas", renderMode=1)])
    progress = s.add("Progress", parent=canvas, active=False, components=[
        comp("Image", type=1, fillMethod=4, color=[1, 0.85, 0.25, 1],
             sprite={"asset": "textures/ride/dwell_ring.png"})])
    angry = s.add("AngryEmotion", parent=rig, position=[0, 0.4, 2.0], components=[
        comp("ParticleSystem", playOnStart=False, emissionRate=0, lifetime=1.5, startSpeed=0.3,
             startSize=0.35, startColor=[1, 1, 1, 1], shapeAngle=5,
             texture={"asset": "textures/ride/angry.png"})])
    candy_emo = s.add("CandyEmotion", parent=rig, position=[0, 0.5, 2.0], components=[
        comp("ParticleSystem", playOnStart=False, emissionRate=0, lifetime=1.5, startSpeed=0.3,
             startSize=0.4, startColor=[1, 1, 1, 1], shapeAngle=5,
             texture={"asset": "textures/ride/candy.png"})])
    cloud = s.add("Cloud", parent=rig, position=[0, 0.3, 2.2], components=[
        comp("ParticleSystem", playOnStart=False, emissionRate=0, lifetime=1.0, startSpeed=0.5,
             startSize=0.6, startColor=[0.8, 0.8, 0.8, 0.7], shapeAngle=60)])

    # The marker follows the head on its own (a root, so the rig's path does not carry it).
    marker = s.add("GazeMarker", components=[
        comp("Local_VR_UIpointer", maxDistance=5, vrCameraHead=obj(ui_cam))])
    s.add("AimUIholder", parent=marker, components=mesh("quad", "marker"))
    arrow_pivot = s.add("Arrow", parent=marker, position=[0, -0.3, 1])
    s.add("Arrow", parent=arrow_pivot, scale=[0.03, 0.03, 0.2], components=mesh("box", "marker"))

    # The house: the room's surfaces and furniture are a model (tools/assetgen/house.py); the
    # boxes keep the colliders.
    s.add("House", components=[])
    s.objects[-1]["model"] = "models/house/party_room.gltf"
    s.add("Floor", position=[0, 0, 0], scale=[2, 1, 2],
          components=[comp("BoxCollider", size=[10, 0.02, 10])])
    s.add("Ceiling", position=[0, 4, 0], euler=[180, 0, 0], scale=[2, 1, 2])
    for name, pos, scale in [("WallNorth", [0, 2, 10], [20, 4, 0.2]),
                             ("WallSouth", [0, 2, -10], [20, 4, 0.2]),
                             ("WallEast", [10, 2, 0], [0.2, 4, 20]),
                             ("WallWest", [-10, 2, 0], [0.2, 4, 20])]:
        s.add(name, position=pos, scale=scale, components=[comp("BoxCollider")])
    table = s.add("Table", position=[-1, 0, -1.5])
    s.add("TableTop", parent=table, position=[0, 0.75, 0], scale=[2.0, 0.08, 1.2],
          components=mesh("box", "wood"))
    for i, (x, z) in enumerate([(-0.9, -0.5), (0.9, -0.5), (-0.9, 0.5), (0.9, 0.5)]):
        s.add(f"TableLeg{i}", parent=table, position=[x, 0.37, z], scale=[0.08, 0.74, 0.08],
              components=mesh("box", "wood"))
    s.add("Tree", position=[-7.5, 0, 7.5])  # the model's fir stands here
    door = s.add("Door", position=[7, 1.1, 9.8], scale=[1.2, 2.2, 0.1],
                 components=mesh("box", "wood") + [player(pclips["Door"])])
    s.add("DoorTrigger", position=[7, 1.1, 8.5], components=[
        comp("BoxCollider", isTrigger=True, size=[2, 2.2, 1]), comp("LayerSwitcher")])

    # Guests: a holder at the spot and a "Body" pivot the clips move, which places the
    # guest's model (its joints move with the clip's included move).
    looks = {
        "guyWithStick": "guy_red", "guyWithPaper": "guy_blue", "runningGuy": "guy_green",
        "stealingGuy": "guy_orange", "comingGuy1": "guy_purple", "comingGuy2": "guy_teal",
        "konfetiGuy": "guy_party", "sittingGirl": "girl_pink", "girl1": "girl_violet",
        "sittingGirl_Nuts": "girl_green", "paperGirl": "girl_blue", "petardGuy": "guy_grey",
        "petardGuy1": "guy_blue",
    }
    guest_spots = {
        "guyWithStick": ([-6, 0, 0], None), "guyWithPaper": ([-3, 0, 3], None),
        "runningGuy": ([2, 0, 6], None), "stealingGuy": ([-2.2, 0, -0.8], None),
        "comingGuy1": ([-1.5, 0, 8], None), "comingGuy2": ([1.5, 0, 8], None),
        "konfetiGuy": ([-5, 0, 4.5], None), "sittingGirl": ([1.5, 0, -1.0], None),
        "girl1": ([-3.5, 0, -1.5], None), "sittingGirl_Nuts": ([4, 0, 0.5], None),
        "paperGirl": ([-1, 0, 4], None), "petardGuy": ([5.5, 0, 3.5], None),
        "petardGuy1": ([6.5, 0, 2.5], None),
    }
    voices = {
        "guyWithStick": None,  # added below, it needs the hive
        "guyWithPaper": comp("PaperGuy", scream=snd("chirp:300-180:0.5")),
        "runningGuy": None,  # needs the door
        "stealingGuy": comp("stealguySound", laugh=snd("chirp:500-300:0.6"),
                            eat=snd("noise:0:0.3"), crunch=snd("noise:0:0.15")),
        "comingGuy1": comp("trapGuysSound", scream=snd("chirp:250-400:0.4")),
        "comingGuy2": comp("trapGuysSound", scream=snd("chirp:280-450:0.4")),
        "konfetiGuy": comp("konfetiGuySound", scream=snd("chirp:400-900:0.5")),
        "sittingGirl": comp("Female0Sound", scream=snd("chirp:700-1200:0.5")),
        "girl1": comp("Female1Sounds", amazed=snd("chirp:600-900:0.4"),
                      attack1=snd("chirp:800-1300:0.3"), attack2=snd("chirp:900-1400:0.3")),
        "sittingGirl_Nuts": comp("NutsGirl", scream=snd("chirp:750-1250:0.5")),
        "paperGirl": comp("PaperGirlSound", scream=snd("chirp:650-1100:0.5")),
        "petardGuy": comp("PetardGuy", scream=snd("chirp:350-200:0.5")),
        "petardGuy1": comp("WatcherSound", scream=snd("chirp:330-220:0.5")),
    }
    guests = {}
    for i, (g, (pos, _)) in enumerate(guest_spots.items()):
        holder = s.add(g, position=pos, euler=[0, 180 if pos[2] > 0 else 0, 0],
                       components=[comp("AudioSource"), player(gclips[g])])
        body = s.add("Body", parent=holder)
        s.find(body)["model"] = f"models/guests/{looks[g]}.gltf"
        if voices[g]:
            s.find(holder)["components"].append(voices[g])
        guests[g] = (holder, body)
    # The girl at the table keeps her eyes on the wasp: the LookAt turns her model's neck.
    s.find(guests["sittingGirl"][1])["modelParts"] = [
        {"path": LOOKING_NECK, "components": [comp("LookAt", target=obj(ui_cam))]}]

    # Props.
    def prop(name, pos, kind, material, scale, clips=None, extra=(), parent=None):
        comps = mesh(kind, material) + ([player(clips)] if clips else []) + list(extra)
        return s.add(name, parent=parent, position=pos, scale=scale, components=comps)

    static_candy = prop("staticCandy", [-1.4, 0.85, -1.6], "sphere", "candy", [0.12] * 3,
                        pclips["staticCandy"])
    stolen_candy = prop("stolenCandy", [-0.6, 0.85, -1.2], "sphere", "candy", [0.12] * 3,
                        pclips["stolenCandy"])
    flying_candy = prop("flyingCandy", [-0.5, 0.86, -2.0], "capsule", "candy", [0.1, 0.06, 0.1],
                        pclips["flyingCandy"], parent=None)
    horn = prop("partyHorn", [-3.2, 1.5, -1.3], "cylinder", "horn", [0.1, 0.1, 0.5],
                pclips["partyHorn"])
    restart_candy = prop("RestartCandy", [-1, 0.86, -1.5], "sphere", "candy", [0.15] * 3)
    s.find(restart_candy)["active"] = False

    hive = s.add("Hive", position=[-6.5, 3.2, 0.5], scale=[0.5, 0.6, 0.5],
                 components=mesh("sphere", "hive") + [
                     player(pclips["Hive"]), comp("AudioSource"),
                     comp("HiveSound", hit=[snd("noise:0:0.25"), snd("noise:0:0.15")],
                          idle=[snd("chirp:180-220:1.5"), snd("chirp:200-170:1.2")])])
    s.find(guests["guyWithStick"][0])["components"].append(
        comp("GuyWithStick", hive=obj(hive), idle=[snd("sine:160:0.4"), snd("sine:140:0.5")],
             scream=snd("chirp:320-600:0.5"), fall=snd("noise:0:0.4")))
    s.find(guests["runningGuy"][0])["components"].append(
        comp("RunningGuy", door=obj(door), scream=snd("chirp:350-700:0.6")))

    nuts = s.add("NutsBowl", position=[4.5, 0.8, 1.2], scale=[0.5, 0.15, 0.5],
                 components=mesh("cylinder", "metal") + [
                     comp("BoxCollider"), comp("AudioSource"),
                     comp("NutsSounds", nuts_sound=snd("noise:0:0.2"))])
    cup = prop("Cup", [4.0, 0.9, 0.8], "cylinder", "metal", [0.12, 0.1, 0.12], pclips["Cup"],
               [comp("SphereCollider", radius=0.5),
                comp("Rigidbody", useGravity=False, isKinematic=True)])
    cup_candy = prop("CupCandy", [4.0, 1.0, 0.8], "sphere", "candy", [0.08] * 3,
                     pclips["CupCandy"])
    s.find(guests["sittingGirl_Nuts"][0])["components"].append(
        comp("Nuts_Physics", cup=obj(cup), candy=obj(cup_candy)))
    for i, x in enumerate([5.0, 6.0, 7.0]):
        prop(f"Petard{i}", [x, 0.9, 3.0], "cylinder", "petard", [0.08, 0.25, 0.08])

    konfeti = s.add("KonfetiEffect", position=[-5, 3.0, 4.5], active=False, components=[
        comp("ParticleSystem", emissionRate=90, lifetime=3.0, startSpeed=1.5, startSize=0.3,
             gravity=0.2, shapeAngle=70, texture={"asset": "textures/ride/confetti.png"},
             colorOverLife={"start": [1, 1, 1, 1], "end": [1, 1, 1, 0]})])
    s.find(guests["konfetiGuy"][0])["components"].append(
        comp("konfetiController", konfetiObj=obj(konfeti)))

    fan = s.add("Fan", position=[0, 3.8, 0])
    s.add("FanMotor", parent=fan, scale=[0.3, 0.2, 0.3], components=mesh("cylinder", "metal"))
    fan_wings = s.add("FanWings", parent=fan, position=[0, -0.15, 0], euler=[0, 0, 90])
    for i in range(4):
        s.add(f"Blade{i}", parent=fan_wings, euler=[i * 90, 0, 0], position=[0, 0, 0],
              components=[])
        blade = s.objects[-1]
        blade["components"] = []
        s.add(f"BladeMesh{i}", parent=blade["id"], position=[0, 0.6, 0], scale=[0.05, 1.2, 0.25],
              components=mesh("box", "wood"))
    s.find(fan)["components"].append(comp("FanRotate", speed=240, wings=obj(fan_wings)))

    lustra = s.add("Lustra", position=[-3, 3.4, -3], components=[comp("LustraRotate", speed=20)])
    for i in range(6):
        import math
        a = i * math.pi / 3
        s.add(f"LustraArm{i}", parent=lustra, position=[math.cos(a) * 0.5, 0, math.sin(a) * 0.5],
              scale=[0.12] * 3, components=mesh("sphere", "horn"))

    sun = s.add("DirectionLight", euler=[50, 30, 0], components=[
        comp("Light", type=0, intensity=1.0, color=[1, 0.96, 0.9, 1])])
    party = [[1, 0.55, 0.55, 1], [0.6, 1, 0.6, 1], [0.6, 0.65, 1, 1], [1, 0.95, 0.55, 1]]
    ambient = [[0.35, 0.15, 0.18, 1], [0.15, 0.32, 0.18, 1], [0.16, 0.18, 0.38, 1],
               [0.36, 0.30, 0.12, 1]]
    spots = []
    for i, (x, z) in enumerate([(-4, -4), (4, -2), (0, 4), (-4, 6)]):
        spots.append(s.add(f"Spot{i}", position=[x, 3.9, z], euler=[90, 0, 0], components=[
            comp("Light", type=1, intensity=2.0, range=8, spotAngleDegrees=50,
                 color=party[i])]))
    s.add("PartySpots", components=[comp(
        "SpotLightControll", spots=[obj(x) for x in spots], partyColors=party,
        materials=[mat("party_lit"), {"asset": "models/house/party_room.gltf#material1"}],
        period=2)])

    # Hanging decorations built when the scene starts.
    # The strings reach 1.386 above the top ornament, so the spiral hangs that far below
    # the ceiling.
    s.add("SpiralDecoration", position=[3, 4.0 - 1.386, -4], components=[comp(
        "spiral", a=0.15, b=0.0, repearGrad=30, maxGrad=720, downDistanse=16,
        prefab={"asset": f"{CLIPS}/parts/ornament.json"},
        lines=[{"asset": f"{CLIPS}/parts/string.json"}],
        meshs=[{"asset": "mesh:sphere"}, {"asset": "mesh:box"}, {"asset": "mesh:capsule"}])])
    s.add("GarlandDecoration", position=[-9.5, 3.9, -9], euler=[0, 0, 0], components=[comp(
        "NY_decal", MaxDistanse=18, repeatDistanse=1.5, downSize=0.3, forwardScale=1,
        Y_Amplitude=0.5, Z_Amplitude=0.3,
        curveXY=[[0, 0], [0.5, 1], [1, 0]], curveXZ=[[0, 0], [0.25, 1], [0.75, -1], [1, 0]],
        prefab={"asset": f"{CLIPS}/parts/ornament.json"},
        lines=[{"asset": f"{CLIPS}/parts/string.json"}],
        meshs=[{"asset": "mesh:sphere"}, {"asset": "mesh:capsule"}])])
    write(f"{CLIPS}/parts/ornament.json", {"objects": [{
        "id": 1, "name": "Ornament", "transform": {"scale": [0.02, 0.02, 0.02]},
        "components": [comp("MeshFilter", mesh={"asset": "mesh:sphere"}),
                       comp("MeshRenderer", material=mat("ornament_gold"))]}]})
    write(f"{CLIPS}/parts/string.json", {"objects": [{
        "id": 1, "name": "String", "transform": {"scale": [0.015, 1, 0.015]}}, {
        "id": 2, "name": "Thread", "parent": 1, "transform": {"position": [0, 0.5, 0]},
        "components": [comp("MeshFilter", mesh={"asset": "mesh:box"}),
                       comp("MeshRenderer", material=mat("string"))]}]})

    # Key objects: one per stage, then the exit.
    keys = []
    for name, pos, *_ in STAGES:
        keys.append(s.add(name, position=pos, scale=[0.35] * 3, layer=KEY_LAYER,
                          components=mesh("sphere", "key") + [comp("SphereCollider", radius=0.5)]))
    keys.append(s.add(EXIT[0], position=EXIT[1], scale=[0.5] * 3, layer=KEY_LAYER,
                      components=mesh("box", "exit") + [comp("BoxCollider")]))

    # The rig's own components, now that everything they name exists.
    guest_fields = {g: obj(h) for g, (h, _) in guests.items()}
    rig_components = [
        comp("ControllCamera", UICam=obj(ui_cam), startMask=[KEY_LAYER],
             keyObjs=[obj(k) for k in keys], fan=obj(fan), shakeAmplitude=0.3, shakeSpeed=1.7,
             flyingCandy=obj(flying_candy), staticCandy=obj(static_candy),
             stolenCandy=obj(stolen_candy), partyHorn=obj(horn), restartObject=obj(restart_candy),
             progressBar=obj(progress), helper=obj(marker), waspAnimator=obj(wasp),
             cameras=[obj(e) for e in eyes], layerMask=[0, KEY_LAYER], cloud=obj(cloud),
             angryEmotion=obj(angry), candyEmotion=obj(candy_emo),
             partyColors=ambient, DirectionLight=obj(sun), **guest_fields),
        player(stage_clips()),
        comp("FadeScript", fadeObj=obj(fade), timeFadeIn=0.5, timeFadeOut=1.0),
        comp("WhiteSphere", whiteSphere=obj(sphere), speed=12),
        comp("AudioSource"),
        comp("SoundsController",
             crawl=snd("noise:0:0.3"), startFly=snd("chirp:120-240:0.4"),
             stopFly=snd("chirp:240-120:0.4"), fly=snd("sine:220:0.8"),
             collision=snd("noise:0:0.12"), collision2=snd("noise:0:0.2"),
             fanCollide=snd("chirp:900-300:0.2"), bushes=snd("noise:0:0.5"),
             crunch=snd("noise:0:0.15"), turn=snd("chirp:200-260:0.3"),
             turnFast=snd("chirp:200-320:0.2"), slowIn=snd("chirp:400-100:0.6"),
             slowOut=snd("chirp:100-400:0.6"), catchCandy=snd("sine:880:0.2")),
        comp("ParticleController", dist=0.35),
        comp("CatchObjectScript", target=obj(flying_candy)),
        comp("TimeScaleControll"),
        comp("TimeScaler", camera1=obj(eyes[0])),
        comp("AudioMasterControll"),
        comp("SphereCollider", radius=0.25),
        comp("Rigidbody", useGravity=False, isKinematic=True),
    ]
    s.find(rig)["components"] = rig_components
    write("scenes/party.json", {"objects": s.objects})


if __name__ == "__main__":
    build()
    print(f"wrote {len(written)} files", file=sys.stderr)
