"""The report's plots, drawn with matplotlib into PNG files."""

import math
import os

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.patches import Polygon, Rectangle, Wedge  # noqa: E402

import content  # noqa: E402

COLOURS = {"bot": "#1f77b4", "human": "#d62728", "hold": "#7f7f7f"}
LABELS = {"bot": "bot (full skill)", "human": "human-like", "hold": "hold-through"}


def _series(rows, player, key, levels):
    xs, ys = [], []
    for level in range(levels[0], levels[1] + 1):
        r = rows.get((player, level))
        if r is not None and r[key] is not None:
            xs.append(level)
            ys.append(r[key])
    return xs, ys


def windows(rows, player, key, levels, size=5):
    """Means over consecutive windows of `size` levels: (first level, last level, mean)."""
    out = []
    for start in range(levels[0], levels[1] + 1, size):
        vals = [rows[(player, lv)][key] for lv in range(start, min(start + size, levels[1] + 1))
                if (player, lv) in rows and rows[(player, lv)][key] is not None]
        if vals:
            out.append((start, min(start + size - 1, levels[1]), sum(vals) / len(vals)))
    return out


def _finish(fig, ax, path, title, ylabel):
    ax.set_title(title)
    ax.set_xlabel("level")
    ax.set_ylabel(ylabel)
    ax.grid(True, alpha=0.3)
    ax.legend(loc="best", fontsize="small")
    fig.tight_layout()
    fig.savefig(path, dpi=110)
    plt.close(fig)


def win_rate(out, rows, players, levels):
    fig, ax = plt.subplots(figsize=(10, 4.5))
    for p in players:
        xs, ys = _series(rows, p, "first_win", levels)
        ax.plot(xs, [100 * y for y in ys], ".", color=COLOURS[p], alpha=0.45)
        w = windows(rows, p, "first_win", levels)
        ax.step([a for a, _, _ in w] + [w[-1][1] + 1] if w else [],
                [100 * m for _, _, m in w] + [100 * w[-1][2]] if w else [],
                where="post", color=COLOURS[p], label=LABELS[p] + " (5-level means)")
    ax.set_ylim(-3, 103)
    path = os.path.join(out, "win-rate.png")
    _finish(fig, ax, path, "Won on the first attempt (dots: each level)", "% of seeds")
    return path


def attempts(out, rows, players, levels):
    fig, (a1, a2) = plt.subplots(2, 1, figsize=(10, 6.5), sharex=True)
    for p in players:
        xs, ys = _series(rows, p, "attempts", levels)
        a1.plot(xs, ys, "-", color=COLOURS[p], label=LABELS[p])
        xs, ys = _series(rows, p, "crashes", levels)
        a2.plot(xs, ys, "-", color=COLOURS[p], label=LABELS[p])
    a1.set_title("Attempts (balls) to the win, mean over seeds (a player gives up at the cap)")
    a1.set_ylabel("attempts")
    a1.grid(True, alpha=0.3)
    a1.legend(fontsize="small")
    a2.set_yscale("symlog", linthresh=0.1)
    path = os.path.join(out, "attempts.png")
    _finish(fig, a2, path, "Crashes per level, mean over seeds", "crashes")
    return path


def times(out, rows, players, levels):
    fig, ax = plt.subplots(figsize=(10, 4.5))
    for p in players:
        if p == "hold":
            continue
        xs, ys = _series(rows, p, "clean_seconds", levels)
        ax.plot(xs, ys, "-", color=COLOURS[p], label=LABELS[p] + ": a first attempt that won")
        xs, ys = _series(rows, p, "seconds_to_win", levels)
        ax.plot(xs, ys, ":", color=COLOURS[p], label=LABELS[p] + ": from the start to the win")
    path = os.path.join(out, "time.png")
    _finish(fig, ax, path, "Time to win (game seconds, median over seeds)", "seconds")
    return path


