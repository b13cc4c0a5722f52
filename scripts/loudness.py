#!/usr/bin/env python3
"""Loudness of each sound event of a run, measured on its --audio-out mix:

    ringfall --headless --autoplay --levels 3 --seed 3 --audio-out mix.wav --trace t.jsonl
    scripts/loudness.py mix.wav t.jsonl [--markdown]

Cuts the mix at every "sound" event of the trace (its time plus its delay) and measures each
cut with ffmpeg's ebur128 filter (ITU-R BS.1770): the integrated loudness of the cut (LUFS),
its loudest momentary loudness (400 ms, LUFS), its true peak (4x oversampled) and its sample
peak (dBFS). A cut lasts as long as its sound (its length at pitch 1 from the WAV files of
tools/sfx, over its pitch; until its stop for a stopped one) and is measured in at least the
400 ms of one momentary block, silence after the cut. Prints, per sound name, the median
loudness of all its events and of those heard alone (no other sound starting just before
or while it sounds) and the loudest moment and peaks; then the smash streaks, the loudest
moment of each level, the whole mix and how far its two channels differ (a mono mix has
none). Needs ffmpeg (Debian's package)."""
import array
import json
import math
import os
import re
import statistics
import subprocess
import sys
import tempfile
import wave

# Loudness is measured in momentary blocks of 400 ms: a shorter sound is measured in one
# block, the rest of which is silence.
BLOCK = 0.4
# A sound is heard alone when no other one started this long before it or while it sounds.
LEAD = 0.15
# Smashes closer than this make a streak.
STREAK_GAP = 0.3
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def sound_lengths(sfx_dir):
    """Seconds of each sound at pitch 1, from the WAV files tools/sfx writes (made here into a
    temporary folder with build/release/ringfall_sfx when no folder is given)."""
    made = None
    if sfx_dir is None:
        made = tempfile.TemporaryDirectory()
        sfx_dir = made.name
        tool = os.path.join(ROOT, "build", "release", "ringfall_sfx")
        try:
            subprocess.run([tool, sfx_dir], check=True)
        except (OSError, subprocess.CalledProcessError) as e:
            sys.exit(f"cannot run {tool} ({e}); build it or give --sfx DIR")
    lengths = {}
    for f in sorted(os.listdir(sfx_dir)):
        if f.endswith(".wav"):
            with wave.open(os.path.join(sfx_dir, f), "rb") as w:
                lengths[f[:-4]] = w.getnframes() / w.getframerate()
    if made:
        made.cleanup()
    if not lengths:
        sys.exit(f"{sfx_dir}: no sound files")
    return lengths


