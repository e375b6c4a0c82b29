"""Runs the console's link, inventory and poll cycle side by side with their peers against
tessivar-framesim, and every Google Benchmark program, and prints one table of figures with
their targets. bench/run builds what this needs first; run that, not this.

Every time on a link comes from the simulator's own command log (monotonic time stamps of
the commands it received), so the console and its peers are timed by one clock in one run.
Clients and the simulator are pinned to one core when taskset is there: a reply then goes
from the simulator to the waiting client without a wake-up on another core.

The table's rows come from ROWS at the end: each entry is one function with the durations of
a full run and of a quick one (--quick: every row once, briefly, to prove it still runs; its
ratios are not to be judged). A row that cannot run (a program missing or crashing, the
console not reaching what the row waits for) is reported and makes the exit status 1; a
missed target never does.
"""

import argparse
import http.client
import json
import os
import random
import re
import selectors
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import traceback
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BUILD = ROOT / "build" / "release"
FRAME = ROOT / "sim" / "frames" / "full.json"
DEMO_FRAME = ROOT / "sim" / "frames" / "demo.json"
CONSOLE = BUILD / "src" / "tessivar"
MONITOR = BUILD / "src" / "tessivar-monitor"
SIMULATOR = BUILD / "sim" / "tessivar-framesim"
RAW = BUILD / "bench" / "tessivar_raw_client"
CHANNEL = BUILD / "bench" / "tessivar_channel_client"
DECODE = BUILD / "bench" / "tessivar_decode_bench"
TELNETLIB = ROOT / "bench" / "telnetlib_client.py"
PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
GOOGLE_BENCHMARKS = BUILD / "bench" / "google-benchmarks.txt"
DECODE_RESULTS = BUILD / "bench" / "decode-instructions.txt"
TABLE_FILE = BUILD / "bench" / "last-table.md"
ROUNDS_FILE = BUILD / "bench" / "last-rounds.txt"
BENCHMARKS_FILE = BUILD / "bench" / "last-benchmarks.txt"
# Windows open while the console polls; the last one opened is the active one, which
# refreshes: a grid of 64 cards.
POLLING_WINDOWS = [
    "Frame Controller Status", "Output 1", "Communications Summary", "Output Monitor", "Inputs",
]
SERIAL_BAUD = 38400
BITS_PER_CHARACTER = 10
# How late the user-interface thread's 5 ms timer may fire while the console works: the
# 99th percentile and the longest gap, in seconds.
LATE_P99 = 0.010
LATE_LONGEST = 0.020
SWITCH_WINDOW = "Router/Switch Status"


def steal_seconds():
    """Time the virtual machine's host has kept the pinned core from running anything: a gap
    on the user-interface thread that coincides with it is the host's, not the console's."""
    core = f"cpu{max(os.sched_getaffinity(0))} "
    for line in Path("/proc/stat").read_text().splitlines():
        if line.startswith(core):
            fields = line.split()
            return int(fields[8]) / os.sysconf("SC_CLK_TCK") if len(fields) > 8 else 0.0
    return 0.0


def pin_prefix():
    """One core for the simulator and whichever client it is answering, at real-time
    priority when allowed: the background load of a shared machine then cannot slip in
    between a command and its reply."""
    prefix, notes = [], []
    if shutil.which("taskset"):
        core = max(os.sched_getaffinity(0))
        prefix += ["taskset", "-c", str(core)]
        notes.append(f"pinned to core {core}")
    else:
        notes.append("not pinned (no taskset)")
    realtime = ["chrt", "-f", "10"]
    if shutil.which("chrt") and subprocess.run(realtime + ["true"]).returncode == 0:
        prefix = realtime + prefix
        notes.append("at real-time priority")
    return prefix, " ".join(notes)


PIN, PIN_NOTE = pin_prefix()


class Simulator:
    """tessivar-framesim on loopback (Telnet) or on a paced pseudo-terminal (serial)."""

    def __init__(self, workdir, serial=False, frame=FRAME):
        self.serial_device = None
        self.telnet_port = None
        args = [str(SIMULATOR), "--frame", str(frame), "--control-port", "0", "--log", os.devnull]
        if serial:
            self.serial_device = str(Path(workdir) / "frame-tty")
            args += ["--serial-link", self.serial_device, "--pace"]
        else:
            # The console's port field is a 16-bit signed number: stay below 32768.
            self.telnet_port = free_port_below(32768)
            args += ["--telnet-port", str(self.telnet_port)]
        self.process = subprocess.Popen(PIN + args, stdout=subprocess.PIPE, text=True)
        self.control_port = None
        while self.control_port is None:
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError("the simulator did not start")
            match = re.match(r"control port (\d+)", line)
            if match:
                self.control_port = int(match.group(1))

    def drill(self, line):
        with socket.create_connection(("127.0.0.1", self.control_port), timeout=10) as s:
            s.sendall(line.encode() + b"\n")
            answer = b""
            while not re.search(rb"(^|\n)(OK|ERROR[^\n]*)\n?$", answer):
                chunk = s.recv(1 << 16)
                if not chunk:
                    break
                answer += chunk
        text = answer.decode("latin-1")
        if "ERROR" in text.splitlines()[-1]:
            raise RuntimeError(f"drill {line!r}: {text}")
        return text

    def log(self):
        """The command log: (seconds, command) pairs, oldest first."""
        return [(t, command) for t, _, command in self.log_by_link()]

    def log_by_link(self):
        """The command log with the link each command came on ("telnet:1", "serial"):
        (seconds, link, command), oldest first."""
        entries = []
        for line in self.drill("log").splitlines():
            parts = line.split(" ", 2)
            if len(parts) == 3 and re.match(r"^\d+\.\d+$", parts[0]):
                entries.append((float(parts[0]), parts[1], parts[2]))
        return entries

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        self.process.wait(timeout=10)


class FrameControl:
    """One frame's control port of a simulator serving several: its drills and its log."""

    def __init__(self, control_port):
        self.control_port = control_port

    drill = Simulator.drill
    log = Simulator.log


class Frames:
    """tessivar-framesim serving several copies of the full frame on loopback, each with its
    own Telnet and control port."""

    def __init__(self, count):
        args = [str(SIMULATOR), "--frame", str(FRAME), "--copies", str(count), "--control-port",
                "0", "--log", os.devnull]
        self.process = subprocess.Popen(PIN + args, stdout=subprocess.PIPE, text=True)
        self.telnet_ports, self.control_ports = {}, {}
        while len(self.control_ports) < count or len(self.telnet_ports) < count:
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError("the simulator did not start its frames")
            match = re.match(r"(?:frame (\d+) )?(telnet|control) port (\d+)", line)
            if match:
                number = int(match.group(1) or 1)
                ports = self.telnet_ports if match.group(2) == "telnet" else self.control_ports
                ports[number] = int(match.group(3))
        self.frames = [FrameControl(self.control_ports[n]) for n in sorted(self.control_ports)]

    def links(self):
        return [f"f{n}=telnet://127.0.0.1:{self.telnet_ports[n]}"
                for n in sorted(self.telnet_ports)]

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        self.process.wait(timeout=10)


