#!/usr/bin/env python3
"""Writes the small glTF 2.0 files the import tests read, each built by hand from the format's
own layouts (buffers, views, accessors, nodes) rather than by our exporter. Run it from
anywhere; it rewrites the files beside it. good/ holds models that must become levels, bad/
files that must be refused."""
import base64
import json
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
FLOAT, UBYTE, USHORT, UINT = 5126, 5121, 5123, 5125


class Gltf:
    def __init__(self):
        self.doc = {"asset": {"version": "2.0", "generator": "vermelo tests"}, "buffers": [], "bufferViews": [],
                    "accessors": [], "meshes": [], "nodes": [], "materials": []}
        self.data = bytearray()

    def _align(self):
        while len(self.data) % 4:
            self.data.append(0)

    def view(self, raw, stride=None, target=None):
        self._align()
        v = {"buffer": 0, "byteOffset": len(self.data), "byteLength": len(raw)}
        if stride:
            v["byteStride"] = stride
        if target:
            v["target"] = target
        self.data += raw
        self.doc["bufferViews"].append(v)
        return len(self.doc["bufferViews"]) - 1

    def accessor(self, view, ctype, count, type_, offset=0, minmax=None, normalized=False):
        a = {"bufferView": view, "componentType": ctype, "count": count, "type": type_}
        if offset:
            a["byteOffset"] = offset
        if minmax:
            a["min"], a["max"] = minmax
        if normalized:
            a["normalized"] = True
        self.doc["accessors"].append(a)
        return len(self.doc["accessors"]) - 1

    def positions(self, pts):
        raw = b"".join(struct.pack("<3f", *p) for p in pts)
        lo = [min(p[i] for p in pts) for i in range(3)]
        hi = [max(p[i] for p in pts) for i in range(3)]
        return self.accessor(self.view(raw, target=34962), FLOAT, len(pts), "VEC3", minmax=(lo, hi))

    def normals(self, ns):
        return self.accessor(self.view(b"".join(struct.pack("<3f", *n) for n in ns), target=34962), FLOAT, len(ns), "VEC3")

    def indices(self, idx, ctype=USHORT):
        fmt = {UBYTE: "B", USHORT: "H", UINT: "I"}[ctype]
        return self.accessor(self.view(struct.pack("<%d%s" % (len(idx), fmt), *idx), target=34963), ctype, len(idx), "SCALAR")

    def material(self, name, rgba, **extra):
        m = {"name": name, "pbrMetallicRoughness": {"baseColorFactor": list(rgba), "metallicFactor": 0.0}}
        m.update(extra)
        self.doc["materials"].append(m)
        return len(self.doc["materials"]) - 1

    def mesh(self, name, primitives):
        self.doc["meshes"].append({"name": name, "primitives": primitives})
        return len(self.doc["meshes"]) - 1

    def node(self, **n):
        self.doc["nodes"].append(n)
        return len(self.doc["nodes"]) - 1

    def scene(self, roots):
        self.doc["scenes"] = [{"nodes": roots}]
        self.doc["scene"] = 0

    def finish(self):
        self._align()
        for k in [k for k, v in self.doc.items() if v == []]:
            del self.doc[k]

    def write_external(self, path, binname):
        self.finish()
        self.doc["buffers"] = [{"uri": binname, "byteLength": len(self.data)}]
        with open(os.path.join(os.path.dirname(path), binname), "wb") as f:
            f.write(self.data)
        with open(path, "w") as f:
            json.dump(self.doc, f, indent=1)
            f.write("\n")

    def write_data_uri(self, path):
        self.finish()
        uri = "data:application/octet-stream;base64," + base64.b64encode(bytes(self.data)).decode()
        self.doc["buffers"] = [{"uri": uri, "byteLength": len(self.data)}]
        with open(path, "w") as f:
            json.dump(self.doc, f, indent=1)
            f.write("\n")

    def write_glb(self, path):
        self.finish()
        self.doc["buffers"] = [{"byteLength": len(self.data)}]
        js = json.dumps(self.doc, separators=(",", ":")).encode()
        while len(js) % 4:
            js += b" "
        body = struct.pack("<II", len(js), 0x4E4F534A) + js + struct.pack("<II", len(self.data), 0x004E4942) + bytes(self.data)
        with open(path, "wb") as f:
            f.write(struct.pack("<III", 0x46546C67, 2, 12 + len(body)) + body)


