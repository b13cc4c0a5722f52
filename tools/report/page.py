"""The report's page: the targets of the difficulty curve with the measured values, the plots
and a table a level, in one HTML file that opens from disk (pictures beside it)."""

import html
import os

import content
import figures

# Bounds of the targets (percent, seconds, ratios).
HUMAN_FIRST = (80, 98)        # level 1's first-attempt wins: about 90 %
HUMAN_30 = (40, 60)           # the levels 26-30: about 50 %
HUMAN_100 = (20, 40)          # the levels 96-100: about 30 %
MAX_STEP = 15                 # neighbouring 5-level windows, points
LEVEL1_SECONDS = (5, 11)      # about 8 s
LOOP_SECONDS = (20, 40)
LONG_RINGS = 150
MIN_PALETTES, MIN_SHAPES = 30, 12
WALL_CONTRAST = 3.0
BALL_DISTANCE, BALL_WALL_CONTRAST = 0.5, 3.0
BOT_CRASHES = 0.05


def _pct(x):
    return "-" if x is None else "%.0f %%" % (100 * x)


def _num(x, fmt="%.2f"):
    return "-" if x is None else fmt % x


def _window(rows, player, key, lo, hi):
    vals = [rows[(player, lv)][key] for lv in range(lo, hi + 1)
            if (player, lv) in rows and rows[(player, lv)][key] is not None]
    return sum(vals) / len(vals) if vals else None


def targets(rows, levels, shipped, seeds):
    """Each target with its measured value and whether it is met, for the levels measured."""
    lo, hi = levels
    out = []

    def add(what, value, ok):
        out.append({"what": what, "value": value, "ok": bool(ok)})

    have = {p for p, _ in rows}
    if "hold" in have:
        late = [(rows[("hold", lv)]["first_wins"], lv) for lv in range(max(lo, 3), hi + 1)
                if ("hold", lv) in rows]
        if late:
            worst, at = max(late)
            add("hold-through wins no level from 3 on (at most 1 seed in 30)",
                "at most %d of %d seeds (level %d)" % (worst, seeds, at), worst / seeds <= 1 / 30)
        early = [(rows[("hold", lv)]["first_wins"], lv) for lv in (1, 2) if ("hold", lv) in rows]
        if early:
            add("hold-through wins at most a few seeds of levels 1 and 2",
                ", ".join("level %d: %d of %d" % (lv, w, seeds) for w, lv in early),
                all(w / seeds <= 1 / 6 for w, _ in early))
    if "human" in have:
        if lo == 1:
            v = rows[("human", 1)]["first_win"]
            add("human-like: about 90 %% at level 1 (%d-%d %%)" % HUMAN_FIRST,
                "%s (levels 1-5: %s)" % (_pct(v), _pct(_window(rows, "human", "first_win", 1, 5))),
                HUMAN_FIRST[0] <= 100 * v <= HUMAN_FIRST[1])
        if lo <= 26 and hi >= 30:
            v = _window(rows, "human", "first_win", 26, 30)
            add("human-like: about 50 %% by level 30 (levels 26-30, %d-%d %%)" % HUMAN_30,
                _pct(v), HUMAN_30[0] <= 100 * v <= HUMAN_30[1])
        if lo <= 96 and hi >= 100:
            v = _window(rows, "human", "first_win", 96, 100)
            add("human-like: about 30 %% at level 100 (levels 96-100, %d-%d %%)" % HUMAN_100,
                _pct(v), HUMAN_100[0] <= 100 * v <= HUMAN_100[1])
        w = figures.windows(rows, "human", "first_win", levels)
        if len(w) > 1:
            steps = [(abs(b[2] - a[2]) * 100, a[0]) for a, b in zip(w, w[1:])]
            step, at = max(steps)
            add("human-like: no cliff (neighbouring 5-level windows within %d points)" % MAX_STEP,
                "largest step %.0f points (levels %d-%d to the next five)" % (step, at, at + 4),
                step <= MAX_STEP)
        if lo == 1 and rows[("human", 1)]["clean_seconds"] is not None:
            v = rows[("human", 1)]["clean_seconds"]
            add("human-like level 1 takes about 8 s (%d-%d s)" % LEVEL1_SECONDS, "%.1f s" % v,
                LEVEL1_SECONDS[0] <= v <= LEVEL1_SECONDS[1])
        # The long loop levels: 150 rings or more (the loop adds two rings a level to 100).
        long_from = content.first_loop_level(shipped) + (LONG_RINGS - 100) // 2
        lw = [x for x in figures.windows(rows, "human", "clean_seconds", (max(lo, long_from), hi))]
        if lw:
            a, b = min(m for _, _, m in lw), max(m for _, _, m in lw)
            add("human-like long loop levels (%d rings or more, level %d on) take 20 to 40 s "
                "(5-level means)" % (LONG_RINGS, long_from), "%.1f to %.1f s" % (a, b),
                LOOP_SECONDS[0] <= a and b <= LOOP_SECONDS[1])
    if "bot" in have:
        vals = [rows[("bot", lv)]["crashes"] for lv in range(lo, hi + 1) if ("bot", lv) in rows]
        v = sum(vals) / len(vals)
        add("bot: at most %.2f crashes a level (levels %d-%d)" % (BOT_CRASHES, lo, hi),
            "%.3f" % v, v <= BOT_CRASHES)
    pals, shapes = shipped["palettes"], shipped["shapes"]
    add("at least %d palettes (none repeats within 30 levels)" % MIN_PALETTES, str(len(pals)),
        len(pals) >= MIN_PALETTES)
    add("at least %d shapes" % MIN_SHAPES, str(len(shapes)), len(shapes) >= MIN_SHAPES)
    m = [content.palette_measures(p) for p in pals]
    worst = min(x["wall"] for x in m)
    add("dark segments at least 3:1 darker than the rings, every palette",
        "worst %.1f:1" % worst, worst >= WALL_CONTRAST)
    bd, bw = min(x["ball_distance"] for x in m), min(x["ball_wall"] for x in m)
    add("ball distinct from the rings (RGB distance >= %.1f) and the walls (>= %.0f:1)"
        % (BALL_DISTANCE, BALL_WALL_CONTRAST), "worst %.2f and %.1f:1" % (bd, bw),
        bd >= BALL_DISTANCE and bw >= BALL_WALL_CONTRAST)
    fall = content.max_fall_speed()
    add("a press mid-fall never slows the ball (drive >= fastest fall, %.1f units/s)" % fall,
        "drive %.2f units/s" % shipped["velocity"], shipped["velocity"] >= fall)
    return out


