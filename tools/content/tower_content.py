#!/usr/bin/env python3
"""Writes the designed part of content/tower.json: the ring shapes (their segment meshes, trigger
hulls and templates), the palettes and the tower-settings records, from the tables below. The
rest of the file (materials, the column, the finish, the wiring) is kept as it is.

    tools/content/tower_content.py [--check]     (--check: only say whether the file is current)

docs/difficulty.md says how these tables were tuned with the difficulty report.
"""

import colorsys
import json
import math
import os
import sys

from wcag import contrast, luminance

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOWER = os.path.join(ROOT, "content", "tower.json")

# ---------------------------------------------------------------- shapes
# name, segments, inner and outer radius, gap between segments (degrees), bevel, arc steps
# (1: straight edges, a polygon), in the order of the file.
SHAPES = [
    ("Ring8", 8, 0.45, 1.25, 3.0, 0.03, 6),
    ("Ring6", 6, 0.45, 1.25, 4.0, 0.035, 8),
    ("Ring5", 5, 0.45, 1.27, 5.0, 0.035, 9),
    ("Ring4", 4, 0.45, 1.30, 6.0, 0.04, 12),
    ("Ring7", 7, 0.45, 1.24, 2.5, 0.03, 6),
    ("Hex6", 6, 0.45, 1.30, 3.0, 0.03, 1),
    ("Cog7", 7, 0.45, 1.22, 8.0, 0.02, 3),
    ("Oct8", 8, 0.45, 1.27, 2.5, 0.03, 1),
    ("Petal5", 5, 0.50, 1.30, 12.0, 0.07, 9),
    ("Hept7", 7, 0.45, 1.30, 3.0, 0.03, 1),
    ("Pent5", 5, 0.45, 1.32, 3.0, 0.03, 1),
    ("Cog6", 6, 0.45, 1.24, 10.0, 0.02, 4),
]
# The catalogue's order: level L gets entry L mod 12. Rings of many segments are the hardest
# to read (narrow openings; ten segments proved too hard for the curve), so hard and easy
# shapes alternate such that any five levels in a row hold about the same mix.
CATALOGUE = ["Cog7", "Petal5", "Cog6", "Ring8", "Ring5", "Oct8", "Ring4", "Hept7", "Hex6",
             "Pent5", "Ring7", "Ring6"]
HEIGHT = 0.16        # segment thickness; the trigger spans depth 0.03 to HEIGHT
TRIGGER_TOP = 0.03   # the trigger stops this far below the visible top

# ---------------------------------------------------------------- palettes
# Hues in degrees: the background's two ends, the ring ramp's two ends, the ball, the walls.
# Each palette is made from its hues with fixed lightness bands (light background, bright mid
# rings, near-black walls with a tint, a saturated ball) and then checked.
PALETTE_HUES = [
    (210, 195, 190, 205, 330, 225),
    (330, 250, 50, 30, 220, 260),
    (90, 130, 175, 170, 20, 200),
    (180, 330, 280, 275, 50, 265),
    (320, 220, 350, 30, 160, 240),
    (185, 255, 60, 20, 170, 250),
    (340, 180, 15, 350, 200, 235),
    (80, 150, 145, 155, 355, 240),
    (45, 15, 355, 30, 200, 300),
    (220, 215, 195, 210, 30, 215),
    (270, 300, 160, 180, 330, 280),
    (30, 50, 200, 220, 15, 210),
    (150, 190, 320, 300, 60, 320),
    (0, 30, 120, 140, 280, 150),
    (240, 200, 40, 55, 260, 230),
    (100, 60, 260, 280, 100, 270),
    (200, 260, 10, 40, 190, 0),
    (300, 260, 100, 140, 320, 120),
    (20, 340, 170, 200, 40, 190),
    (160, 120, 330, 0, 170, 340),
    (260, 220, 120, 90, 300, 250),
    (50, 90, 230, 260, 50, 240),
    (350, 10, 200, 180, 350, 210),
    (190, 150, 25, 45, 280, 20),
    (120, 170, 280, 310, 110, 290),
    (280, 320, 50, 80, 190, 270),
    (10, 40, 300, 330, 160, 300),
    (230, 280, 160, 130, 0, 170),
    (70, 30, 190, 240, 20, 200),
    (310, 350, 140, 160, 300, 150),
    (170, 210, 0, 20, 210, 355),
]


def _hex(rgb):
    return "#" + "".join("%02X" % round(max(0, min(1, v)) * 255) for v in rgb)


def _hls(h, l, s):
    return colorsys.hls_to_rgb((h % 360) / 360, l, s)


def _dist(a, b):
    return math.dist(a, b)


