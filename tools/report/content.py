"""The shipped content as the report needs it: palettes, shapes, the tower records, the drive and
the bounce, read from the content folder's JSON files, with the colour measures of the targets."""

import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content"))
from wcag import contrast, luminance  # noqa: E402,F401  (the report's tests use both)

# The bounce the ball follows: height 1.1 * |sin(6 t)|, so it falls at most 6.6 units a second.
BOUNCE_HEIGHT, BOUNCE_RATE = 1.1, 6.0


def _hex(c):
    c = c.lstrip("#")
    return tuple(int(c[i:i + 2], 16) / 255 for i in (0, 2, 4))


def distance(a, b):
    return sum((x - y) ** 2 for x, y in zip(a, b)) ** 0.5


def lerp(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def _objects(doc, name):
    return next(o for o in doc["objects"] if o["name"] == name)


def _component(obj, kind):
    return next(c for c in obj["components"] if c["type"] == kind)


def load(folder):
    with open(os.path.join(folder, "tower.json"), encoding="utf-8") as f:
        tower = json.load(f)
    with open(os.path.join(folder, "ball.json"), encoding="utf-8") as f:
        ball = json.load(f)
    catalogue = _objects(tower, "Catalogue")
    builder = _component(_objects(tower, "Tower"), "LevelController")
    templates = {t["name"]: t for t in tower["templates"]}
    meshes = {a["name"]: a for a in tower["assets"] if a["type"] == "Mesh"}
    shapes = []
    for ref in _component(catalogue, "EnemyModleController")["m_list"]:
        t = templates[ref.lstrip("#")]
        seg = t["children"][0]
        mesh = next(c["mesh"] for c in seg["components"] if c["type"] == "MeshFilter")
        shapes.append({"name": t["name"], "parts": _component(t, "Enemy")["m_numParts"],
                       "mesh": meshes[mesh]["params"]})
    palettes = []
    for p in _component(catalogue, "EnemySkinController")["m_list"]:
        palettes.append({k: _hex(v) for k, v in p.items()})
    mover = _component(_objects(ball, "Ball"), "PlayerMover")
    return {"shapes": shapes, "palettes": palettes, "settings": builder["m_settings"],
            "loop": builder["m_seetingsLoop"], "velocity": mover["m_velocity"]}


def palette_of(shipped, level):
    return shipped["palettes"][level % len(shipped["palettes"])]


def shape_of(shipped, level):
    return shipped["shapes"][level % len(shipped["shapes"])]


def first_loop_level(shipped):
    return 2 * len(shipped["settings"])


def palette_measures(p):
    """The worst contrast of the ring colours (top to bottom of the ramp) against the dark
    segments, and the smallest distance (RGB, 0 to 1.73) and contrast between the ball and
    the ring colours."""
    ramp = [lerp(p["colObj1"], p["colObj2"], i / 10) for i in range(11)]
    return {
        "wall": min(contrast(c, p["colWall"]) for c in ramp),
        "ball_distance": min(distance(c, p["colBall"]) for c in ramp),
        "ball_wall": contrast(p["colBall"], p["colWall"]),
    }


def max_fall_speed():
    return BOUNCE_HEIGHT * BOUNCE_RATE