def _crashes(crashes, players):
    """The runs that lost balls, each with its replay and where in it each ball was lost."""
    e = html.escape
    by_run = {}
    for c in crashes:
        by_run.setdefault((c["level"], c["player"], c["seed"]), []).append(c)
    out = ["<h2 id='crashes'>Crashes</h2><p>Every run that lost a ball, with its replay (in "
           "<code>replays/</code>; <code>ringfall --replay FILE</code> plays it in a window at "
           "its own speed, <code>--headless</code> checks it) and, for each ball lost, how and "
           "at what game time of the run: held, a dark segment held on past the grace time; "
           "hit, a dark segment met on a press. %d balls lost in %d runs.</p>"
           % (len(crashes), len(by_run))]
    if not by_run:
        return out
    out.append("<table><tr><th>level</th><th>player</th><th>seed</th><th>lost</th>"
               "<th>balls lost (attempt: cause at time)</th><th>replay</th></tr>")
    order = {p: i for i, p in enumerate(players)}
    seen = set()
    for (level, player, seed), cs in sorted(by_run.items(),
                                            key=lambda kv: (kv[0][0], order.get(kv[0][1], 9),
                                                            kv[0][2])):
        replay = cs[0].get("replay")
        link = ("<a href='%s'>%s</a>" % (e(replay), e(os.path.basename(replay)))
                if replay else "-")
        # The level table's crash counts link to the first run of their level and player.
        anchor = "crashes-%s-%d" % (player, level)
        first = anchor not in seen
        seen.add(anchor)
        lost = ", ".join("%d: %s at %.1f s" % (c["attempt"], e(c["cause"]), c["ended"])
                         for c in sorted(cs, key=lambda c: c["attempt"]))
        out.append("<tr%s><td>%d</td><td class='l'>%s</td><td>%d</td><td>%d</td><td class='l'>"
                   "%s</td><td class='l'>%s</td></tr>" % (
                       " id='%s'" % anchor if first else "", level, e(player), seed, len(cs),
                       lost, link))
    out.append("</table>")
    return out


