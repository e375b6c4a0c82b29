"""tessivar-monitor as systemd runs it, against the simulator: a notification socket of its own
stands in for the service manager (NOTIFY_SOCKET, WATCHDOG_USEC). The monitor says READY once
it listens and has reached the frame, and the link's state as STATUS; keep-alives come at a
sixth of the watchdog interval once the frame is read (the inventory holds the engine, and
the keep-alives with it, for as long as it takes); SIGHUP reads the frame again between RELOADING and READY;
SIGTERM says STOPPING and ends the program at once, also while slow and idle clients hold
connections to its endpoint.

    service_manager_test.py --monitor PATH --simulator PATH --frame FILE
"""

import argparse
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

WATCHDOG_SECONDS = 3.0
WATCHED = 3.0
# Generous for a loaded machine: the point is seconds against the tens of seconds a server
# that waits for its clients takes.
LONGEST_EXIT = 3.0


class Failure(Exception):
    pass


def read_line(process, pattern, what, limit=10.0):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        line = process.stdout.readline()
        if not line:
            break
        match = re.search(pattern, line)
        if match:
            return match
    raise Failure(f"{what} did not say {pattern!r}")


class Manager:
    """The service manager's notification socket: what the monitor sent, stamped with when it
    came by a thread that reads as it comes."""

    def __init__(self, path):
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.socket.bind(str(path))
        self.socket.settimeout(0.1)
        self.lock = threading.Lock()
        self.arrived = []
        self.heard = []
        self.ending = False
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        while not self.ending:
            try:
                data = self.socket.recv(4096).decode()
            except socket.timeout:
                continue
            now = time.monotonic()
            with self.lock:
                self.arrived.extend((now, line) for line in data.split("\n") if line)

    def stop(self):
        self.ending = True
        self.reader.join()

    def take(self):
        time.sleep(0.02)
        with self.lock:
            self.heard = list(self.arrived)

    def wait_for(self, line, after=0.0, limit=20.0):
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            self.take()
            for at, said in self.heard:
                if at >= after and (said == line or (line.endswith("*") and
                                                     said.startswith(line[:-1]))):
                    return at
        raise Failure(f"the monitor did not say {line!r} (it said {[s for _, s in self.heard]})")

    def said(self, line, after=0.0):
        self.take()
        return [at for at, said in self.heard if at >= after and said == line]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--monitor", required=True)
    parser.add_argument("--simulator", required=True)
    parser.add_argument("--frame", required=True)
    args = parser.parse_args()

    children = []
    with tempfile.TemporaryDirectory(prefix="tessivar-notify-") as work:
        work = Path(work)
        try:
            sim = subprocess.Popen(
                [args.simulator, "--frame", args.frame, "--telnet-port", "0", "--control-port",
                 "0", "--log", str(work / "commands.log")],
                stdout=subprocess.PIPE, text=True)
            children.append(sim)
            telnet = int(read_line(sim, r"telnet port (\d+)", "the simulator").group(1))

            manager = Manager(work / "notify")
            children.append(manager)
            env = dict(os.environ, HOME=str(work), XDG_CONFIG_HOME=str(work / "config"),
                       NOTIFY_SOCKET=str(work / "notify"),
                       WATCHDOG_USEC=str(int(WATCHDOG_SECONDS * 1e6)))
            env.pop("WATCHDOG_PID", None)
            monitor = subprocess.Popen(
                [args.monitor, "--connect", f"telnet://127.0.0.1:{telnet}", "--frame", "itest",
                 "--listen", "127.0.0.1:0", "--log-dir", str(work)],
                stdout=subprocess.PIPE, stderr=open(work / "monitor.err", "w"), text=True,
                env=env)
            children.append(monitor)
            port = int(read_line(monitor, r"listening on http://127\.0\.0\.1:(\d+)/",
                                 "the monitor").group(1))

            ready = manager.wait_for("READY=1")
            manager.wait_for("STATUS=link connected")
            deadline = time.monotonic() + 20
            while "frame read" not in (work / "monitor.err").read_text():
                if time.monotonic() > deadline:
                    raise Failure("the monitor did not read the frame")
                time.sleep(0.05)
            # Keep-alives, a sixth of the interval apart while the engine is free, never as far
            # apart as the interval.
            first = manager.wait_for("WATCHDOG=1", after=time.monotonic())
            time.sleep(WATCHED)
            beats = manager.said("WATCHDOG=1", after=first)
            if len(beats) < 4:
                raise Failure(f"{len(beats)} keep-alives in {WATCHED} s, one is due every "
                              f"{WATCHDOG_SECONDS / 6} s")
            gaps = [b - a for a, b in zip(beats, beats[1:])]
            if max(gaps) >= WATCHDOG_SECONDS:
                raise Failure(f"keep-alives {max(gaps):.2f} s apart, the watchdog allows "
                              f"{WATCHDOG_SECONDS} s")

            # systemctl reload: the frame's roll call again, between RELOADING and READY.
            roll_calls = (work / "commands.log").read_text(errors="replace").count("RC I")
            before = time.monotonic()
            monitor.send_signal(signal.SIGHUP)
            reloading = manager.wait_for("RELOADING=1", after=before)
            manager.wait_for("READY=1", after=reloading)
            if (work / "commands.log").read_text(errors="replace").count("RC I") <= roll_calls:
                raise Failure("the reload did not read the frame's cards again")
            if monitor.poll() is not None:
                raise Failure(f"SIGHUP ended the monitor ({monitor.returncode})")

            # Clients that hold connections: four sending a byte at a time, forty idle.
            holders = []
            for i in range(44):
                s = socket.create_connection(("127.0.0.1", port))
                if i < 4:
                    s.sendall(b"GET /metrics HTTP/1.1\r\nHost: x\r\nX-Slow: a")
                holders.append(s)
            time.sleep(0.2)
            began = time.monotonic()
            monitor.send_signal(signal.SIGTERM)
            try:
                monitor.wait(timeout=10)
            except subprocess.TimeoutExpired:
                raise Failure("the monitor did not end within 10 s of SIGTERM")
            took = time.monotonic() - began
            for s in holders:
                s.close()
            manager.wait_for("STOPPING=1", after=began)
            if monitor.returncode != 0:
                raise Failure(f"the monitor ended with {monitor.returncode} on SIGTERM")
            if took > LONGEST_EXIT:
                raise Failure(f"SIGTERM took {took:.2f} s with clients holding connections")
            print(f"ServiceManager: exit {took * 1000:.0f} ms after SIGTERM, "
                  f"{len(beats)} keep-alives in {WATCHED} s, at most {max(gaps):.1f} s apart")
        except Failure:
            path = work / "monitor.err"
            if path.exists():
                sys.stderr.write("--- monitor.err (last lines)\n")
                sys.stderr.write("".join(path.read_text().splitlines(True)[-30:]))
            raise
        finally:
            for child in reversed(children):
                if isinstance(child, Manager):
                    child.stop()
                    continue
                if child.poll() is None:
                    child.send_signal(signal.SIGTERM)
                try:
                    child.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    child.kill()
                    child.wait()
    print("MonitorUnderServiceManager: passed")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print(f"MonitorUnderServiceManager: FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