def latest_tick(log, after, interval):
    """How much later than its place on the poll timer's beat a poll step of this command log
    came, at most: a command after a pause of half the interval or more starts a step, and a
    step the cycle spent on nothing (no command) is a whole beat."""
    latest, previous = 0.0, None
    for seconds, _ in log:
        if seconds < after:
            continue
        if previous is not None and seconds - previous >= interval / 2:
            gap = seconds - previous
            latest = max(latest, gap - max(1, round(gap / interval)) * interval)
        previous = seconds
    return latest


def free_port_below(limit):
    for _ in range(200):
        port = random.randint(20000, limit - 1)
        with socket.socket() as s:
            try:
                s.bind(("127.0.0.1", port))
                return port
            except OSError:
                continue
    raise RuntimeError("no free port")


def inventory_window(entries):
    """The commands of one inventory, from the first roll call to the frame type query."""
    start = next(i for i, (_, c) in enumerate(entries) if c == "RC I,A")
    end = next(i for i in range(start, len(entries)) if entries[i][1] == "FT")
    return entries[start : end + 1]


def per_command(entries):
    """A command's round trip: the gaps between commands' arrivals, their middle 80 %
    averaged, so a moment when the machine's host runs something else does not count."""
    timed = [t for t, c in entries if c not in ("\\x14", "\\x16")]
    gaps = sorted(b - a for a, b in zip(timed, timed[1:]))
    cut = len(gaps) // 10
    middle = gaps[cut : len(gaps) - cut]
    return sum(middle) / len(middle)


def console_env(workdir):
    env = dict(os.environ)
    env["QT_QPA_PLATFORM"] = "offscreen"
    env["XDG_CONFIG_HOME"] = str(Path(workdir) / "config")  # never the operator's settings
    env["XDG_RUNTIME_DIR"] = str(Path(workdir))
    return env


def run_console_inventory(sim, link, workdir):
    """One console start on the link, ended once its inventory has sent the frame type
    query. The screenshot option only skips the splash picture."""
    sim.drill("clearlog")
    console = subprocess.Popen(
        PIN + [str(CONSOLE), "--connect", link, "--screenshot", str(Path(workdir) / "x.png")],
        env=console_env(workdir),
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )
    try:
        log = wait_for_frame_type(sim, console)
    finally:
        console.terminate()
        console.wait(timeout=30)
    return inventory_window(log)


def wait_for_frame_type(sim, console, limit=120):
    deadline = time.monotonic() + limit
    while True:
        log = sim.log()
        if any(c == "FT" for _, c in log):
            return log
        if time.monotonic() > deadline or console.poll() is not None:
            raise RuntimeError("the console did not finish its inventory")
        time.sleep(0.2)


def serial_settings(workdir, device):
    """The console's COM 9 is the simulator's pseudo-terminal."""
    settings = Path(workdir) / "config" / "Tessivar"
    settings.mkdir(parents=True, exist_ok=True)
    (settings / "Tessivar.conf").write_text(f"[Ports]\nCOM9={device}\n")


class ProbedConsole:
    """A console run with the latency probe on its user-interface thread (--probe-latency),
    the entries of its event history logged as they come (--log-events), boxes logged and
    answered (--answer-boxes), and the buttons it is to press (--press)."""

    def __init__(self, link, workdir, name, opened=(), presses=()):
        """link: the frame's link, or a list of them for a console of several frames."""
        self.probe = Path(workdir) / f"{name}-latency.txt"
        self.boxes = Path(workdir) / f"{name}-boxes.log"
        self.event_log = Path(workdir) / f"{name}-events.log"
        for f in (self.probe, self.boxes, self.event_log):
            f.unlink(missing_ok=True)
        links = [link] if isinstance(link, str) else list(link)
        args = [str(CONSOLE)] + [a for each in links for a in ("--connect", each)]
        args += ["--probe-latency", str(self.probe),
                 "--answer-boxes", str(self.boxes), "--log-events", str(self.event_log)]
        args += [a for text in opened for a in ("--open", text)]
        args += [a for name in presses for a in ("--press", name)]
        self.process = subprocess.Popen(
            PIN + args, env=console_env(workdir), stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, text=True,
        )
        self.exit_seconds = None
        self.steal = steal_seconds()
        self.started = time.monotonic()

    def gaps(self):
        """The run's longest gaps on the user-interface thread, longest first: (monotonic
        seconds when each ended, seconds late)."""
        if not self.probe.exists():
            return []
        result = []
        for line in self.probe.read_text().splitlines():
            if line.startswith("late "):
                values = dict(f.split("=", 1) for f in line.split()[1:])
                result.append((float(values["at"]), float(values["ms"]) / 1e3))
        return result

    def events(self):
        """[(monotonic seconds, category, card, text)], oldest first."""
        if not self.event_log.exists():
            return []
        result = []
        for line in self.event_log.read_text(errors="replace").splitlines():
            stamp, _, rest = line.partition(" ")
            fields = rest.split("|", 2)
            if len(fields) == 3:
                result.append((float(stamp), *fields))
        return result

    def wait_for_event(self, text, after=0.0, limit=60):
        """The first event after that monotonic time whose text holds this text."""
        deadline = time.monotonic() + limit
        while True:
            for event in self.events():
                if event[0] >= after and text in event[3]:
                    return event
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise RuntimeError(f"no event said {text!r}")
            time.sleep(0.05)

    def figures(self):
        """{scope: (count, p99 s, longest s)}: "run" for the whole run, "open" from a second
        after the console has started and opened its --open windows, "press" from the first
        press on."""
        result = {}
        if not self.probe.exists():
            return result
        for line in self.probe.read_text().splitlines():
            scope, *fields = line.split()
            values = dict(f.split("=", 1) for f in fields)
            if "count" not in values:
                continue  # a "late" line: see gaps()
            key = scope.split("=", 1)[1] if scope.startswith("since=") else scope
            result[key] = (int(values["count"]), float(values["p99_ms"]) / 1e3,
                           float(values["longest_ms"]) / 1e3)
        return result

    def wait_for_mark(self, label, limit=120):
        deadline = time.monotonic() + limit
        while label not in self.figures():
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise RuntimeError(f"the console did not reach {label!r}")
            time.sleep(0.2)

    def wait_for_line(self, text, limit=120):
        """Reads the console's standard output until a line is this text."""
        deadline = time.monotonic() + limit
        with selectors.DefaultSelector() as chosen:
            chosen.register(self.process.stdout, selectors.EVENT_READ)
            while True:
                left = deadline - time.monotonic()
                if left <= 0 or not chosen.select(left):
                    raise RuntimeError(f"the console did not say {text!r}")
                line = self.process.stdout.readline()
                if not line:
                    raise RuntimeError(f"the console ended before it said {text!r}")
                if line.strip() == text:
                    return

    def end(self):
        """SIGTERM, timed until the process is gone; then the probe's last figures, which it
        writes as the program quits."""
        began = time.monotonic()
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(timeout=30)
        finally:
            if self.process.poll() is None:
                self.process.kill()
                self.process.wait()
        self.exit_seconds = time.monotonic() - began
        self.steal = steal_seconds() - self.steal
        return self.figures()