def box(lo, hi):
    """24 vertices (flat faces), 36 indices, outward normals."""
    (x0, y0, z0), (x1, y1, z1) = lo, hi
    faces = [((1, 0, 0), [(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)]),
             ((-1, 0, 0), [(x0, y0, z1), (x0, y1, z1), (x0, y1, z0), (x0, y0, z0)]),
             ((0, 1, 0), [(x0, y1, z0), (x0, y1, z1), (x1, y1, z1), (x1, y1, z0)]),
             ((0, -1, 0), [(x0, y0, z1), (x0, y0, z0), (x1, y0, z0), (x1, y0, z1)]),
             ((0, 0, 1), [(x1, y0, z1), (x1, y1, z1), (x0, y1, z1), (x0, y0, z1)]),
             ((0, 0, -1), [(x0, y0, z0), (x0, y1, z0), (x1, y1, z0), (x1, y0, z0)])]
    pts, ns, idx = [], [], []
    for n, quad in faces:
        b = len(pts)
        pts += quad
        ns += [n] * 4
        idx += [b, b + 1, b + 2, b, b + 2, b + 3]
    return pts, ns, idx


def sphere(c, r, rings=8, segs=12):
    pts, ns, idx = [], [], []
    for i in range(rings + 1):
        th = math.pi * i / rings
        for j in range(segs + 1):
            ph = 2 * math.pi * j / segs
            n = (math.sin(th) * math.cos(ph), math.cos(th), math.sin(th) * math.sin(ph))
            ns.append(n)
            pts.append(tuple(c[k] + r * n[k] for k in range(3)))
    for i in range(rings):
        for j in range(segs):
            a, b = i * (segs + 1) + j, (i + 1) * (segs + 1) + j
            idx += [a, a + 1, b, a + 1, b + 1, b]
    return pts, ns, idx


