"""A small glTF 2.0 writer: one self-contained .gltf file (buffers and pictures as data URIs).

Coordinates are glTF's own: right-handed, y up, the model facing +z. Triangles run
counter-clockwise seen from their front."""

import base64
import json
import math
import struct
import zlib

FLOAT, USHORT, UINT, UBYTE = 5126, 5123, 5125, 5121
ARRAY, ELEMENTS = 34962, 34963


def png(width, height, pixels):
    """pixels: a bytes-like of width*height*4 RGBA values, top row first."""
    raw = b"".join(b"\0" + bytes(pixels[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


class Gltf:
    def __init__(self, generator="waspparty assetgen"):
        self.doc = {"asset": {"version": "2.0", "generator": generator}, "scene": 0,
                    "scenes": [{"nodes": []}], "nodes": [], "meshes": [], "accessors": [],
                    "bufferViews": [], "buffers": []}
        self.blob = bytearray()
        self._materials = {}

    def _list(self, key):
        return self.doc.setdefault(key, [])

    def _view(self, data, target=None):
        while len(self.blob) % 4:
            self.blob.append(0)
        view = {"buffer": 0, "byteOffset": len(self.blob), "byteLength": len(data)}
        if target:
            view["target"] = target
        self.blob += data
        self.doc["bufferViews"].append(view)
        return len(self.doc["bufferViews"]) - 1

    def accessor(self, values, kind, ctype=FLOAT, target=None, minmax=False, normalized=False):
        """values: a list of tuples (or numbers for SCALAR)."""
        width = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}[kind]
        flat = [v for t in values for v in (t if width > 1 else (t,))]
        fmt = {FLOAT: "f", USHORT: "H", UINT: "I", UBYTE: "B"}[ctype]
        data = struct.pack("<%d%s" % (len(flat), fmt), *flat)
        acc = {"bufferView": self._view(data, target), "componentType": ctype,
               "count": len(values), "type": kind}
        if normalized:
            acc["normalized"] = True
        if minmax:
            cols = [[t[i] if width > 1 else t for t in values] for i in range(width)]
            acc["min"] = [min(c) for c in cols]
            acc["max"] = [max(c) for c in cols]
        self.doc["accessors"].append(acc)
        return len(self.doc["accessors"]) - 1

    def texture(self, width, height, pixels, nearest=False, clamp=False):
        data = png(width, height, pixels)
        img = {"bufferView": self._view(data), "mimeType": "image/png"}
        self._list("images").append(img)
        sampler = {"magFilter": 9728 if nearest else 9729, "minFilter": 9987}
        if clamp:
            sampler["wrapS"] = sampler["wrapT"] = 33071
        self._list("samplers").append(sampler)
        self._list("textures").append({"source": len(self.doc["images"]) - 1,
                                       "sampler": len(self.doc["samplers"]) - 1})
        return len(self.doc["textures"]) - 1

    def material(self, name, color=(1, 1, 1, 1), texture=None, unlit=False, blend=False,
                 normal=None, normal_scale=1.0):
        key = (name, tuple(color), texture, unlit, blend, normal, normal_scale)
        if key in self._materials:
            return self._materials[key]
        pbr = {"baseColorFactor": list(color), "metallicFactor": 0.0, "roughnessFactor": 0.8}
        if texture is not None:
            pbr["baseColorTexture"] = {"index": texture}
        m = {"name": name, "pbrMetallicRoughness": pbr}
        if normal is not None:
            m["normalTexture"] = {"index": normal, "scale": float(normal_scale)}
        if unlit:
            m["extensions"] = {"KHR_materials_unlit": {}}
            used = self.doc.setdefault("extensionsUsed", [])
            if "KHR_materials_unlit" not in used:
                used.append("KHR_materials_unlit")
        if blend:
            m["alphaMode"] = "BLEND"
        self._list("materials").append(m)
        self._materials[key] = len(self.doc["materials"]) - 1
        return self._materials[key]

    def mesh(self, name, parts):
        """parts: [(MeshData, material index)]."""
        prims = []
        for md, mat in parts:
            if not md.indices:
                continue
            attrs = {"POSITION": self.accessor(md.pos, "VEC3", target=ARRAY, minmax=True),
                     "NORMAL": self.accessor(md.nrm, "VEC3", target=ARRAY),
                     "TEXCOORD_0": self.accessor(md.uv, "VEC2", target=ARRAY)}
            if md.col:
                attrs["COLOR_0"] = self.accessor(md.col, "VEC4", target=ARRAY)
            if md.joints:
                attrs["JOINTS_0"] = self.accessor(md.joints, "VEC4", USHORT, target=ARRAY)
                attrs["WEIGHTS_0"] = self.accessor(md.weights, "VEC4", target=ARRAY)
            ctype = USHORT if len(md.pos) < 65536 else UINT
            prim = {"attributes": attrs,
                    "indices": self.accessor(md.indices, "SCALAR", ctype, target=ELEMENTS),
                    "material": mat}
            prims.append(prim)
        self.doc["meshes"].append({"name": name, "primitives": prims})
        return len(self.doc["meshes"]) - 1

    def node(self, name, parent=None, t=None, r=None, s=None, mesh=None, skin=None, extras=None):
        n = {"name": name}
        if extras:
            n["extras"] = extras
        if t is not None and any(abs(v) > 1e-9 for v in t):
            n["translation"] = [float(v) for v in t]
        if r is not None and tuple(r) != (0, 0, 0, 1):
            n["rotation"] = [float(v) for v in r]
        if s is not None and tuple(s) != (1, 1, 1):
            n["scale"] = [float(v) for v in s]
        if mesh is not None:
            n["mesh"] = mesh
        if skin is not None:
            n["skin"] = skin
        self.doc["nodes"].append(n)
        i = len(self.doc["nodes"]) - 1
        if parent is None:
            self.doc["scenes"][0]["nodes"].append(i)
        else:
            self.doc["nodes"][parent].setdefault("children", []).append(i)
        return i

    def skin(self, joints, inverse_binds):
        acc = self.accessor(inverse_binds, "MAT4")
        self._list("skins").append({"joints": joints, "inverseBindMatrices": acc})
        return len(self.doc["skins"]) - 1

    def animation(self, name, channels):
        """channels: [(node, "rotation"|"translation"|"scale", times, values)]."""
        samplers, chans = [], []
        for node, path, times, values in channels:
            kind = "VEC4" if path == "rotation" else "VEC3"
            samplers.append({"input": self.accessor([float(t) for t in times], "SCALAR",
                                                    minmax=True),
                             "output": self.accessor(values, kind), "interpolation": "LINEAR"})
            chans.append({"sampler": len(samplers) - 1, "target": {"node": node, "path": path}})
        self._list("animations").append({"name": name, "samplers": samplers, "channels": chans})

    def save(self, path):
        for key in [k for k, v in self.doc.items() if isinstance(v, list) and not v]:
            del self.doc[key]  # the format refuses empty lists
        self.doc["buffers"] = [{"byteLength": len(self.blob), "uri":
                                "data:application/octet-stream;base64," +
                                base64.b64encode(bytes(self.blob)).decode()}]
        with open(path, "w") as f:
            json.dump(self.doc, f, separators=(",", ":"))
            f.write("\n")


# ---- geometry -------------------------------------------------------------------------------

class MeshData:
    def __init__(self):
        self.pos, self.nrm, self.uv, self.indices = [], [], [], []
        self.joints, self.weights = [], []
        self.col = []

    def add(self, other):
        base = len(self.pos)
        self.pos += other.pos
        self.nrm += other.nrm
        self.uv += other.uv
        self.joints += other.joints
        self.weights += other.weights
        if self.col or other.col:
            self.col = (self.col or [(1.0, 1.0, 1.0, 1.0)] * base) + (
                other.col or [(1.0, 1.0, 1.0, 1.0)] * len(other.pos))
        self.indices += [i + base for i in other.indices]
        return self

    def transformed(self, m):
        """A copy moved by the 4x4 matrix m (rows)."""
        out = MeshData()
        out.pos = [mul_point(m, p) for p in self.pos]
        out.nrm = [normalize(mul_dir(m, n)) for n in self.nrm]
        out.uv = list(self.uv)
        out.indices = list(self.indices)
        out.joints = list(self.joints)
        out.weights = list(self.weights)
        out.col = list(self.col)
        return out

    def paint(self, rgb):
        """Every vertex in one colour (vertex colours multiply the material's)."""
        c = tuple(float(v) for v in rgb)
        self.col = [c + (1.0,) if len(c) == 3 else c] * len(self.pos)
        return self

    def bind(self, joint):
        self.joints = [(joint, 0, 0, 0)] * len(self.pos)
        self.weights = [(1.0, 0.0, 0.0, 0.0)] * len(self.pos)
        return self


def normalize(v):
    l = math.sqrt(sum(x * x for x in v)) or 1.0
    return tuple(x / l for x in v)


def mul_point(m, p):
    return tuple(m[r][0] * p[0] + m[r][1] * p[1] + m[r][2] * p[2] + m[r][3] for r in range(3))


def mul_dir(m, p):
    return tuple(m[r][0] * p[0] + m[r][1] * p[1] + m[r][2] * p[2] for r in range(3))


def trs(t=(0, 0, 0), s=(1, 1, 1), ry=0.0, rx=0.0, rz=0.0):
    """Rows of T * Rz * Ry * Rx * S (degrees)."""
    def rot(axis, deg):
        c, s_ = math.cos(math.radians(deg)), math.sin(math.radians(deg))
        if axis == "x":
            return [[1, 0, 0], [0, c, -s_], [0, s_, c]]
        if axis == "y":
            return [[c, 0, s_], [0, 1, 0], [-s_, 0, c]]
        return [[c, -s_, 0], [s_, c, 0], [0, 0, 1]]

    def mm(a, b):
        return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]

    r = mm(mm(rot("z", rz), rot("y", ry)), rot("x", rx))
    return [[r[i][0] * s[0], r[i][1] * s[1], r[i][2] * s[2], t[i]] for i in range(3)] + [[0, 0, 0, 1]]


def box(size=(1, 1, 1), center=(0, 0, 0), uv_scale=1.0):
    sx, sy, sz = (v / 2 for v in size)
    cx, cy, cz = center
    md = MeshData()
    faces = [((1, 0, 0), (0, 0, -1), (0, 1, 0)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
             ((0, 1, 0), (1, 0, 0), (0, 0, -1)), ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
             ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (-1, 0, 0), (0, 1, 0))]
    half = (sx, sy, sz)
    for n, u, v in faces:
        base = len(md.pos)
        du = sum(abs(u[i]) * half[i] for i in range(3)) * 2
        dv = sum(abs(v[i]) * half[i] for i in range(3)) * 2
        for a, b in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            p = tuple(n[i] * half[i] + a * u[i] * half[i] + b * v[i] * half[i] for i in range(3))
            md.pos.append((p[0] + cx, p[1] + cy, p[2] + cz))
            md.nrm.append(n)
            md.uv.append(((a + 1) / 2 * du * uv_scale, (1 - (b + 1) / 2) * dv * uv_scale))
        md.indices += [base, base + 1, base + 2, base, base + 2, base + 3]
    return md


def lathe(profile, segments=16, center=(0, 0, 0), uv_v=1.0):
    """A surface of revolution around y from [(radius, y)] bottom to top."""
    md = MeshData()
    cx, cy, cz = center
    rings = len(profile)
    for i, (r, y) in enumerate(profile):
        # Normal from the neighbouring profile points.
        a = profile[max(i - 1, 0)]
        b = profile[min(i + 1, rings - 1)]
        dr, dy = b[0] - a[0], b[1] - a[1]
        nr, ny = dy, -dr
        l = math.hypot(nr, ny) or 1.0
        nr, ny = nr / l, ny / l
        for s in range(segments + 1):
            ang = 2 * math.pi * s / segments
            c, sn = math.cos(ang), math.sin(ang)
            md.pos.append((cx + r * sn, cy + y, cz + r * c))
            md.nrm.append((nr * sn, ny, nr * c))
            md.uv.append((s / segments, (1 - i / max(rings - 1, 1)) * uv_v))
    for i in range(rings - 1):
        for s in range(segments):
            a = i * (segments + 1) + s
            b = a + segments + 1
            md.indices += [a, a + 1, b + 1, a, b + 1, b]
    return md


def sphere(radius=0.5, center=(0, 0, 0), rings=8, segments=12, scale=(1, 1, 1)):
    prof = []
    for i in range(rings + 1):
        t = math.pi * i / rings
        prof.append((math.sin(t) * radius, -math.cos(t) * radius))
    md = lathe(prof, segments)
    return md.transformed(trs(center, scale))


def cylinder(radius=0.5, height=1.0, center=(0, 0, 0), segments=16, caps=True):
    md = lathe([(radius, -height / 2), (radius, height / 2)], segments, center)
    # lathe normals for a straight wall are horizontal already
    if caps:
        for y, ny in ((-height / 2, -1), (height / 2, 1)):
            base = len(md.pos)
            md.pos.append((center[0], center[1] + y, center[2]))
            md.nrm.append((0, ny, 0))
            md.uv.append((0.5, 0.5))
            for s in range(segments + 1):
                ang = 2 * math.pi * s / segments
                md.pos.append((center[0] + radius * math.sin(ang), center[1] + y,
                               center[2] + radius * math.cos(ang)))
                md.nrm.append((0, ny, 0))
                md.uv.append((0.5 + 0.5 * math.sin(ang), 0.5 + 0.5 * math.cos(ang)))
            for s in range(segments):
                if ny > 0:
                    md.indices += [base, base + 1 + s, base + 2 + s]
                else:
                    md.indices += [base, base + 2 + s, base + 1 + s]
    return md


def quad(w=1.0, h=1.0, center=(0, 0, 0), uv=(0, 0, 1, 1)):
    """Facing +z."""
    md = MeshData()
    cx, cy, cz = center
    u0, v0, u1, v1 = uv
    md.pos = [(cx - w / 2, cy - h / 2, cz), (cx + w / 2, cy - h / 2, cz),
              (cx + w / 2, cy + h / 2, cz), (cx - w / 2, cy + h / 2, cz)]
    md.nrm = [(0, 0, 1)] * 4
    md.uv = [(u0, v1), (u1, v1), (u1, v0), (u0, v0)]
    md.indices = [0, 1, 2, 0, 2, 3]
    return md


def quat_axis(axis, deg):
    h = math.radians(deg) / 2
    s = math.sin(h)
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(h))


def quat_euler(x=0.0, y=0.0, z=0.0):
    """Rotation by z, then y, then x... composed as q = qy * qx * qz (yaw, pitch, roll)."""
    return qmul(qmul(quat_axis((0, 1, 0), y), quat_axis((1, 0, 0), x)), quat_axis((0, 0, 1), z))


def qmul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)


def translation_inverse(t):
    """Column-major inverse of a pure translation, as glTF stores matrices."""
    return (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -t[0], -t[1], -t[2], 1)