def tower(out, rows, players, levels):
    fig, (a1, a2, a3) = plt.subplots(3, 1, figsize=(10, 8), sharex=True)
    ref = players[0]
    xs, ys = _series(rows, ref, "rings", levels)
    a1.plot(xs, ys, "-", color="black", label="rings")
    a1.set_ylabel("rings")
    a1.set_title("Rings per tower")
    a1.grid(True, alpha=0.3)
    xs, ys = _series(rows, ref, "dark_share", levels)
    a2.plot(xs, [100 * y for y in ys], "-", color="#333333", label="dark segments")
    xs, ys = _series(rows, ref, "dark_ring_share", levels)
    a2.plot(xs, [100 * y for y in ys], "--", color="#333333", label="rings with a dark segment")
    a2.set_ylabel("%")
    a2.set_title("Dark share (mean over seeds)")
    a2.grid(True, alpha=0.3)
    a2.legend(fontsize="small")
    for p in players:
        xs, ys = _series(rows, p, "fire_share", levels)
        a3.plot(xs, [100 * y for y in ys], "-", color=COLOURS[p], label=LABELS[p])
    path = os.path.join(out, "tower.png")
    _finish(fig, a3, path, "Rings smashed in fire mode", "% of smashes")
    return path


def _ring(ax, cx, cy, r, parts, shape, pal, scale):
    """A ring of the shape seen from above in the palette's colours, a few segments dark."""
    inner = shape["mesh"].get("innerRadius", 0.45) / shape["mesh"].get("outerRadius", 1.25)
    gap = shape["mesh"].get("gapDeg", 2)
    step = 360 / parts
    dark = {0, parts // 2} if parts > 3 else {0}
    for k in range(parts):
        a0 = 90 + k * step + gap / 2
        colour = pal["colWall"] if k in dark else content.lerp(pal["colObj1"], pal["colObj2"],
                                                                k / parts)
        if shape["mesh"].get("arcSteps", 8) == 1:  # straight edges: a polygon's side
            pts = [(cx + rr * r * scale * math.cos(math.radians(a)),
                    cy + rr * r * scale * math.sin(math.radians(a)))
                   for rr, a in ((inner, a0), (1, a0), (1, a0 + step - gap),
                                 (inner, a0 + step - gap))]
            ax.add_patch(Polygon(pts, closed=True, facecolor=colour, edgecolor="none"))
        else:
            ax.add_patch(Wedge((cx, cy), r * scale, a0, a0 + step - gap, width=r * scale *
                               (1 - inner), facecolor=colour, edgecolor="none"))
    ax.add_patch(Wedge((cx, cy - r * 0.66 * scale), r * 0.16, 0, 360, facecolor=pal["colBall"],
                       edgecolor="white", linewidth=0.5))


def strip(out, shipped, levels):
    """One tile a level: its background, a ring of its shape in its palette, and its ball."""
    lo, hi = levels
    n = hi - lo + 1
    cols = min(n, 20)
    rows_ = math.ceil(n / cols)
    fig, ax = plt.subplots(figsize=(cols * 0.62, rows_ * 0.72 + 0.5))
    for i, level in enumerate(range(lo, hi + 1)):
        pal = content.palette_of(shipped, level)
        shape = content.shape_of(shipped, level)
        x, y = i % cols, rows_ - 1 - i // cols
        for j in range(6):  # the background gradient, bottom colBG1 to top colBG2
            ax.add_patch(Rectangle((x, y + j / 6), 0.96, 1 / 6 + 0.001, facecolor=content.lerp(
                pal["colBG1"], pal["colBG2"], j / 5), edgecolor="none"))
        _ring(ax, x + 0.48, y + 0.54, 0.38, shape["parts"], shape, pal, 1.0)
        ax.text(x + 0.04, y + 0.04, str(level), fontsize=5, color="black")
        ax.text(x + 0.92, y + 0.04, shape["name"], fontsize=3.5, color="black", ha="right")
    ax.set_xlim(0, cols)
    ax.set_ylim(0, rows_)
    ax.set_aspect("equal")
    ax.axis("off")
    ax.set_title("Palette and shape of each level (dark segments in the palette's wall colour)",
                 fontsize=8)
    fig.tight_layout()
    path = os.path.join(out, "strip.png")
    fig.savefig(path, dpi=130)
    plt.close(fig)
    return path


def draw_all(out, rows, players, levels, shipped):
    return {
        "win": win_rate(out, rows, players, levels),
        "attempts": attempts(out, rows, players, levels),
        "time": times(out, rows, players, levels),
        "tower": tower(out, rows, players, levels),
        "strip": strip(out, shipped, levels),
    }