def good():
    d = os.path.join(HERE, "good")
    os.makedirs(d, exist_ok=True)

    # Three boxes, three materials, external .bin, 16-bit indices, normals given.
    g = Gltf()
    prims = []
    for k, (name, rgba, lo, hi) in enumerate([("Base", (0.2, 0.4, 0.8, 1), (-1, 0, -1), (1, 0.6, 1)),
                                              ("Middle", (0.9, 0.8, 0.2, 1), (-0.7, 0.6, -0.7), (0.7, 1.2, 0.7)),
                                              ("Top", (0.8, 0.1, 0.1, 1), (-0.4, 1.2, -0.4), (0.4, 1.6, 0.4))]):
        p, n, i = box(lo, hi)
        prims.append({"attributes": {"POSITION": g.positions(p), "NORMAL": g.normals(n)}, "indices": g.indices(i),
                      "material": g.material(name, rgba)})
    g.mesh("Tower", prims)
    g.scene([g.node(name="Tower", mesh=0)])
    g.write_external(os.path.join(d, "tower_external_bin.gltf"), "tower_external_bin.bin")

    # Embedded data address, no normals (computed), 8-bit indices, nodes placed by TRS.
    g = Gltf()
    pyr = [(-1, 0, -1), (1, 0, -1), (1, 0, 1), (-1, 0, 1), (0, 1.5, 0)]
    pyr_idx = [0, 4, 1, 1, 4, 2, 2, 4, 3, 3, 4, 0, 0, 1, 2, 0, 2, 3]
    stone = g.material("Stone", (0.75, 0.65, 0.45, 1))
    cap = g.material("Cap", (0.1, 0.5, 0.2, 1))
    pm = g.mesh("Pyramid", [{"attributes": {"POSITION": g.positions(pyr)}, "indices": g.indices(pyr_idx, UBYTE), "material": stone}])
    cm = g.mesh("Cap", [{"attributes": {"POSITION": g.positions(pyr)}, "indices": g.indices(pyr_idx, UBYTE), "material": cap}])
    a = g.node(name="Pyramid", mesh=pm, scale=[1, 1, 1])
    b = g.node(name="Cap", mesh=cm, translation=[0, 1.5, 0], rotation=[0, 0.3826834, 0, 0.9238795], scale=[0.4, 0.5, 0.4])
    g.scene([g.node(name="Root", children=[a, b], translation=[5, -2, 3])])
    g.write_data_uri(os.path.join(d, "pyramid_data_uri.gltf"))

    # Binary container, a hierarchy placed by matrices (one mirrored), 32-bit indices.
    g = Gltf()
    cols = [("Walls", (0.95, 0.85, 0.7, 1)), ("Roof", (0.7, 0.15, 0.1, 1)), ("Chimney", (0.45, 0.45, 0.5, 1)),
            ("Porch", (0.3, 0.6, 0.9, 1))]
    mats = [g.material(n, c) for n, c in cols]
    meshes = []
    for (lo, hi), m in zip([((-1, 0, -0.8), (1, 1, 0.8)), ((-1.1, 1, -0.9), (1.1, 1.4, 0.9)),
                            ((0.4, 1.4, -0.3), (0.8, 2.0, 0.1)), ((-0.6, 0, 0.8), (0.6, 0.5, 1.2))], mats):
        p, n, i = box(lo, hi)
        meshes.append(g.mesh(cols[m][0], [{"attributes": {"POSITION": g.positions(p), "NORMAL": g.normals(n)},
                                           "indices": g.indices(i, UINT), "material": m}]))
    ident = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]
    mirror = [-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]  # the second chimney, mirrored across x
    chimney2 = g.node(name="Chimney2", mesh=meshes[2], matrix=mirror)
    chimney1 = g.node(name="Chimney1", mesh=meshes[2])
    porch = g.node(name="Porch", mesh=meshes[3], matrix=ident)
    roof = g.node(name="Roof", mesh=meshes[1], matrix=[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.02, 0, 1],
                  children=[chimney1, chimney2])
    walls = g.node(name="Walls", mesh=meshes[0], children=[roof, porch])
    g.scene([g.node(name="House", children=[walls], matrix=[2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1])])
    g.write_glb(os.path.join(d, "house_matrices.glb"))

    # A triangle strip (a band, not indexed) and a fan (a disc, indexed), normals missing.
    g = Gltf()
    band = []
    for j in range(17):
        a = 2 * math.pi * j / 16
        band += [(math.cos(a), 0, math.sin(a)), (math.cos(a), 1, math.sin(a))]
    disc = [(0, 1, 0)] + [(math.cos(2 * math.pi * j / 16), 1, -math.sin(2 * math.pi * j / 16)) for j in range(17)]
    g.mesh("Drum", [{"attributes": {"POSITION": g.positions(band)}, "mode": 5, "material": g.material("Side", (0.9, 0.3, 0.5, 1))},
                    {"attributes": {"POSITION": g.positions(disc)}, "indices": g.indices(list(range(18))), "mode": 6,
                     "material": g.material("Skin", (0.95, 0.9, 0.8, 1))},
                    {"attributes": {"POSITION": g.positions([(0, 0, 0), (0, 2, 0)])}, "mode": 1}])  # a line: skipped
    g.scene([g.node(name="Drum", mesh=0)])
    g.write_data_uri(os.path.join(d, "drum_strip_fan.gltf"))

    # Interleaved positions and normals (byte stride 24), a primitive with no material whose
    # vertex colours hint its colour, a texture whose pixels are never read, and extensions.
    g = Gltf()
    parts = []
    for k, c in enumerate([(0, 0, 0), (1.2, 0, 0), (-1.2, 0, 0)]):
        p, n, i = sphere((c[0], 0.5, 0), 0.5)
        raw = b"".join(struct.pack("<6f", *(p[v] + n[v])) for v in range(len(p)))
        view = g.view(raw, stride=24, target=34962)
        pos = g.accessor(view, FLOAT, len(p), "VEC3", 0, ([c[0] - 0.5, 0, -0.5], [c[0] + 0.5, 1, 0.5]))
        nrm = g.accessor(view, FLOAT, len(p), "VEC3", 12)
        parts.append((pos, nrm, g.indices(i), len(p)))
    colours = g.accessor(g.view(bytes([40, 180, 60, 255] * parts[2][3])), UBYTE, parts[2][3], "VEC4", normalized=True)
    g.doc["images"] = [{"uri": "never_read.png"}]
    g.doc["textures"] = [{"source": 0}]
    body = g.material("Body", (1, 1, 1, 1), extensions={"KHR_materials_emissive_strength": {"emissiveStrength": 2}})
    g.doc["materials"][body]["pbrMetallicRoughness"]["baseColorTexture"] = {"index": 0}
    g.doc["extensionsUsed"] = ["KHR_materials_emissive_strength", "EXT_unknown_to_the_game"]
    ear = g.material("Ear", (0.55, 0.25, 0.65, 1))
    g.mesh("Blobs", [{"attributes": {"POSITION": parts[0][0], "NORMAL": parts[0][1]}, "indices": parts[0][2], "material": body},
                     {"attributes": {"POSITION": parts[1][0], "NORMAL": parts[1][1]}, "indices": parts[1][2], "material": ear},
                     {"attributes": {"POSITION": parts[2][0], "NORMAL": parts[2][1], "COLOR_0": colours}, "indices": parts[2][2]}])
    g.scene([g.node(name="Blobs", mesh=0, extensions={"EXT_unknown_to_the_game": {"x": 1}})])
    g.write_data_uri(os.path.join(d, "blobs_interleaved.gltf"))

    # Twenty materials, a real model's clutter (twenty stacked slabs): merged to at most eight groups.
    g = Gltf()
    roots = []
    for k in range(20):
        hue = k / 20.0
        r = 0.5 + 0.5 * math.cos(2 * math.pi * hue)
        gg = 0.5 + 0.5 * math.cos(2 * math.pi * (hue - 1 / 3))
        b = 0.5 + 0.5 * math.cos(2 * math.pi * (hue - 2 / 3))
        w = 1.0 - 0.02 * k
        p, n, i = box((-w, 0, -w), (w, 0.15, w))
        m = g.mesh("Slab%d" % k, [{"attributes": {"POSITION": g.positions(p), "NORMAL": g.normals(n)},
                                   "indices": g.indices(i), "material": g.material("Paint%02d" % k, (r, gg, b, 1))}])
        roots.append(g.node(name="Slab%d" % k, mesh=m, translation=[0, 0.15 * k, 0]))
    g.scene(roots)
    g.write_glb(os.path.join(d, "stack_of_twenty.glb"))

    # One material, plain triangle list without indices: cut into bands to make three groups.
    g = Gltf()
    p, n, i = sphere((0, 1, 0), 1, 10, 16)
    flat = [p[v] for v in i]
    g.mesh("Ball", [{"attributes": {"POSITION": g.positions(flat)}, "material": g.material("Rubber", (0.9, 0.9, 0.9, 1))}])
    g.scene([g.node(name="Ball", mesh=0)])
    g.write_glb(os.path.join(d, "ball_one_material.glb"))