def responsiveness(table, measure, late, scope, peer, steal, console=None):
    count, p99, longest = late[scope]
    table.note(f"{measure}: {count} timeouts, p99 {ms(p99)}, longest {ms(longest)}; "
               f"the host held the pinned core {ms(steal)} of the run")
    if console is not None:
        # When the longest gaps ended, from the console's start: set beside the events and the
        # simulator's log, they tell what the thread was doing.
        table.note(f"{measure}: longest gaps " + ", ".join(
            f"{ms(gap)} at +{at - console.started:.2f} s" for at, gap in console.gaps()))
    table.add(
        f"UI thread, {measure}: 5 ms timer late by",
        f"p99 {p99 * 1e3:.2f} ms, longest {longest * 1e3:.2f} ms ({count} timeouts)",
        peer, "", f"p99 ≤ {LATE_P99 * 1e3:.0f} ms, longest ≤ {LATE_LONGEST * 1e3:.0f} ms",
        p99 <= LATE_P99 and longest <= LATE_LONGEST,
    )


def commands_during(log, first=None):
    """How many commands the simulator received, and over how long."""
    timed = [(t, c) for t, c in log if first is None or c.split(" ")[0] == first]
    if len(timed) < 2:
        return f"{len(timed)} commands"
    what = f"{len(timed)} {first}" if first else f"{len(timed)} commands"
    return f"{what} in {timed[-1][0] - timed[0][0]:.2f} s"


def run_client(sim, args):
    sim.drill("clearlog")
    out = subprocess.run(PIN + args, capture_output=True, text=True, timeout=300)
    if out.returncode != 0:
        raise RuntimeError(f"{args[0]} failed: {out.stderr.strip()}")
    return sim.log(), out.stdout


def write_commands(workdir, window):
    path = Path(workdir) / "inventory-commands.txt"
    path.write_text("".join(c + "\n" for _, c in window), encoding="latin-1")
    return path


