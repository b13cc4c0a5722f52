#!/usr/bin/env python3
"""The hostile files of the data folder and of the outputs, each against the real program.

    scripts/hostile.py [--program build/release/ringfall]

Each case starts from a data folder whose store holds saved progress (level 7), plants
something (a pipe, a link, a device, an oversized or damaged file) or names an output the game
must not write, runs the program (at most 30 s), and reports its exit status, its first line
on the terminal, the time it took, and whether the saved level and the planted file are as
they were. Window cases run on SDL's offscreen driver. A table goes to stdout; the exit status
is 0 when no case hung, lost the level or reported a false success.
"""
import argparse
import http.server
import os
import resource
import shutil
import signal
import stat
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

TABLE = ("CREATE TABLE prefs ( key TEXT PRIMARY KEY NOT NULL,"
         " type TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')), value)")


def make_store(data):
    os.makedirs(data, exist_ok=True)
    con = sqlite3.connect(os.path.join(data, "prefs.db"))
    con.execute(TABLE)
    con.execute("PRAGMA application_id = 1380339761")  # "RFP1"
    con.execute("INSERT INTO prefs VALUES ('curr_level', 'int', 7)")
    con.commit()
    con.close()


def level(data):
    """The stored level; "a pipe, left as it was" where one was planted for the store."""
    db = os.path.join(data, "prefs.db")
    if os.path.exists(db) and stat.S_ISFIFO(os.stat(db).st_mode):
        return "a pipe, left as it was"
    try:
        con = sqlite3.connect(f"file:{db}?mode=ro", uri=True)
        row = con.execute("SELECT value FROM prefs WHERE key = 'curr_level'").fetchone()
        con.close()
        return row[0] if row else None
    except sqlite3.Error as e:
        return f"unreadable ({e})"