def bad():
    d = os.path.join(HERE, "bad")
    os.makedirs(d, exist_ok=True)
    tri = [(0, 0, 0), (1, 0, 0), (0, 1, 0)]

    g = Gltf()
    g.mesh("Tri", [{"attributes": {"POSITION": g.positions(tri)}, "indices": g.indices([0, 1, 7])}])
    g.scene([g.node(mesh=0)])
    g.write_data_uri(os.path.join(d, "index_out_of_range.gltf"))

    g = Gltf()
    g.mesh("Tri", [{"attributes": {"POSITION": g.positions(tri)}}])
    g.scene([g.node(mesh=0)])
    g.finish()
    g.doc["buffers"] = [{"uri": "nowhere.bin", "byteLength": len(g.data)}]
    with open(os.path.join(d, "missing_buffer.gltf"), "w") as f:
        json.dump(g.doc, f, indent=1)
        f.write("\n")

    g = Gltf()
    g.mesh("Tri", [{"attributes": {"POSITION": g.positions(tri)}}])
    g.node(name="A", mesh=0, children=[1])
    g.node(name="B", children=[0])
    g.scene([0])
    g.write_data_uri(os.path.join(d, "recursive_nodes.gltf"))

    g = Gltf()
    raw = struct.pack("<9f", 0, 0, 0, 1, 0, 0, 0, float("nan"), 0)
    g.doc["accessors"].append({"bufferView": g.view(raw), "componentType": FLOAT, "count": 3, "type": "VEC3"})
    g.mesh("Tri", [{"attributes": {"POSITION": 0}}])
    g.scene([g.node(mesh=0)])
    g.write_data_uri(os.path.join(d, "nan_position.gltf"))

    g = Gltf()
    g.positions(tri)
    g.doc["accessors"][0]["count"] = 4000000000
    g.mesh("Tri", [{"attributes": {"POSITION": 0}}])
    g.scene([g.node(mesh=0)])
    g.write_data_uri(os.path.join(d, "absurd_count.gltf"))

    # 1,000 vertices drawn by 201 nodes: 201,000 vertices, past what a level holds.
    g = Gltf()
    p, n, i = sphere((0, 0, 0), 0.1, 24, 39)
    g.mesh("Bead", [{"attributes": {"POSITION": g.positions(p[:1000])}, "indices": g.indices([v for v in i if v < 1000][:2988])}])
    g.scene([g.node(mesh=0, translation=[0.3 * (k % 15), 0.3 * (k // 15), 0]) for k in range(201)])
    g.write_glb(os.path.join(d, "too_many_vertices.glb"))

    with open(os.path.join(d, "not_a_model.glb"), "wb") as f:
        f.write(b"glTF\x02\x00\x00\x00\xff\xff\x00\x00garbage")


if __name__ == "__main__":
    good()
    bad()