def cpu_ticks(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def resident_mb(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) / 1024
    return 0.0


def callgrind_decode(workdir):
    out = Path(workdir) / "callgrind.out"
    subprocess.run(
        [
            "valgrind",
            "--tool=callgrind",
            "--collect-atstart=no",
            f"--callgrind-out-file={out}",
            str(DECODE),
            str(FRAME),
        ],
        capture_output=True,
        text=True,
        check=True,
        timeout=600,
    )
    iterations = 100
    result = {}
    for dump in sorted(Path(workdir).glob("callgrind.out*")):
        text = dump.read_text(errors="replace")
        kind = re.search(r"^desc: Trigger: Client Request: (\S+)", text, re.M)
        total = re.search(r"^(?:summary|totals): (\d+)", text, re.M)
        if kind and total:
            result[kind.group(1)] = int(total.group(1)) / iterations
    return result


def read_previous_decode():
    previous = {}
    if DECODE_RESULTS.exists():
        for line in DECODE_RESULTS.read_text().splitlines():
            parts = line.split()
            if len(parts) == 2:
                previous[parts[0]] = float(parts[1])
    return previous


class Table:
    def __init__(self):
        self.rows = []
        self.notes = []

    def note(self, line):
        """Per-round figures, kept in the detail file beside the table."""
        self.notes.append(line)

    def add(self, measure, console, peer, ratio, target, holds):
        self.rows.append((measure, console, peer, ratio, target, "yes" if holds else "NO"))

    def failed(self, measure, why):
        self.rows.append((measure, f"could not run: {why}", "", "", "", "FAILED"))

    def text(self, rows=None):
        head = ("measure", "console", "peer", "ratio", "target", "holds")
        body = self.rows if rows is None else rows
        rows = [head] + body
        widths = [max(len(r[i]) for r in rows) for i in range(len(head))]

        def line(r):
            return "| " + " | ".join(v.ljust(w) for v, w in zip(r, widths)) + " |"

        rule = "|" + "|".join("-" * (w + 2) for w in widths) + "|"
        return "\n".join([line(head), rule] + [line(r) for r in body])


def paired_ratio(mine, peer):
    """The median of the rounds' own ratios: each round's pair ran back to back, under the
    same load from whatever else the machine was doing."""
    return statistics.median(m / p for m, p in zip(mine, peer))


def figures(values, scale):
    return " ".join(f"{v * scale:.2f}" for v in values)


def us(seconds):
    return f"{seconds * 1e6:.1f} µs"


def ms(seconds):
    return f"{seconds * 1e3:.1f} ms"



class Bench:
    """What the rows share: the table, a scratch folder, the windows a polling console opens,
    and one Telnet simulator of the full frame, started when a row first asks for it (and
    again if one before left it dead)."""

    def __init__(self, table, workdir, windows):
        self.table = table
        self.workdir = workdir
        self.windows = windows
        # Text printed after the table (the Google Benchmark programs' own figures).
        self.appendix = []
        self._telnet = None

    def telnet(self):
        if self._telnet is None or self._telnet.process.poll() is not None:
            self._telnet = Simulator(self.workdir)
        return self._telnet

    def telnet_link(self):
        return f"telnet://127.0.0.1:{self.telnet().telnet_port}"

    def close(self):
        if self._telnet is not None and self._telnet.process.poll() is None:
            self._telnet.stop()


def inventory_and_round_trips(bench, rounds):
    """The full-frame inventory through the console and the same commands from the raw
    client, alternating; then one command at a time from the console's channel, the raw
    client and telnetlib."""
    sim, table, workdir = bench.telnet(), bench.table, bench.workdir
    link = bench.telnet_link()
    console_times, raw_times = [], []
    commands = None
    for _ in range(rounds):
        window = run_console_inventory(sim, link, workdir)
        console_times.append(window[-1][0] - window[0][0])
        if commands is None:
            commands = write_commands(workdir, window)
        log, _ = run_client(sim, [str(RAW), "--port", str(sim.telnet_port),
                                  "--commands", str(commands)])
        raw_window = inventory_window(log)
        raw_times.append(raw_window[-1][0] - raw_window[0][0])

    common = ["--port", str(sim.telnet_port), "--commands", str(commands)]
    clients = {
        "channel": [str(CHANNEL)] + common,
        "raw": [str(RAW)] + common,
        "python": [PYTHON, str(TELNETLIB)] + common,
    }
    trips = {name: [] for name in clients}
    for _ in range(rounds):
        for name, command in clients.items():
            log, _ = run_client(sim, command)
            trips[name].append(per_command(log))
    trip = {name: statistics.median(v) for name, v in trips.items()}
    vs_raw = paired_ratio(trips["channel"], trips["raw"])
    vs_python = paired_ratio(trips["python"], trips["channel"])
    table.add(
        "round trip, loopback Telnet: channel vs raw C++ client",
        us(trip["channel"]), us(trip["raw"]), f"{vs_raw:.2f}×", "≤ 1.1×", vs_raw <= 1.1,
    )
    table.add(
        "round trip, loopback Telnet: channel vs Python telnetlib",
        us(trip["channel"]), us(trip["python"]), f"{vs_python:.1f}× faster",
        "≥ 3× faster", vs_python >= 3,
    )
    # Whole inventories hold the console's rare costs too (a paint, a first allocation), so
    # nothing is cut from them: each side's best round counts.
    inventory = min(console_times) / min(raw_times)
    table.note("inventory rounds, console ms: " + figures(console_times, 1e3))
    table.note("inventory rounds, raw ms: " + figures(raw_times, 1e3))
    for name, values in trips.items():
        table.note(f"round trip rounds, {name} µs: " + figures(values, 1e6))
    table.add(
        f"full-frame inventory, {len(window)} commands: console vs raw client",
        ms(min(console_times)), ms(min(raw_times)),
        f"{inventory:.2f}×", "≤ 1.2×", inventory <= 1.2,
    )


def silent_wait(bench):
    """CPU while one command waits out 5 s of silence."""
    sim = bench.telnet()
    out = subprocess.run(
        PIN + [str(CHANNEL), "--port", str(sim.telnet_port),
               "--silent-wait", str(sim.control_port)],
        capture_output=True, text=True, timeout=60, check=True,
    )
    cpu, wall = (float(v) for v in out.stdout.split())
    bench.table.add(
        "CPU while a command waits 5 s on a silent controller",
        f"{100 * cpu / wall:.3f} % of a core", f"{wall:.2f} s wait",
        f"{cpu * 1e3:.1f} ms CPU", "≤ 0.1 %", cpu / wall <= 0.001,
    )


def polling(bench, poll_seconds):
    """The running console polling the full frame: its CPU share and resident memory."""
    sim, windows, workdir = bench.telnet(), bench.windows, bench.workdir
    sim.drill("clearlog")
    opened = [a for text in windows for a in ("--open", text)]
    console = subprocess.Popen(
        PIN + [str(CONSOLE), "--connect", bench.telnet_link()] + opened,
        env=console_env(workdir), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
    )
    try:
        wait_for_frame_type(sim, console)
        time.sleep(2)  # the tree is built and the poll timer runs
        sim.drill("clearlog")
        ticks_before = cpu_ticks(console.pid)
        start = time.monotonic()
        time.sleep(poll_seconds)
        ticks = cpu_ticks(console.pid) - ticks_before
        elapsed = time.monotonic() - start
        rss = resident_mb(console.pid)
        polled = len(sim.log())
    finally:
        console.terminate()
        console.wait(timeout=10)
    share = ticks / os.sysconf("SC_CLK_TCK") / elapsed
    shown = f"{len(windows)} windows open" if windows else "tree alone"
    bench.table.add(
        f"console polling the full frame {poll_seconds} s, {shown}: CPU",
        f"{100 * share:.2f} % of a core", f"{polled} commands polled",
        f"{polled / elapsed:.1f} commands/s", "≤ 2 %", share <= 0.02,
    )
    bench.table.add(
        f"console polling the full frame {poll_seconds} s, {shown}: memory",
        f"{rss:.1f} MB resident", "", "", "≤ 80 MB", rss <= 80,
    )


def scrape_times(port, count, pause):
    """Seconds per GET /metrics, from the request going out to the last byte of the body, as a
    scraper sees it (the monitor closes each connection after its answer, so every scrape
    connects anew); and the exposition's size."""
    times, size = [], 0
    for _ in range(count):
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        began = time.perf_counter()
        connection.request("GET", "/metrics")
        answer = connection.getresponse()
        body = answer.read()
        times.append(time.perf_counter() - began)
        connection.close()
        if answer.status != 200:
            raise RuntimeError(f"/metrics answered {answer.status}")
        size = len(body)
        time.sleep(pause)
    return times, size


def monitor_polling(bench, poll_seconds, silent_scrapes):
    """The headless monitor polling the full frame while a scraper reads /metrics every
    second: its CPU share, resident memory and the scrape time; then the scrape time while the
    controller is silent."""
    sim, table, workdir = bench.telnet(), bench.table, bench.workdir
    sim.drill("clearlog")
    monitor = subprocess.Popen(
        PIN + [str(MONITOR), "--connect", bench.telnet_link(),
               "--listen", "127.0.0.1:0", "--frame", "bench", "--log-dir", str(workdir)],
        env=console_env(workdir), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
    )
    try:
        port = None
        while port is None:
            line = monitor.stdout.readline()
            if not line:
                raise RuntimeError("the monitor did not start")
            match = re.search(r"listening on http://127\.0\.0\.1:(\d+)/", line)
            port = int(match.group(1)) if match else None
        wait_for_frame_type(sim, monitor)
        time.sleep(2)  # the exposition holds every card
        sim.drill("clearlog")
        ticks_before = cpu_ticks(monitor.pid)
        start = time.monotonic()
        busy, size = scrape_times(port, poll_seconds, pause=1.0)
        ticks = cpu_ticks(monitor.pid) - ticks_before
        elapsed = time.monotonic() - start
        rss = resident_mb(monitor.pid)
        polled = len(sim.log())
        sim.drill("silent on")
        try:
            silent, _ = scrape_times(port, silent_scrapes, pause=0.5)
        finally:
            sim.drill("silent off")
    finally:
        monitor.terminate()
        monitor.wait(timeout=10)
    share = ticks / os.sysconf("SC_CLK_TCK") / elapsed
    table.note("monitor scrape ms while polling: " + figures(busy, 1e3))
    table.note("monitor scrape ms while silent: " + figures(silent, 1e3))
    table.add(
        f"monitor polling the full frame {poll_seconds} s, scraped every second: CPU",
        f"{100 * share:.2f} % of a core", f"{polled} commands polled",
        f"{polled / elapsed:.1f} commands/s", "≤ 1 %", share <= 0.01,
    )
    table.add(
        f"monitor polling the full frame {poll_seconds} s: memory",
        f"{rss:.1f} MB resident", "", "", "≤ 30 MB", rss <= 30,
    )
    for when, times in (("polling", busy), ("controller silent", silent)):
        longest = max(times)
        table.add(
            f"monitor GET /metrics ({size / 1024:.0f} KiB), {when}: time to last byte",
            f"longest {ms(longest)}", f"median {ms(statistics.median(times))}",
            f"{len(times)} scrapes", "≤ 5 ms", longest <= 0.005,
        )


LINK_LOST = "link to the frame controller is lost"


def silent_ui(bench, silent_seconds):
    """The user-interface thread while the controller falls silent under the open windows,
    until the link is lost and beyond."""
    sim, windows = bench.telnet(), bench.windows
    console = ProbedConsole(bench.telnet_link(), bench.workdir, "silent", opened=windows)
    try:
        console.wait_for_mark("open")
        time.sleep(2)  # the windows have painted and refreshed once
        sim.drill("clearlog")
        sim.drill("silent on")
        time.sleep(silent_seconds)
        log = sim.log()
    finally:
        late = console.end()
        sim.drill("silent off")
    lost = "link lost" if any(LINK_LOST in e[3] for e in console.events()) else "link not lost"
    responsiveness(
        bench.table, f"silent controller over Telnet {silent_seconds} s, {len(windows)} windows "
        "open", late, "open", f"{len(log)} commands unanswered, {lost}", console.steal,
        console,
    )


TELNET_TICK = 0.2
TICK_LATE = 0.050


def console_frames(bench, counts, seconds, until_lost):
    """The console watching several copies of the full frame at once: its user-interface
    thread's lateness with 1 and with 8 frames polling, then, with one of the 8 silent (until
    its link is lost when until_lost), how late the other seven's poll ticks come."""
    for count in counts:
        frames = Frames(count)
        console = None
        try:
            console = ProbedConsole(frames.links(), bench.workdir, f"frames-{count}")
            console.wait_for_mark("open", limit=300)
            time.sleep(seconds)
            silent_note = None
            if count > 1:
                others = frames.frames[:-1]
                since = [max((t for t, _ in f.log()), default=0.0) for f in others]
                silent_began = time.monotonic()
                frames.frames[-1].drill("silent on")
                if until_lost:
                    console.wait_for_event(LINK_LOST, limit=60)
                    time.sleep(2)
                else:
                    time.sleep(seconds)
                silent_seconds = time.monotonic() - silent_began
                late = [latest_tick(f.log(), t, TELNET_TICK) for f, t in zip(others, since)]
                lost = any(LINK_LOST in e[3] for e in console.events())
                silent_note = (late, silent_seconds, lost)
        finally:
            figures_ = console.end() if console else {}
            frames.stop()
        responsiveness(bench.table, f"console watching {count} full frame"
                       f"{'s' if count > 1 else ''} polling", figures_, "open",
                       f"{count} engine thread{'s' if count > 1 else ''}", console.steal)
        if silent_note:
            late, silent_seconds, lost = silent_note
            bench.table.note("frames' latest tick while one is silent, ms: " +
                             figures(late, 1e3))
            bench.table.add(
                f"console of {count} frames, one silent {silent_seconds:.0f} s "
                f"({'its link lost' if lost else 'link not lost yet'}): the others' poll ticks "
                "late by", f"longest {ms(max(late))}", f"{len(late)} frames polling", "",
                f"≤ {TICK_LATE * 1e3:.0f} ms", max(late) <= TICK_LATE)


def switch_panel(bench):
    """The user-interface thread while "Get Status" reads the full frame's outputs in the
    switch panel, and while the panel takes every output (Get Status, Move Status, Take
    All)."""
    sim = bench.telnet()
    for name, presses, command in (
        ("Get Status, 1024 outputs", ["cmdGetStatus"], "SS"),
        ("Take All, 1024 outputs (Get Status, Move Status, Take All)",
         ["cmdGetStatus", "cmdMoveStatus", "cmdTakeAll"], "SW"),
    ):
        sim.drill("clearlog")
        console = ProbedConsole(bench.telnet_link(), bench.workdir, command,
                                opened=[SWITCH_WINDOW], presses=presses)
        try:
            console.wait_for_line(f"pressed {presses[-1]}")
            time.sleep(0.5)  # the last rows repaint
            log = sim.log()
        finally:
            late = console.end()
        sent = [c for _, c in log if c.split(" ")[0] == command]
        if len(sent) < 1024:
            raise RuntimeError(f"{name}: the simulator heard {len(sent)} {command} commands")
        responsiveness(bench.table, f"switch panel {name}", late, "press",
                       commands_during(log, command), console.steal, console)


def exit_while_silent(bench, delays):
    """SIGTERM once the console has lost a silent controller, at the moment its event
    history tells the outage and a little later (while an attempt to reach the controller may
    be waiting): the time until the process has gone, the longest of the rounds. Beside it the
    same on a live link, where the controller must hear verbose-on."""
    sim = bench.telnet()
    sim.drill("clearlog")
    console = ProbedConsole(bench.telnet_link(), bench.workdir, "exit-live")
    try:
        console.wait_for_mark("open")
    finally:
        console.end()
    live_seconds = console.exit_seconds
    verbose_on = any(c == "\\x16" for _, c in sim.log())
    times = []
    for delay in delays:
        console = ProbedConsole(bench.telnet_link(), bench.workdir, "exit")
        try:
            console.wait_for_mark("open")
            sim.drill("silent on")
            console.wait_for_event(LINK_LOST)
            time.sleep(delay)
        finally:
            console.end()
            sim.drill("silent off")
        times.append(console.exit_seconds)
    bench.table.note("exit rounds while silent, s: " + figures(times, 1))
    worst = max(times)
    bench.table.add(
        "console ends on SIGTERM, controller silent and link lost",
        f"{worst:.3f} s (longest of {len(times)})",
        f"link live: {live_seconds:.3f} s, verbose-on {'heard' if verbose_on else 'NOT heard'}",
        "", "≤ 1 s", worst <= 1.0 and verbose_on,
    )


def paced_inventory(bench, paced_rounds):
    """The inventory on the paced pseudo-terminal against the wire time of the bytes it
    exchanged. The better of the rounds counts: the pace is the simulator's timer, and a late
    timer on a busy machine is no cost of the console's."""
    workdir = bench.workdir
    serial = Simulator(workdir, serial=True)
    try:
        serial_settings(workdir, serial.serial_device)
        console_times, raw_times = [], []
        for _ in range(paced_rounds):
            window = run_console_inventory(serial, "serial:9", workdir)
            console_times.append(window[-1][0] - window[0][0])
            log, sizes = run_client(serial, [str(RAW), "--serial", serial.serial_device,
                                             "--baud", str(SERIAL_BAUD),
                                             "--commands", str(write_commands(workdir, window))])
            raw_window = inventory_window(log)
            raw_times.append(raw_window[-1][0] - raw_window[0][0])
    finally:
        serial.stop()
    pairs = [tuple(int(v) for v in line.split()) for line in sizes.splitlines()]
    # Between the first command's arrival and the last one's: every reply but the last and
    # every command but the first. The simulator paces only what it sends.
    reply_bytes = sum(i for _, i in pairs[:-1])
    wire = (reply_bytes + sum(o for o, _ in pairs[1:])) * BITS_PER_CHARACTER / SERIAL_BAUD
    replies = reply_bytes * BITS_PER_CHARACTER / SERIAL_BAUD
    console = min(console_times)
    bench.table.note("paced rounds, console s: " + figures(console_times, 1))
    bench.table.note("paced rounds, raw s: " + figures(raw_times, 1))
    bench.table.add(
        f"inventory on the pseudo-terminal at {SERIAL_BAUD} bit/s vs wire time",
        f"{console:.2f} s", f"wire {wire:.2f} s both ways, {replies:.2f} s replies; "
        f"raw client {min(raw_times):.2f} s", f"{console / wire:.3f}×", "≤ 1.05×",
        console <= 1.05 * wire,
    )


def responsive_serial(bench, serial_poll_seconds):
    """The user-interface thread while the console reads the full frame on the paced
    pseudo-terminal (the whole run, up to the frame type query), and while it polls there with
    the windows open (from the moment they are open)."""
    workdir, windows, table = bench.workdir, bench.windows, bench.table
    serial = Simulator(workdir, serial=True)
    try:
        serial_settings(workdir, serial.serial_device)
        serial.drill("clearlog")
        console = ProbedConsole("serial:9", workdir, "serial-inventory")
        try:
            log = wait_for_frame_type(serial, console.process)
        finally:
            late = console.end()
        window = inventory_window(log)
        responsiveness(
            table, "full-frame inventory on the paced pseudo-terminal", late, "run",
            f"{len(window)} commands in {window[-1][0] - window[0][0]:.2f} s", console.steal,
            console,
        )

        console = ProbedConsole("serial:9", workdir, "serial-polling", opened=windows)
        try:
            console.wait_for_mark("open")
            serial.drill("clearlog")
            time.sleep(serial_poll_seconds)
            log = serial.log()
        finally:
            late = console.end()
        responsiveness(
            table, f"polling on the paced pseudo-terminal {serial_poll_seconds} s, "
            f"{len(windows)} windows open", late, "open", commands_during(log), console.steal,
            console,
        )
    finally:
        serial.stop()


def decode_instructions(bench):
    """Instructions per status decode, against the previous run's file."""
    previous = read_previous_decode()
    decode = callgrind_decode(bench.workdir)
    if not decode:
        raise RuntimeError("callgrind counted no status decode")
    for kind, instructions in decode.items():
        measure = f"instructions per status decode: {kind.replace('_', ' ')}"
        before = previous.get(kind)
        if before:
            change = instructions / before
            bench.table.add(measure, f"{instructions:,.0f}", f"{before:,.0f} last run",
                            f"{change:.3f}×", "≤ 1.05× last run", change <= 1.05)
        else:
            bench.table.add(measure, f"{instructions:,.0f}", "no earlier run", "", "reported",
                            True)
    DECODE_RESULTS.parent.mkdir(parents=True, exist_ok=True)
    DECODE_RESULTS.write_text("".join(f"{k} {v:.1f}\n" for k, v in decode.items()))


class ConsoleWatch:
    """When the console's event history told a drill: the entry's own time stamp."""

    name = "console"

    def __init__(self, console):
        self.console = console

    def seen(self, card, words, after):
        for at, _, shown, text in self.console.events():
            if at >= after and shown == card and words in text.lower():
                return at
        if self.console.process.poll() is not None:
            raise RuntimeError("the console ended")
        return None


class MonitorWatch:
    """When the monitor's exposition showed a drill: /metrics read every SCRAPE seconds, the
    time its answer came (so the figure may be up to one period late)."""

    name = "monitor"
    SCRAPE = 0.1

    def __init__(self, process, port):
        self.process = process
        self.port = port
        self.last = 0.0
        self.text = ""

    def seen(self, series, value, after):
        now = time.monotonic()
        if now - self.last >= self.SCRAPE:
            connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
            connection.request("GET", "/metrics")
            self.text = connection.getresponse().read().decode()
            connection.close()
            self.last = time.monotonic()
            if re.search(series + r" " + re.escape(value) + r"$", self.text, re.M) \
                    and self.last >= after:
                return self.last
        if self.process.poll() is not None:
            raise RuntimeError("the monitor ended")
        return None


def start_monitor(link, workdir):
    monitor = subprocess.Popen(
        PIN + [str(MONITOR), "--connect", link, "--listen", "127.0.0.1:0", "--frame", "bench",
               "--log-dir", str(workdir)],
        env=console_env(workdir), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
    )
    while True:
        line = monitor.stdout.readline()
        if not line:
            raise RuntimeError("the monitor did not start")
        match = re.search(r"listening on http://127\.0\.0\.1:(\d+)/", line)
        if match:
            return monitor, int(match.group(1))


def polls_of_output_1(log):
    """{link: [seconds]}: when each link polled output card 1 after its inventory."""
    polls, read = {}, set()
    for t, link, command in log:
        if command == "FT":
            read.add(link)
            polls[link] = []
        elif command == "OB 1" and link in read:
            polls[link].append(t)
    return polls


def wait_for_poll_round(sim, links, limit=300):
    """Until each of that many links has polled output card 1 twice after its inventory: one
    whole poll round, whose length (seconds) it returns."""
    deadline = time.monotonic() + limit
    while True:
        polls = polls_of_output_1(sim.log_by_link())
        if len(polls) >= links and all(len(t) >= 2 for t in polls.values()):
            return poll_round(sim.log_by_link())
        if time.monotonic() > deadline:
            raise RuntimeError(f"no whole poll round in {limit} s")
        time.sleep(0.5)


def poll_round(log):
    """The poll round's length: the median time between two polls of output card 1 on one
    link (seconds)."""
    gaps = [b - a for times in polls_of_output_1(log).values() for a, b in zip(times, times[1:])]
    return statistics.median(gaps)


def drill_patterns(card, offline, undone):
    """What each watcher looks for when a drill on this output card shows (or, undone, when
    its undoing shows): the console's event (card and words) and the monitor's series and
    value."""
    if offline:
        words, series, value = ("online", "tessivar_card_online", "1") if undone else \
            ("offline", "tessivar_card_online", "0")
    else:
        words, series, value = ("cooled", "tessivar_card_temperature_celsius", "35") if undone \
            else ("88", "tessivar_card_temperature_celsius", "88")
    return {
        "console": (f"Output {card}", words),
        "monitor": (series + r'\{[^}]*kind="output",card="' + str(card) + r'"\}', value),
    }


def wait_until_shown(watchers, patterns, began, what):
    """Seconds from began until each watcher showed its pattern: {watcher name: seconds}."""
    shown, waiting = {}, list(watchers)
    while waiting:
        for w in list(waiting):
            at = w.seen(*patterns[w.name], began)
            if at is not None:
                shown[w.name] = at - began
                waiting.remove(w)
        if waiting and time.monotonic() - began > 300:
            raise RuntimeError(f"the {waiting[0].name} did not show {what} in 300 s")
        time.sleep(0.02)
    return shown


def run_drills(sim, watchers, outputs, drills, rng, round_s):
    """Drills on output cards taken in a random order, each after a random part of a poll
    round (a drill made at once after the last one showed would land just after that card's
    poll, not at a random point of the round): a card stops answering, or its temperature
    goes to 88 °C (in turn). Each is
    timed until every watcher showed it, then undone (the card answers again, or cools)
    without waiting; a card drilled again (a frame with fewer output cards than drills) waits
    first until its undoing has shown. {watcher name: [seconds]}."""
    order = []
    while len(order) < drills:
        order += rng.sample(range(1, outputs + 1), outputs)
    times = {w.name: [] for w in watchers}
    undoing = {}  # card: (patterns, when the undoing drill went)
    for i, card in enumerate(order[:drills]):
        if card in undoing:
            patterns, began = undoing.pop(card)
            wait_until_shown(watchers, patterns, began, f"output {card} undone")
        offline = i % 2 == 0
        time.sleep(rng.uniform(0, round_s))
        began = time.monotonic()
        sim.drill(f"offline output {card}" if offline else f"temp output {card} 88")
        shown = wait_until_shown(watchers, drill_patterns(card, offline, False), began,
                                 f"drill {i + 1}")
        for name, seconds in shown.items():
            times[name].append(seconds)
        undoing[card] = (drill_patterns(card, offline, True), time.monotonic())
        sim.drill(f"online output {card}" if offline else f"temp output {card} 35")
    return times


def fault_to_screen(bench, frames, drills):
    """From a simulator drill (a card stops answering, a card runs hot) to the console's event
    and to the monitor's changed series, on each frame over Telnet and over the paced serial
    link: median and worst of the drills, beside the poll round's length. Over Telnet the
    console and the monitor watch the one simulator side by side; the serial link takes one
    program at a time."""
    rng = random.Random()
    workdir = bench.workdir
    for frame_name in frames:
        frame = DEMO_FRAME if frame_name == "demo" else FRAME
        outputs = json.loads(frame.read_text())["output"]
        outputs = outputs["slots"] if isinstance(outputs, dict) else outputs
        for serial in (False, True):
            passes = [("console", "monitor")] if not serial else [("console",), ("monitor",)]
            times, rounds = {}, []
            for programs in passes:
                sim = Simulator(workdir, serial=serial, frame=frame)
                started = []
                try:
                    if serial:
                        serial_settings(workdir, sim.serial_device)
                    link = "serial:9" if serial else f"telnet://127.0.0.1:{sim.telnet_port}"
                    watchers = []
                    if "console" in programs:
                        console = ProbedConsole(link, workdir, "fault")
                        started.append(console.process)
                        console.wait_for_mark("open")
                        watchers.append(ConsoleWatch(console))
                    if "monitor" in programs:
                        monitor, port = start_monitor(link, workdir)
                        started.append(monitor)
                        wait_for_frame_type(sim, monitor)
                        watchers.append(MonitorWatch(monitor, port))
                    round_s = wait_for_poll_round(sim, len(watchers))
                    times.update(run_drills(sim, watchers, outputs, drills, rng, round_s))
                    rounds.append(poll_round(sim.log_by_link()))
                finally:
                    for process in started:
                        process.terminate()
                        process.wait(timeout=30)
                    sim.stop()
            kind = "paced serial" if serial else "Telnet"
            round_s = max(rounds)
            for name, what in (("console", "the console's event"),
                               ("monitor", "the monitor's changed series (/metrics every "
                                f"{MonitorWatch.SCRAPE:g} s)")):
                values = times[name]
                bench.table.note(f"fault to screen, {frame_name} frame, {kind}, {name} s: "
                                 + figures(values, 1))
                worst = max(values)
                bench.table.add(
                    f"fault to screen, {frame_name} frame, {kind}: drill to {what}",
                    f"median {statistics.median(values):.2f} s, worst {worst:.2f} s "
                    f"({len(values)} drills)", f"poll round {round_s:.2f} s",
                    f"worst {worst / round_s:.2f} round", "reported", True,
                )


def google_benchmarks(bench, min_time):
    """Every Google Benchmark program the build made (the list CMake writes beside them), each
    run whole; their own figures are printed after the table and kept in
    last-benchmarks.txt. A program that is missing, crashes or reports an error fails."""
    if not GOOGLE_BENCHMARKS.exists():
        raise RuntimeError(f"{GOOGLE_BENCHMARKS} is missing: the benchmarks were not built")
    programs = [Path(line) for line in GOOGLE_BENCHMARKS.read_text().splitlines() if line]
    if not programs:
        raise RuntimeError(f"{GOOGLE_BENCHMARKS} lists no program")
    shown, failures = [], []
    for program in programs:
        measure = f"Google Benchmark program {program.name}"
        results = Path(bench.workdir) / f"{program.name}.json"
        results.unlink(missing_ok=True)
        try:
            run = subprocess.run(
                [str(program), f"--benchmark_min_time={min_time}",
                 f"--benchmark_out={results}", "--benchmark_out_format=json"],
                env=console_env(bench.workdir), capture_output=True, text=True, timeout=900,
            )
        except (OSError, subprocess.TimeoutExpired) as error:
            bench.table.failed(measure, str(error))
            failures.append(program.name)
            continue
        shown.append(f"{program.name}:\n{run.stdout.rstrip()}")
        if run.returncode != 0 or not results.exists():
            why = run.stderr.strip().splitlines()[-1:] or [""]
            bench.table.failed(measure, f"exit status {run.returncode} {why[0]}".strip())
            failures.append(program.name)
            continue
        ran = json.loads(results.read_text())["benchmarks"]
        broken = [b["name"] for b in ran if b.get("error_occurred")]
        if broken or not ran:
            bench.table.failed(measure, "errors in " + ", ".join(broken) if broken else "none ran")
            failures.append(program.name)
            continue
        bench.table.add(measure, f"{len(ran)} benchmarks ran", "", "",
                        "figures after the table", True)
    text = "\n\n".join(shown)
    BENCHMARKS_FILE.write_text(text + "\n")
    bench.appendix.append(text)
    if failures:
        raise RuntimeError("failed: " + ", ".join(failures))


class Row:
    """One entry of the table: a function of the bench and its parameters, with the
    parameters of a full run and of a quick one."""

    def __init__(self, name, run, full=None, quick=None):
        self.name = name
        self.run = run
        self.full = full or {}
        self.quick = quick if quick is not None else dict(self.full)


def hostile_clients(bench, quick):
    """The monitor's endpoint under slow, idle and header-flooding clients: a well-behaved
    scrape's latency, the monitor's memory and its exit time (bench/monitor_clients.py)."""
    import monitor_clients
    monitor_clients.hostile_rows(bench.table, BUILD, quick=quick)


def facility_frames(count, workdir):
    """tessivar-framesim serving `count` frames of the full description on loopback: the
    process and each frame's Telnet port, in frame order."""
    sim = subprocess.Popen(
        PIN + [str(SIMULATOR), "--frame", str(FRAME), "--copies", str(count), "--telnet-port",
               "0", "--log", os.devnull],
        stdout=subprocess.PIPE, text=True, cwd=workdir,
    )
    ports = {}
    while len(ports) < count:
        line = sim.stdout.readline()
        if not line:
            sim.kill()
            raise RuntimeError("the simulator did not start its frames")
        match = re.match(r"(?:frame (\d+) )?telnet port (\d+)", line)
        if match:
            ports[int(match.group(1) or 1)] = int(match.group(2))
    return sim, [ports[k] for k in sorted(ports)]


def frames_exposition(port):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    connection.request("GET", "/metrics")
    answer = connection.getresponse()
    body = answer.read().decode(errors="replace")
    connection.close()
    return body


def facility_monitor(bench, counts, seconds):
    """One tessivar-monitor watching 1, 16 and 64 frames of the full description against one
    multi-frame simulator on loopback, scraped every second: its CPU share, resident memory
    and threads, the scrape time of /metrics (request out to last byte), and what each frame
    added costs."""
    table, workdir = bench.table, bench.workdir
    measured = {}
    for count in counts:
        sim, ports = facility_frames(count, workdir)
        monitor = None
        try:
            args = [str(MONITOR), "--listen", "127.0.0.1:0", "--log-dir", str(workdir)]
            for number, port in enumerate(ports, 1):
                args += ["--connect", f"f{number:02d}=telnet://127.0.0.1:{port}"]
            monitor = subprocess.Popen(PIN + args, env=console_env(workdir),
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                       text=True)
            line = monitor.stdout.readline()
            match = re.search(r"listening on http://127\.0\.0\.1:(\d+)/", line)
            if not match:
                raise RuntimeError(f"the monitor did not start: {line!r}")
            port = int(match.group(1))
            # Every frame read, then a moment for the first poll rounds.
            deadline = time.monotonic() + 120
            while frames_exposition(port).count("\ntessivar_frame_info{") < count:
                if time.monotonic() > deadline or monitor.poll() is not None:
                    raise RuntimeError(f"the monitor did not read all {count} frames")
                time.sleep(0.5)
            time.sleep(2)

            def commands():
                return sum(float(line.rsplit(" ", 1)[1])
                           for line in frames_exposition(port).splitlines()
                           if line.startswith("tessivar_commands_total{"))

            commands_before = commands()
            ticks_before = cpu_ticks(monitor.pid)
            began = time.monotonic()
            times, size = scrape_times(port, seconds, pause=1.0)
            ticks = cpu_ticks(monitor.pid) - ticks_before
            elapsed = time.monotonic() - began
            rss = resident_mb(monitor.pid)
            threads = int(re.search(r"^Threads:\s+(\d+)",
                                    Path(f"/proc/{monitor.pid}/status").read_text(),
                                    re.M).group(1))
            polled = (commands() - commands_before) / elapsed
        finally:
            if monitor is not None:
                monitor.terminate()
                monitor.wait(timeout=10)
            sim.terminate()
            sim.wait(timeout=10)
        share = ticks / os.sysconf("SC_CLK_TCK") / elapsed
        measured[count] = (share, rss, threads, times, size)
        table.note(f"facility {count} frames: scrape ms " + figures(times, 1e3))
        table.add(
            f"monitor watching {count} full frames {seconds} s, scraped every second",
            f"{100 * share:.2f} % of a core, {rss:.1f} MiB, {threads} threads",
            f"{polled:.0f} commands/s polled", f"{len(ports)} frames", "", True,
        )
    fewest, most = min(counts), max(counts)
    for count in counts:
        if count == fewest:
            continue
        share, rss = measured[count][0], measured[count][1]
        added = count - fewest
        memory = (rss - measured[fewest][1]) / added
        cpu = 100 * (share - measured[fewest][0]) / added
        table.add(f"monitor: each frame added, {fewest} → {count} frames: memory",
                  f"{memory:.2f} MiB", f"{measured[fewest][1]:.1f} → {rss:.1f} MiB", "",
                  "≤ 1 MiB", memory <= 1.0)
        table.add(f"monitor: each frame added, {fewest} → {count} frames: CPU",
                  f"{cpu:.3f} % of a core",
                  f"{100 * measured[fewest][0]:.2f} → {100 * share:.2f} %", "",
                  "≤ 0.3 %", cpu <= 0.3)
    for count in counts:
        times, size = measured[count][3], measured[count][4]
        longest = max(times)
        table.add(
            f"monitor GET /metrics of {count} frames ({size / 1048576:.1f} MiB): time to last "
            "byte",
            f"longest {ms(longest)}", f"median {ms(statistics.median(times))}",
            f"{len(times)} scrapes", "≤ 50 ms" if count == most else "",
            longest <= 0.050 or count != most,
        )


# The table's rows, in the order they run. A new row is one function and one line here.
ROWS = [
    Row("round-trips", inventory_and_round_trips, full={"rounds": 9}, quick={"rounds": 1}),
    Row("silent-wait", silent_wait),
    Row("polling", polling, full={"poll_seconds": 30}, quick={"poll_seconds": 3}),
    Row("monitor", monitor_polling, full={"poll_seconds": 30, "silent_scrapes": 20},
        quick={"poll_seconds": 3, "silent_scrapes": 3}),
    Row("silent-ui", silent_ui, full={"silent_seconds": 20}, quick={"silent_seconds": 3}),
    Row("switch-panel", switch_panel),
    Row("console-frames", console_frames,
        full={"counts": (1, 8), "seconds": 20, "until_lost": True},
        quick={"counts": (1, 8), "seconds": 3, "until_lost": False}),
    Row("exit", exit_while_silent, full={"delays": (0.0, 0.7, 1.6)}, quick={"delays": (0.0,)}),
    Row("paced-inventory", paced_inventory, full={"paced_rounds": 2},
        quick={"paced_rounds": 1}),
    Row("serial-ui", responsive_serial, full={"serial_poll_seconds": 25},
        quick={"serial_poll_seconds": 3}),
    Row("fault-to-screen", fault_to_screen, full={"frames": ("demo", "full"), "drills": 10},
        quick={"frames": ("demo",), "drills": 1}),
    Row("decode", decode_instructions),
    Row("hostile-clients", hostile_clients, full={"quick": False}, quick={"quick": True}),
    Row("facility", facility_monitor, full={"counts": (1, 16, 64), "seconds": 30},
        quick={"counts": (1, 4), "seconds": 3}),
    Row("google-benchmarks", google_benchmarks, full={"min_time": 0.5},
        quick={"min_time": 0.01}),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--quick", action="store_true",
                        help="every row once with short durations: proves that each still "
                        "runs (its ratios are not to be judged)")
    parser.add_argument("--only", action="append", metavar="ROW",
                        choices=[r.name for r in ROWS], help="run this row only (repeatable)")
    parser.add_argument("--list", action="store_true", help="list the rows and their durations")
    parser.add_argument("--rounds", type=int, help="side-by-side rounds of the round trips and "
                        "the inventory (9)")
    parser.add_argument("--poll-seconds", type=int, help="the console and the monitor polling "
                        "(30)")
    parser.add_argument("--serial-poll-seconds", type=int,
                        help="polling on the paced pseudo-terminal under the latency probe (25)")
    parser.add_argument("--silent-seconds", type=int,
                        help="the silent controller under the latency probe (20)")
    parser.add_argument("--drills", type=int,
                        help="fault drills per frame and link of the fault-to-screen row (10)")
    parser.add_argument(
        "--window", action="append", metavar="TEXT",
        help="open this tree node's window for the polling row instead of the usual five "
        "(repeatable; only kinds the console has, or it stops on a box)",
    )
    parser.add_argument("--tree-alone", action="store_true", help="poll with no window open")
    args = parser.parse_args()
    windows = [] if args.tree_alone else args.window or POLLING_WINDOWS
    if args.list:
        for row in ROWS:
            print(f"{row.name:18} full {row.full or '-'}  quick {row.quick or '-'}")
        return 0
    overrides = {
        name: value for name, value in (
            ("rounds", args.rounds), ("poll_seconds", args.poll_seconds),
            ("serial_poll_seconds", args.serial_poll_seconds),
            ("silent_seconds", args.silent_seconds), ("drills", args.drills),
        ) if value is not None
    }
    chosen = [r for r in ROWS if not args.only or r.name in args.only]

    table = Table()
    failed = []
    began = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="tessivar-bench-") as workdir:
        bench = Bench(table, workdir, windows)
        try:
            for row in chosen:
                params = dict(row.quick if args.quick else row.full)
                params.update({k: v for k, v in overrides.items() if k in params})
                print(f"bench: {row.name} {params or ''}".rstrip(), file=sys.stderr, flush=True)
                first = len(table.rows)
                row_began = time.monotonic()
                try:
                    row.run(bench, **params)
                except Exception as error:  # a row that cannot run is told; the rest go on
                    traceback.print_exc()
                    failed.append(row.name)
                    if not any(r[-1] == "FAILED" for r in table.rows[first:]):
                        table.failed(row.name, str(error).splitlines()[0] if str(error)
                                     else type(error).__name__)
                print(table.text(table.rows[first:]), file=sys.stderr)
                print(f"bench: {row.name} took {time.monotonic() - row_began:.0f} s",
                      file=sys.stderr, flush=True)
        finally:
            bench.close()

    text = table.text()
    kind = "quick run: every row once with short durations, not to be judged by its ratios; "
    footer = (
        f"\n{kind if args.quick else ''}Simulator and clients {PIN_NOTE}; round trips: middle "
        "80 % of each run's command gaps, median of the rounds' ratios; inventories: each "
        f"side's best round; {os.cpu_count()} cores; {time.monotonic() - began:.0f} s."
    )
    if failed:
        footer += f"\nRows that could not run: {', '.join(failed)}."
    # Only a full run of every row replaces the table the docs quote.
    whole = not args.quick and not args.only
    table_file = TABLE_FILE if whole else TABLE_FILE.with_name("last-partial-table.md")
    rounds_file = ROUNDS_FILE if whole else ROUNDS_FILE.with_name("last-partial-rounds.txt")
    table_file.parent.mkdir(parents=True, exist_ok=True)
    table_file.write_text(text + "\n" + footer + "\n")
    rounds_file.write_text("".join(n + "\n" for n in table.notes))
    print(text)
    print(footer)
    for extra in bench.appendix:
        print("\n" + extra)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