class Answer(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = b'{"ad_banner_show_level": 5}'
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--program", default=os.path.join(root, "build", "release", "ringfall"))
    args = ap.parse_args()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Answer)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_address[1]}/s.json"
    work = tempfile.mkdtemp(prefix="ringfall-hostile-")
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
    env.setdefault("XDG_RUNTIME_DIR", tempfile.mkdtemp(prefix="ringfall-xdg-"))

    headless = ["--headless", "--seconds", "2", "--seed", "1"]
    window = ["--seconds", "0.3", "--seed", "1", "--screen", "128x128"]
    fifo = lambda p: os.mkfifo(p)
    link = lambda target: lambda p: os.symlink(target, p)
    big = lambda p: open(p, "w").write(" " * (4 * 1024 * 1024 + 1))

    def cache_180k(p):
        members = ",".join(f'"setting{i:06d}":{i}' for i in range(180000))
        open(p, "w").write('{"url":"' + url + '","values":{' + members + "}}")

    # label, file planted (in the data folder) and how, the flags, the outcome wanted:
    # an exit status, and whether a line must say so.
    cases = [
        ("prefs.db is a pipe", "prefs.db", fifo, headless, 0),
        ("prefs.db-wal is a pipe", "prefs.db-wal", fifo, headless, 0),
        ("prefs.db is damaged", "prefs.db", lambda p: open(p, "w").write("x" * 5000), headless, 0),
        ("a link at remote_settings.json.tmp to prefs.db", "remote_settings.json.tmp",
         link("prefs.db"), headless + ["--remote-settings", url], 0),
        ("a pipe at remote_settings.json.tmp", "remote_settings.json.tmp", fifo,
         headless + ["--remote-settings", url], 0),
        ("remote_settings.json is a pipe", "remote_settings.json", fifo,
         headless + ["--remote-settings", url], 0),
        ("remote_settings.json over 4 MiB", "remote_settings.json", big,
         headless + ["--remote-settings", url], 0),
        ("remote_settings.json of 180,000 members", "remote_settings.json", cache_180k,
         ["--headless", "--frames", "1", "--seed", "1", "--remote-settings", "http://127.0.0.1:9/"], 0),
        ("quality.txt is a pipe", "quality.txt", fifo, headless, 0),
        ("quality.txt over 4 MiB", "quality.txt", big, headless, 0),
        ("ringfall.lock is a pipe", "ringfall.lock", fifo, headless, 2),
        ("--audio-out names prefs.db", None, None, headless + ["--audio-out", "@/prefs.db"], 2),
        ("--trace names prefs.db", None, None, headless + ["--trace", "@/prefs.db"], 2),
        ("--audio-out names a link to prefs.db", "out.wav", link("prefs.db"),
         headless + ["--audio-out", "@/out.wav"], 2),
        ("--audio-out names a pipe", "out.wav", fifo, headless + ["--audio-out", "@/out.wav"], 2),
        ("--audio-out /dev/full", None, None, headless + ["--audio-out", "/dev/full"], 2),
        ("--audio-out on a full disk", None, None, headless + ["--audio-out", "@/mix.wav"], 1, "full"),
        ("--script names a pipe", "in.script", fifo, headless + ["--script", "@/in.script"], 2),
        ("--screenshot names prefs.db", None, None, window + ["--screenshot", "0.1:@/prefs.db"], 2),
        ("--screenshot names a pipe", "shot.png", fifo, window + ["--screenshot", "0.1:@/shot.png"], 2),
        ("--screenshot /dev/full", None, None, window + ["--screenshot", "0.1:/dev/full"], 2),
        ("--screenshot on a full disk", None, None,
         ["--seconds", "0.3", "--seed", "1", "--screen", "270x480", "--screenshot", "0.1:@/shot.png"], 1,
         "full"),
        ("a window of 16384 x 16384", None, None,
         ["--seconds", "0.1", "--seed", "1", "--screen", "16384x16384"], 0),
    ]
    # The cases where a file is ignored or refused, which must be said on the terminal.
    SAID = {"prefs.db is a pipe", "prefs.db-wal is a pipe", "prefs.db is damaged",
            "remote_settings.json is a pipe", "remote_settings.json over 4 MiB",
            "quality.txt is a pipe", "quality.txt over 4 MiB", "a window of 16384 x 16384"}
    print("| case | exit | first line on the terminal | time | level kept | held |")
    print("|---|---|---|---|---|---|", flush=True)
    failures = 0
    for case in cases:
        label, planted, plant, flags, want = case[:5]
        full_disk = len(case) > 5
        data = os.path.join(work, f"case{cases.index(case)}")
        make_store(data)
        if planted:
            p = os.path.join(data, planted)
            if os.path.exists(p):
                os.remove(p)
            plant(p)
        argv = [args.program, "--data-dir", data] + [f.replace("@", data) for f in flags]

        def limit():
            if full_disk:  # the kernel's file size limit fails writes as a full disk would
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (8 * 1024, 8 * 1024))
        start = time.monotonic()
        try:
            p = subprocess.run(argv, env=env, capture_output=True, text=True, timeout=30,
                               preexec_fn=limit)
            code, err = p.returncode, p.stderr
        except subprocess.TimeoutExpired:
            code, err = "hung", ""
        took = time.monotonic() - start
        lines = [l for l in err.splitlines() if l.strip()]
        # The line that ended the run if any, else the game's first own line (a library may
        # print its own, as OpenAL does on a full disk).
        first = next((l for l in lines if l.startswith("ringfall:")), "") or next(
            (l for l in lines if l.startswith("[") and not l.startswith("[notice] window") and
             not l.startswith("[notice] rendering")), "")
        first = first.replace(data, "DATA")
        stored = level(data)
        if "damaged" in label:  # the damaged file goes aside whole; the game starts anew
            aside = [f for f in os.listdir(data) if f.startswith("prefs.db.corrupt-")]
            stored = f"moved aside ({len(aside)} file)" if aside else "lost"
        kept = stored in (7, "a pipe, left as it was", "moved aside (1 file)")
        outputs = [f for f in ("mix.wav", "shot.png") if full_disk and os.path.exists(os.path.join(data, f))]
        held = code == want and kept and not outputs
        if want != 0 or label in SAID:
            held = held and bool(first)  # said in a line
        failures += not held
        print(f"| {label} | {code} | {first[:150]} | {took:.2f} s | {stored} |"
              f" {'yes' if held else 'NO'} |", flush=True)
    server.shutdown()
    shutil.rmtree(work, ignore_errors=True)
    print(f"{len(cases) - failures} of {len(cases)} cases held")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