def write(path, rows, pictures, targets_, info, shipped, crashes=()):
    lo, hi = info["levels"]
    players = info["players"]
    e = html.escape
    parts = ["<!doctype html><html><head><meta charset='utf-8'><title>Ringfall difficulty report"
             "</title><style>body{font-family:sans-serif;margin:2em;max-width:1100px}"
             "table{border-collapse:collapse;font-size:13px}td,th{border:1px solid #ccc;"
             "padding:2px 6px;text-align:right}th{background:#eee}td.l{text-align:left}"
             ".ok{color:#1a7f37}.miss{color:#c00;font-weight:bold}img{max-width:100%}"
             "</style></head><body>",
             "<h1>Ringfall difficulty report</h1>",
             "<p>Levels %d to %d, %d seed(s) each, players: %s; a player gives up after %d lost "
             "balls. %d runs of the headless program in %.0f s, %d at a time on %d cores (load "
             "%.1f before, %.1f after)%s.</p>" % (
                 lo, hi, info["seeds"], e(", ".join(figures.LABELS[p] for p in players)),
                 info["attempts"], info["runs"], info["seconds"], info["jobs"], info["cpus"],
                 info["load"][0], info["load"][1],
                 "; <b>%d runs failed</b>" % info["failures"] if info["failures"] else ""),
             "<h2>Targets</h2><table><tr><th>target</th><th>measured</th><th></th></tr>"]
    for t in targets_:
        parts.append("<tr><td class='l'>%s</td><td class='l'>%s</td><td class='%s'>%s</td></tr>"
                     % (e(t["what"]), e(t["value"]), "ok" if t["ok"] else "miss",
                        "met" if t["ok"] else "missed"))
    parts.append("</table>")
    if info["seeds"] < 30:
        parts.append("<p>The shares above are judged on %d seeds a level; the targets are set "
                     "for 30 (a 5-level window's share then has a standard error of about 4 "
                     "points, against %.0f here).</p>" % (info["seeds"],
                                                          100 * (0.25 / (5 * info["seeds"])) ** 0.5))
    captions = [("win", "First-attempt wins"), ("attempts", "Attempts and crashes"),
                ("time", "Time to win"), ("tower", "Rings, dark share and fire mode"),
                ("strip", "Palettes and shapes")]
    for key, title in captions:
        parts.append("<h2>%s</h2><img src='%s' alt='%s'>" % (
            e(title), e(os.path.basename(pictures[key])), e(title)))
    parts.append("<h2>Levels</h2><p>First: won on the first attempt; attempts and crashes: "
                 "means until the win (each count links to its crashes and their replays, "
                 "below); time: median seconds of a first attempt that won. "
                 "Every attempt is in <a href='attempts.csv'>attempts.csv</a>, these rows in "
                 "<a href='levels.csv'>levels.csv</a>.</p><table><tr><th>level</th><th>rings"
                 "</th><th>dark</th><th>shape</th>")
    for p in players:
        parts.append("<th>%s first</th><th>attempts</th><th>crashes</th><th>time</th><th>fire"
                     "</th>" % e(p))
    parts.append("</tr>")
    for level in range(lo, hi + 1):
        ref = next((rows[(p, level)] for p in players if (p, level) in rows), None)
        if ref is None:
            continue
        shape = content.shape_of(shipped, level)
        parts.append("<tr><td>%d</td><td>%.0f</td><td>%s</td><td class='l'>%s</td>" % (
            level, ref["rings"], _pct(ref["dark_share"]), e(shape["name"])))
        for p in players:
            r = rows.get((p, level))
            if r is None:
                parts.append("<td></td>" * 5)
                continue
            lost = _num(r["crashes"])
            if r["crashes"]:
                lost = "<a href='#crashes-%s-%d'>%s</a>" % (e(p), level, lost)
            parts.append("<td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td>" % (
                _pct(r["first_win"]), _num(r["attempts"], "%.1f"), lost,
                _num(r["clean_seconds"], "%.1f"), _pct(r["fire_share"])))
        parts.append("</tr>")
    parts.append("</table>")
    parts.extend(_crashes(crashes, players))
    parts.append("</body></html>")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(parts))