def palette(hues):
    bg1, bg2, r1, r2, ball, wall = hues
    # Rings: bright and saturated enough to stand 3:1 (or more) above the walls; the lightness
    # is raised until they do.
    def ring(h):
        for l in (0.55, 0.6, 0.65, 0.7):
            c = _hls(h, l, 0.75)
            if contrast(c, _hls(wall, 0.09, 0.45)) >= 4.5:
                return c
        return c
    p = {
        "colBG1": _hls(bg1, 0.86, 0.6),
        "colBG2": _hls(bg2, 0.8, 0.55),
        "colWall": _hls(wall, 0.09, 0.45),
        "colBall": next((c for c in (_hls(ball, l, 0.95) for l in (0.5, 0.56, 0.62))
                         if contrast(c, _hls(wall, 0.09, 0.45)) >= 3.5),
                        _hls(ball, 0.62, 0.95)),
        "colObj1": ring(r1),
        "colObj2": ring(r2),
        "colObj3": _hls(r1, 0.85, 0.6),
    }
    return p


def check_palette(p):
    """Why the palette does not read clearly, or '' (the rules of tests/tower/TowerContentTest)."""
    ramp = [tuple(a + (b - a) * i / 10 for a, b in zip(p["colObj1"], p["colObj2"]))
            for i in range(11)]
    if luminance(p["colWall"]) >= 0.06:
        return "walls not dark"
    if min(contrast(c, p["colWall"]) for c in ramp) < 3:
        return "rings within 3:1 of the walls"
    if min(_dist(c, p["colBall"]) for c in ramp) < 0.5:
        return "ball too close to the rings"
    if min(_dist(c, p["colBall"]) for c in (p["colObj1"], p["colObj2"])) < 0.6:
        return "ball too close to the ring ends"
    if contrast(p["colBall"], p["colWall"]) < 3:
        return "ball within 3:1 of the walls"
    if min(min(_dist(c, p["colBG1"]), _dist(c, p["colBG2"])) for c in ramp) < 0.3:
        return "rings too close to the background"
    return ""


# ---------------------------------------------------------------- tower-settings records
# length, startEmpty, fillMain, sectorFill, sectorLenMin, sectorLenMax, sectorLenRandom.
# Record k serves levels 2k and 2k + 1 (level 1 alone gets record 0); from level 2 x 15 = 30
# the loop records take turns, 100 rings long, two more a level up to 200.
RECORDS = [
    (44, 6, 8, 12, 6, 10, 3),
    (38, 3, 17, 18, 6, 10, 3),
    (42, 3, 17, 20, 6, 10, 3),
    (46, 3, 16, 22, 5, 9, 3),
    (50, 3, 15, 24, 5, 9, 4),
    (54, 3, 14, 26, 4, 8, 5),
    (58, 3, 14, 29, 4, 8, 6),
    (62, 3, 13, 32, 4, 7, 7),
    (66, 3, 11, 35, 3, 7, 8),
    (70, 3, 9, 38, 3, 7, 9),
    (75, 3, 6, 46, 3, 6, 10),
    (80, 3, 5, 49, 3, 6, 11),
    (85, 3, 4, 52, 3, 6, 12),
    (90, 3, 3, 55, 3, 6, 13),
    (95, 3, 2, 58, 3, 6, 14),
]
LOOP = [
    (100, 3, 0, 62, 2, 5, 19),
    (100, 3, 0, 68, 2, 4, 17),
    (100, 3, 1, 58, 3, 6, 21),
    (100, 3, 0, 64, 2, 5, 19),
    (100, 3, 0, 60, 3, 5, 19),
]
FIELDS = ("length", "startEmpty", "fillMain", "sectorFill", "sectorLenMin", "sectorLenMax",
          "sectorLenRandom")


def origin_radius(parts, inner, outer, gap, steps):
    """Where a segment's object stands, from the axis: the middle of its radii for a round
    segment; for a straight-edged one (a trapezoid between its inner and outer chords) its
    centre of area, so that it still flies off to the side it is on."""
    if steps > 1:
        return round((inner + outer) / 2, 4)
    half = math.radians(360 / parts / 2 - gap / 2)
    a, b = inner * math.cos(half), outer * math.cos(half)
    l1, l2 = inner * math.sin(half), outer * math.sin(half)
    return round(a + (b - a) * (l1 + 2 * l2) / (3 * (l1 + l2)), 4)


def segment_mesh(name, parts, inner, outer, gap, bevel, steps):
    origin = origin_radius(parts, inner, outer, gap, steps)
    return {"type": "Mesh", "name": name, "generator": "ring_segment", "params": {
        "innerRadius": inner, "outerRadius": outer, "height": HEIGHT,
        "sweepDeg": round(360 / parts, 4), "gapDeg": gap, "bevel": bevel, "arcSteps": steps,
        "zDown": True, "originRadius": origin}}


