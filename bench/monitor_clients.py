"""The monitor's endpoint under clients that try to hold it: the scrape time of a well-behaved
client (median and longest) alone, with 4 clients sending a byte at a time, with 40 idle
connections and with 4 clients sending header lines without end; the monitor's resident memory
before and after; and how long SIGTERM takes while slow and idle clients hold connections.

The hostile clients run in processes of their own (the scraper's times are not the
interpreter's), reconnect as soon as the monitor cuts them, and stop by themselves. The monitor
polls the full simulated frame meanwhile, as in the other rows.

    bench/monitor_clients.py [--build DIR] [--quick]

bench/run.py can call hostile_rows() with its own table; run alone, this prints a table of its
own rows.
"""

import argparse
import os
import re
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
LONGEST_SCRAPE = 0.100
MOST_GROWTH_MIB = 5.0
LONGEST_EXIT = 1.0
# The clients' own limit: whatever happens, they stop by themselves.
MOST_HOSTILE_SECONDS = 120

KINDS = {
    "slowloris": 4,
    "idle": 40,
    "endless headers": 4,
}


def hostile(port, kind, count, seconds):
    """Run count clients of a kind against port for seconds, reconnecting when cut."""
    ending = time.monotonic() + min(seconds, MOST_HOSTILE_SECONDS)

    def one():
        while time.monotonic() < ending:
            try:
                s = socket.create_connection(("127.0.0.1", port), timeout=2)
            except OSError:
                time.sleep(0.05)
                continue
            try:
                if kind == "idle":
                    s.settimeout(max(0.1, ending - time.monotonic()))
                    s.recv(1)  # until the monitor cuts it, or the end
                elif kind == "slowloris":
                    s.sendall(b"GET /metrics HTTP/1.1\r\nHost: x\r\nX-Slow: ")
                    while time.monotonic() < ending:
                        s.sendall(b"a")
                        time.sleep(0.1)
                else:
                    s.sendall(b"GET /metrics HTTP/1.1\r\nHost: x\r\n")
                    line = b"X-Again: " + b"b" * 100 + b"\r\n"
                    while time.monotonic() < ending:
                        s.sendall(line * 10)
            except OSError:
                pass
            finally:
                s.close()

    threads = [threading.Thread(target=one, daemon=True) for _ in range(count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


def start_hostile(port, kind, seconds):
    return subprocess.Popen(
        [sys.executable, __file__, "--hostile", kind, "--port", str(port),
         "--seconds", str(seconds)])


def scrape(port):
    """Seconds from connecting to the last byte of /metrics."""
    began = time.perf_counter()
    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
        s.sendall(b"GET /metrics HTTP/1.1\r\nHost: bench\r\n\r\n")
        received = b""
        while True:
            chunk = s.recv(1 << 16)
            if not chunk:
                break
            received += chunk
    took = time.perf_counter() - began
    if not received.startswith(b"HTTP/1.1 200"):
        raise RuntimeError(f"/metrics answered {received[:40]!r}")
    return took


def resident_mib(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) / 1024
    return 0.0


class Rig:
    """The simulator with the full frame and the monitor polling it."""

    def __init__(self, build, workdir):
        self.sim = subprocess.Popen(
            [str(build / "sim" / "tessivar-framesim"), "--frame",
             str(ROOT / "sim" / "frames" / "full.json"), "--telnet-port", "0",
             "--control-port", "0", "--log", os.devnull],
            stdout=subprocess.PIPE, text=True)
        telnet = int(self.read(self.sim, r"telnet port (\d+)"))
        self.err = Path(workdir) / "monitor.err"
        self.monitor = subprocess.Popen(
            [str(build / "src" / "tessivar-monitor"), "--connect",
             f"telnet://127.0.0.1:{telnet}", "--listen", "127.0.0.1:0", "--frame", "bench",
             "--log-dir", str(workdir)],
            stdout=subprocess.PIPE, stderr=open(self.err, "w"), text=True,
            env=dict(os.environ, HOME=str(workdir), XDG_CONFIG_HOME=str(Path(workdir) / "c")))
        self.port = int(self.read(self.monitor, r"listening on http://127\.0\.0\.1:(\d+)/"))
        deadline = time.monotonic() + 120
        while "frame read" not in self.err.read_text():
            if time.monotonic() > deadline:
                raise RuntimeError("the monitor did not read the frame")
            time.sleep(0.1)

    @staticmethod
    def read(process, pattern):
        while True:
            line = process.stdout.readline()
            if not line:
                raise RuntimeError(f"no {pattern!r} from {process.args[0]}")
            match = re.search(pattern, line)
            if match:
                return match.group(1)

    def stop(self):
        for p in (self.monitor, self.sim):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()


def hostile_rows(table, build, quick=False):
    """Adds the rows to table (add(measure, monitor, peer, ratio, target, holds), note(line))."""
    scrapes = 20 if quick else 100
    with tempfile.TemporaryDirectory(prefix="tessivar-bench-clients-") as workdir:
        rig = Rig(Path(build), workdir)
        try:
            for _ in range(5):  # the first exposition of a frame is written once
                scrape(rig.port)
            before = resident_mib(rig.monitor.pid)
            peak = before
            results = {}
            for kind in [None] + list(KINDS):
                clients = None
                if kind:
                    clients = start_hostile(rig.port, kind, 3600)
                    time.sleep(1.0)  # they hold what they can
                times = []
                for _ in range(scrapes):
                    times.append(scrape(rig.port))
                    peak = max(peak, resident_mib(rig.monitor.pid))
                    time.sleep(0.01)
                if clients:
                    clients.terminate()
                    clients.wait(timeout=10)
                results[kind] = times
                table.note(f"monitor scrape ms, {kind or 'alone'}: " +
                           " ".join(f"{t * 1e3:.2f}" for t in times))
            time.sleep(1.0)
            after = resident_mib(rig.monitor.pid)

            # SIGTERM while slow and idle clients hold connections.
            holders = [start_hostile(rig.port, "slowloris", 60),
                       start_hostile(rig.port, "idle", 60)]
            time.sleep(1.0)
            began = time.monotonic()
            rig.monitor.send_signal(signal.SIGTERM)
            rig.monitor.wait(timeout=60)
            took = time.monotonic() - began
            for h in holders:
                h.terminate()
                h.wait(timeout=10)
        finally:
            rig.stop()

    alone = results[None]
    for kind, times in results.items():
        longest = max(times)
        what = "alone" if kind is None else f"with {KINDS[kind]} {kind} clients"
        table.add(f"monitor GET /metrics {what}: longest of {len(times)} (median)",
                  f"{longest * 1e3:.1f} ms ({statistics.median(times) * 1e3:.1f} ms)",
                  f"alone {max(alone) * 1e3:.1f} ms" if kind else "",
                  f"{longest / max(alone):.2f}×" if kind else "",
                  f"≤ {LONGEST_SCRAPE * 1e3:.0f} ms", longest <= LONGEST_SCRAPE)
    growth = after - before
    table.add("monitor resident memory after the hostile clients",
              f"+{growth:.2f} MiB (peak +{peak - before:.2f})", f"before {before:.1f} MiB", "",
              f"≤ +{MOST_GROWTH_MIB:.0f} MiB", growth <= MOST_GROWTH_MIB)
    table.add("monitor SIGTERM to exit, 4 slowloris and 40 idle clients connected",
              f"{took * 1e3:.0f} ms", "", "", f"≤ {LONGEST_EXIT:.0f} s", took <= LONGEST_EXIT)


class Table:
    def __init__(self):
        self.rows = []
        self.notes = []

    def note(self, line):
        self.notes.append(line)

    def add(self, measure, mine, peer, ratio, target, holds):
        self.rows.append((measure, mine, peer, ratio, target, "yes" if holds else "NO"))

    def text(self):
        head = ("measure", "monitor", "peer", "ratio", "target", "holds")
        rows = [head] + self.rows
        widths = [max(len(r[i]) for r in rows) for i in range(len(head))]

        def line(r):
            return "| " + " | ".join(v.ljust(w) for v, w in zip(r, widths)) + " |"

        rule = "|" + "|".join("-" * (w + 2) for w in widths) + "|"
        return "\n".join([line(head), rule] + [line(r) for r in self.rows])


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=str(ROOT / "build" / "release"))
    parser.add_argument("--quick", action="store_true", help="20 scrapes a case, not 100")
    parser.add_argument("--hostile", choices=list(KINDS), help=argparse.SUPPRESS)
    parser.add_argument("--port", type=int, help=argparse.SUPPRESS)
    parser.add_argument("--seconds", type=float, default=60, help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.hostile:
        hostile(args.port, args.hostile, KINDS[args.hostile], args.seconds)
        return 0
    table = Table()
    hostile_rows(table, args.build, args.quick)
    print(table.text())
    return 0 if all(r[5] == "yes" for r in table.rows) else 1


if __name__ == "__main__":
    sys.exit(main())