def read_mix(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            sys.exit(f"{path}: expected 16-bit samples")
        rate, channels = w.getframerate(), w.getnchannels()
        samples = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        samples.byteswap()
    return rate, channels, samples


def read_trace(path):
    events = []
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            if line.strip():
                try:
                    events.append(json.loads(line))
                except json.JSONDecodeError as e:
                    sys.exit(f"{path}:{n}: not a JSON line ({e})")
    return events


def ebur128(rate, channels, samples):
    """Integrated, momentary maximum, true peak and sample peak of interleaved samples."""
    with tempfile.NamedTemporaryFile(suffix=".wav", delete=False) as f:
        path = f.name
    try:
        with wave.open(path, "wb") as w:
            w.setnchannels(channels)
            w.setsampwidth(2)
            w.setframerate(rate)
            data = array.array("h", samples)
            if sys.byteorder == "big":
                data.byteswap()
            w.writeframes(data.tobytes())
        out = subprocess.run(
            ["ffmpeg", "-hide_banner", "-nostats", "-v", "verbose", "-i", path, "-filter_complex",
             "ebur128=peak=sample+true:framelog=verbose", "-f", "null", "-"],
            capture_output=True, text=True, check=True).stderr
    finally:
        os.unlink(path)
    summary = out[out.rfind("Summary:"):]

    def number(pattern, text):
        m = re.search(pattern, text)
        if not m:
            return -math.inf
        return -math.inf if m.group(1) == "-inf" else float(m.group(1))

    # One line every 100 ms: "t: 0.399977 ... M: -17.2 ..."; the first 300 ms have no full block.
    momentary = [(float(t), float(m)) for t, m in
                 re.findall(r"\bt:\s*([\d.]+)\s+TARGET:\S+ LUFS\s+M:\s*(-?[\d.]+)", out)]
    momentary = [(t, m) for t, m in momentary if t >= BLOCK - 0.01]
    return {
        "I": number(r"I:\s+(-?[\d.]+|-inf) LUFS", summary),
        "M": max((m for _, m in momentary), default=-math.inf),
        "series": momentary,
        "TP": number(r"True peak:\s+Peak:\s+(-?[\d.]+|-inf)", summary),
        "SP": number(r"Sample peak:\s+Peak:\s+(-?[\d.]+|-inf)", summary),
    }


def fmt(v):
    return "-inf" if v == -math.inf else f"{v:.1f}"


class Mix:
    def __init__(self, path):
        self.rate, self.channels, self.samples = read_mix(path)
        self.frames = len(self.samples) // self.channels
        self.seconds = self.frames / self.rate

    def measure(self, start, seconds):
        """The mix from start for seconds, in at least one block (silence after the cut);
        None when the run ended before the cut did."""
        a = round(start * self.rate)
        b = a + round(seconds * self.rate)
        if a < 0 or b > self.frames:
            return None
        cut = self.samples[a * self.channels:b * self.channels]
        short = round(BLOCK * self.rate) - (b - a)
        if short > 0:
            cut.extend([0] * (short * self.channels))
        return ebur128(self.rate, self.channels, cut)

    def stereo(self):
        """Side energy against mid energy in dB, and the channels' correlation."""
        if self.channels != 2:
            return None
        mid = side = ll = rr = lr = 0.0
        s = self.samples
        for i in range(0, len(s) - 1, 2):
            l, r = s[i], s[i + 1]
            mid += (l + r) * (l + r)
            side += (l - r) * (l - r)
            ll += l * l
            rr += r * r
            lr += l * r
        side_db = 10 * math.log10(side / mid) if side > 0 and mid > 0 else -math.inf
        corr = lr / math.sqrt(ll * rr) if ll > 0 and rr > 0 else 1.0
        return side_db, corr


def main(argv):
    markdown = "--markdown" in argv
    argv = [a for a in argv if a != "--markdown"]
    sfx_dir = None
    if "--sfx" in argv:
        k = argv.index("--sfx")
        if k + 1 >= len(argv):
            sys.exit("--sfx: expected a folder")
        sfx_dir = argv[k + 1]
        del argv[k:k + 2]
    if len(argv) != 2 or any(a.startswith("--") for a in argv):
        print(__doc__, file=sys.stderr)
        return 2
    lengths = sound_lengths(sfx_dir)
    mix = Mix(argv[0])
    events = read_trace(argv[1])
    sounds = []
    for e in events:
        if e.get("ev") != "sound":
            continue
        name, pitch = e["name"], abs(e.get("pitch", 1)) or 1
        if name not in lengths:
            sys.exit(f"{argv[1]}: sound \"{name}\" has no file among the sounds")
        sounds.append({"name": name, "start": e["t"] + e.get("delay", 0),
                       "length": lengths[name] / pitch})
    sounds.sort(key=lambda s: s["start"])
    # A sound stopped by the game ("sound_stop", as the fire loop is) lasts until the stop.
    stops = [(e["t"], e["name"]) for e in events if e.get("ev") == "sound_stop"]
    for s in sounds:
        stop = min((t for t, n in stops if n == s["name"] and t > s["start"]), default=None)
        if stop is not None:
            s["length"] = stop - s["start"]

    def row(cells):
        if markdown:
            print("| " + " | ".join(cells) + " |")
        else:
            print("  ".join(f"{c:>14}" if i else f"{c:<26}" for i, c in enumerate(cells)))

    def header(cells):
        row(cells)
        if markdown:
            print("|" + "|".join("---" for _ in cells) + "|")

    for k, s in enumerate(sounds):
        s["alone"] = not any(j != k and s["start"] - LEAD < o["start"] < s["start"] + s["length"]
                             for j, o in enumerate(sounds))
        s["m"] = mix.measure(s["start"], s["length"])

    print(f"{argv[0]}: {mix.seconds:.2f} s, {mix.channels} channel(s), {len(sounds)} sounds")
    print()
    header(["sound", "events", "alone", "I LUFS", "I alone", "M max LUFS", "true peak dBFS",
            "sample peak dBFS"])
    for name in dict.fromkeys(s["name"] for s in sounds):
        mine = [s for s in sounds if s["name"] == name and s["m"]]
        cut = sum(1 for s in sounds if s["name"] == name and not s["m"])
        count = f"{len(mine)}" + (f" +{cut} cut off" if cut else "")
        if not mine:
            row([name, count, "-", "-", "-", "-", "-", "-"])
            continue
        alone = [s for s in mine if s["alone"]]
        row([name, count, str(len(alone)), fmt(statistics.median(s["m"]["I"] for s in mine)),
             fmt(statistics.median(s["m"]["I"] for s in alone)) if alone else "-",
             fmt(max(s["m"]["M"] for s in mine)), fmt(max(s["m"]["TP"] for s in mine)),
             fmt(max(s["m"]["SP"] for s in mine))])

    # Streaks of three smashes or more, from the first to the end of the last one.
    bricks = [s for s in sounds if s["name"] == "brick"]
    streaks, run = [], []
    for s in bricks:
        if run and s["start"] - run[-1]["start"] >= STREAK_GAP:
            if len(run) >= 3:
                streaks.append(run)
            run = []
        run.append(s)
    if len(run) >= 3:
        streaks.append(run)
    measured = [m for m in (mix.measure(r[0]["start"], r[-1]["start"] + r[-1]["length"] -
                                        r[0]["start"]) for r in streaks) if m]
    if measured:
        row(["brick streaks (3+)", f"{len(measured)}", "-",
             fmt(statistics.median(m["I"] for m in measured)), "-",
             fmt(max(m["M"] for m in measured)), fmt(max(m["TP"] for m in measured)),
             fmt(max(m["SP"] for m in measured))])

    # The loudest moment of each level besides its jingle: the momentary loudness of the whole
    # mix every 100 ms, from the level's start to the next one's, leaving out the blocks that
    # overlap the jingle; and the loudest block that overlaps the jingle against it.
    whole = ebur128(mix.rate, mix.channels, mix.samples)
    print()
    header(["level", "loudest other M", "at s", "last sound", "jingle M LUFS", "jingle over it"])
    builds = [e for e in events if e.get("ev") == "build"]
    finishes = [e["t"] for e in events if e.get("ev") == "finish"]
    jingles = [s for s in sounds if s["name"] == "game_compl"]
    for k, b in enumerate(builds):
        begin = b["t"]
        nxt = builds[k + 1]["t"] if k + 1 < len(builds) else mix.seconds
        fin = next((f for f in finishes if begin <= f < nxt), None)
        jingle = next((s for s in jingles if fin is not None and abs(s["start"] - fin) < 1e-3),
                      None)
        def overlaps_jingle(t):
            return any(j["start"] < t and t - BLOCK < j["start"] + j["length"] for j in jingles)
        inside = [(t, m) for t, m in whole["series"]
                  if begin + BLOCK <= t <= nxt and not overlaps_jingle(t)]
        if not inside:
            row([str(b.get("level", k + 1)), "-", "-", "-", "-", "-"])
            continue
        at, best = max(inside, key=lambda x: x[1])
        started = [s for s in sounds if s["start"] <= at]
        during = started[-1]["name"] if started else "-"
        jm = max((m for t, m in whole["series"] if jingle and jingle["start"] < t and
                  t - BLOCK < jingle["start"] + jingle["length"]), default=None)
        if jingle and jingle["start"] + jingle["length"] > mix.seconds:
            jm = None  # the run ended before the jingle did
        row([str(b.get("level", k + 1)), fmt(best), f"{at - BLOCK:.1f}-{at:.1f}", during,
             fmt(jm) if jm is not None else "cut off",
             f"{jm - best:+.1f} LU" if jm is not None else "-"])

    print()
    print(f"whole mix: I {fmt(whole['I'])} LUFS, true peak {fmt(whole['TP'])} dBFS, "
          f"sample peak {fmt(whole['SP'])} dBFS")
    st = mix.stereo()
    if st is None:
        print("stereo: no, one channel")
    else:
        side_db, corr = st
        print(f"stereo: side {fmt(side_db)} dB against mid, channel correlation {corr:.3f}"
              + (" (the channels are the same: mono)" if side_db == -math.inf else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
