"""Time from exec to the main window's first frame, and resident memory after
5 s idle, over several runs of the real app."""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def fresh_env():
    home = tempfile.mkdtemp(prefix="orvalo-bench-")
    return dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_RUNTIME_DIR=home)


def first_frame_ms(app):
    env = fresh_env()
    env["ORVALO_BENCH_FIRST_FRAME"] = "1"
    out = subprocess.run([app], env=env, capture_output=True, text=True, timeout=60).stdout
    for line in out.splitlines():
        if line.startswith("first-frame-ms "):
            return int(line.split()[1])
    raise RuntimeError(f"no first-frame line in: {out!r}")


def memory_after_idle_kib(app, idle_s=5.0):
    proc = subprocess.Popen([app], env=fresh_env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(idle_s)
        values = {}
        with open(f"/proc/{proc.pid}/smaps_rollup") as f:
            for line in f:
                key, _, rest = line.partition(":")
                if key in ("Rss", "Pss"):
                    values[key] = int(rest.split()[0])
        return values["Rss"], values["Pss"]
    finally:
        proc.terminate()
        proc.wait(timeout=15)


def summary(name, values, unit):
    print(f"{name}: min {min(values)} {unit}, median {statistics.median(values)} {unit}, max {max(values)} {unit}")


def main():
    app, runs = sys.argv[1], int(sys.argv[2])
    frames, rss, pss = [], [], []
    for _ in range(runs):
        frames.append(first_frame_ms(app))
        r, p = memory_after_idle_kib(app)
        rss.append(r // 1024)
        pss.append(p // 1024)
    summary("first frame", frames, "ms")
    summary("RSS after 5 s idle", rss, "MiB")
    summary("PSS after 5 s idle", pss, "MiB")


if __name__ == "__main__":
    main()