def hull(parts, inner, outer, gap, steps):
    """The segment's trigger: the convex hull of its outer arc and its inner chord, from
    TRIGGER_TOP to HEIGHT below the top (segment frame: +z down, +y out from the axis)."""
    origin = origin_radius(parts, inner, outer, gap, steps)
    half = math.radians(360 / parts / 2 - gap / 2)
    m = min(steps, 4)
    outer_pts = [(outer * math.sin(-half + 2 * half * i / m), outer * math.cos(-half + 2 * half
                                                                              * i / m))
                 for i in range(m + 1)]
    inner_pts = [(inner * math.sin(-half), inner * math.cos(-half)),
                 (inner * math.sin(half), inner * math.cos(half))]
    pts = []
    for z in (TRIGGER_TOP, HEIGHT):
        for x, y in outer_pts + inner_pts:
            pts.append([round(x, 4), round(y - origin, 4), z])
    return pts


def ring_template(name, mesh, parts, inner, outer, gap, steps):
    origin = origin_radius(parts, inner, outer, gap, steps)
    return {
        "name": name, "layer": 8,
        "components": [{"type": "Enemy", "m_numParts": parts}, {"type": "ParticleController"}],
        "children": [{
            "name": "Segment", "layer": 8,
            "components": [
                {"type": "EnemyCollision"},
                {"type": "MeshRenderer", "materials": ["Ring"]},
                {"type": "ConvexCollider", "isTrigger": True,
                 "points": hull(parts, inner, outer, gap, steps)},
                {"type": "RigidBody", "mass": 0.5, "useGravity": True, "constraints": 126},
                {"type": "MeshFilter", "mesh": mesh},
            ],
            "rotation": [90, 0, 0], "position": [0, 0, origin]}],
    }


def build(doc):
    keep_assets = [a for a in doc["assets"]
                   if not (a["type"] == "Mesh" and a.get("generator") == "ring_segment"
                           and a["params"].get("zDown"))]
    keep_templates = [t for t in doc["templates"]
                      if not any(c["type"] == "Enemy" for c in t.get("components", []))]
    meshes, templates = [], []
    for name, parts, inner, outer, gap, bevel, steps in SHAPES:
        mesh = ("Seg" + name[4:]) if name.startswith("Ring") else name + "Seg"
        meshes.append(segment_mesh(mesh, parts, inner, outer, gap, bevel, steps))
        templates.append(ring_template(name, mesh, parts, inner, outer, gap, steps))
    doc["assets"] = meshes + keep_assets
    doc["templates"] = templates + keep_templates
    tower = next(o for o in doc["objects"] if o["name"] == "Tower")
    builder = next(c for c in tower["components"] if c["type"] == "LevelController")
    builder["m_settings"] = [dict(zip(FIELDS, r)) for r in RECORDS]
    builder["m_seetingsLoop"] = [dict(zip(FIELDS, r)) for r in LOOP]
    cat = next(o for o in doc["objects"] if o["name"] == "Catalogue")
    shapes = next(c for c in cat["components"] if c["type"] == "EnemyModleController")
    assert sorted(CATALOGUE) == sorted(x[0] for x in SHAPES)
    shapes["m_list"] = ["#" + name for name in CATALOGUE]
    skins = next(c for c in cat["components"] if c["type"] == "EnemySkinController")
    pals = []
    for i, hues in enumerate(PALETTE_HUES):
        p = palette(hues)
        why = check_palette(p)
        if why:
            raise SystemExit("palette %d %s: %s" % (i, hues, why))
        pals.append({k: _hex(v) for k, v in p.items()})
    skins["m_list"] = pals
    return doc


def dump(value, indent=0):
    """JSON with small values kept on one line, as the content files are written."""
    flat = json.dumps(value)
    if len(flat) + indent <= 96 or not isinstance(value, (dict, list)):
        return flat
    pad, inner = " " * indent, " " * (indent + 2)
    if isinstance(value, list):
        return "[\n" + ",\n".join(inner + dump(v, indent + 2) for v in value) + "\n" + pad + "]"
    return "{\n" + ",\n".join(inner + json.dumps(k) + ": " + dump(v, indent + 2)
                              for k, v in value.items()) + "\n" + pad + "}"


def main(argv):
    with open(TOWER, encoding="utf-8") as f:
        text = f.read()
    new = dump(build(json.loads(text))) + "\n"
    if "--check" in argv:
        print("content/tower.json is %s" % ("current" if new == text else "out of date"))
        return 0 if new == text else 1
    with open(TOWER, "w", encoding="utf-8") as f:
        f.write(new)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
