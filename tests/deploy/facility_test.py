"""tessivar-monitor watching a facility's frames from a folder of settings files, as the
whole-facility unit runs it, against the simulator serving four frames: one endpoint for all
of them (each series and event names its frame, /healthz lists each, frame= picks one), one
voice to the service manager (READY once, STATUS counting the frames), and SIGHUP after a file
is added and another removed: the new frame starts, the removed one ends with its close
sequence and its series go, and the frames that stay keep their Telnet session, their counters
and their series and read their cards again. Settings the monitor cannot use stop it at its
start with a message that says why. promtool checks the exposition; its absence is a failure.

    facility_test.py --monitor PATH --simulator PATH --frame FILE
"""

import argparse
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from service_manager_test import Failure, Manager, read_line  # noqa: E402

DEADLINE = 30.0


def frame_file(port, name=None, more=""):
    text = ("[Parms]\nConnectType=Telnet\nTelnetAddress=127.0.0.1\n"
            f"TelnetPort={port}\n")
    if name or more:
        text += "[Monitor]\n"
    if name:
        text += f"Frame={name}\n"
    return text + more


def get(port, path):
    try:
        with urllib.request.urlopen(f"http://127.0.0.1:{port}{path}", timeout=10) as answer:
            return answer.status, answer.read().decode()
    except urllib.error.HTTPError as error:
        return error.code, error.read().decode(errors="replace")


def series(exposition, name):
    for line in exposition.splitlines():
        if line.startswith(name + " "):
            return float(line.split(" ")[1])
    return None


def wait_until(what, check, limit=DEADLINE):
    deadline = time.monotonic() + limit
    last = None
    while time.monotonic() < deadline:
        last = check()
        if last:
            return last
        time.sleep(0.1)
    raise Failure(f"{what}: not within {limit:.0f} s (last: {last!r})")


def sessions(log, frame):
    """The Telnet sessions a frame's commands came over, in the simulator's log."""
    found = set()
    for line in log.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3 and parts[1].startswith(f"{frame}/"):
            found.add(parts[1])
    return found


def commands_of(log, frame):
    return [line.split(" ", 2)[2] for line in log.splitlines()
            if len(line.split(" ", 2)) == 3 and line.split(" ", 2)[1].startswith(f"{frame}/")]


def refusals(monitor, work):
    """Settings the monitor cannot use: it stops at once, saying why."""
    folder = work / "refused"
    cases = []

    def case(what, files, args, said):
        cases.append((what, files, args, said))

    case("a folder that is not there", {}, ["--config-dir", str(folder / "missing")],
         "cannot read the configuration folder")
    case("an empty folder", {"notes.txt": "no frame"}, ["--config-dir", str(folder)],
         "holds no *.conf file")
    case("two files naming one frame", {"a.conf": frame_file(23, "studio"),
                                        "b.conf": frame_file(24, "studio")},
         ["--config-dir", str(folder)], 'two frames are named "studio"')
    case("a file's name and another's Frame", {"a.conf": frame_file(23),
                                               "b.conf": frame_file(24, "a")},
         ["--config-dir", str(folder)], 'two frames are named "a"')
    case("--frame over a folder", {"a.conf": frame_file(23)},
         ["--config-dir", str(folder), "--frame", "x"], "--frame names one frame")
    case("two links of one name", {},
         ["--connect", "x=telnet://127.0.0.1:23", "--connect", "x=telnet://127.0.0.1:24"],
         'two frames are named "x"')
    case("the frames name two endpoints",
         {"a.conf": frame_file(23, more="Listen=127.0.0.1:9300\n"),
          "b.conf": frame_file(24, more="Listen=127.0.0.1:9301\n")},
         ["--config-dir", str(folder)], "two endpoints")
    case("a settings file that is not there", {},
         ["--config", str(folder / "gone.conf"), "--config", str(folder / "a.conf")],
         "cannot read the configuration file")
    for what, files, args, said in cases:
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir()
        for name, text in files.items():
            (folder / name).write_text(text)
        run = subprocess.run([monitor, "--listen", "127.0.0.1:0", *args], capture_output=True,
                             text=True, timeout=20,
                             env=dict(os.environ, HOME=str(work), XDG_CONFIG_HOME=str(work)))
        if run.returncode != 2 or said not in run.stderr:
            raise Failure(f"{what}: exit {run.returncode}, said {run.stderr.strip()!r}; "
                          f"expected 2 and {said!r}")
        if "listening on" in run.stdout:
            raise Failure(f"{what}: the monitor listened before refusing")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--monitor", required=True)
    parser.add_argument("--simulator", required=True)
    parser.add_argument("--frame", required=True)
    args = parser.parse_args()
    promtool = shutil.which("promtool")
    if not promtool:
        raise Failure("promtool not found: scripts/setup.sh installs Debian's prometheus")

    children = []
    with tempfile.TemporaryDirectory(prefix="tessivar-facility-") as work:
        work = Path(work)
        try:
            refusals(args.monitor, work)

            sim = subprocess.Popen(
                [args.simulator, "--frame", args.frame, "--copies", "4", "--telnet-port", "0",
                 "--control-port", "0", "--log", str(work / "commands.log")],
                stdout=subprocess.PIPE, text=True)
            children.append(sim)
            telnet = {}
            for number in range(1, 5):
                telnet[number] = int(read_line(sim, rf"frame {number} telnet port (\d+)",
                                               "the simulator").group(1))

            frames = work / "frames.d"
            frames.mkdir()
            # Named by the file, by [Monitor] Frame, by the file again.
            (frames / "a.conf").write_text(frame_file(telnet[1]))
            (frames / "second.conf").write_text(frame_file(telnet[2], "b"))
            (frames / "c.conf").write_text(frame_file(telnet[3]))
            (frames / "README").write_text("not a frame")

            manager = Manager(work / "notify")
            children.append(manager)
            env = dict(os.environ, HOME=str(work), XDG_CONFIG_HOME=str(work / "config"),
                       NOTIFY_SOCKET=str(work / "notify"), WATCHDOG_USEC="3000000")
            env.pop("WATCHDOG_PID", None)
            monitor = subprocess.Popen(
                [args.monitor, "--config-dir", str(frames), "--listen", "127.0.0.1:0",
                 "--log-dir", str(work / "logs")],
                stdout=subprocess.PIPE, stderr=open(work / "monitor.err", "w"), text=True,
                env=env)
            children.append(monitor)
            port = int(read_line(monitor, r"listening on http://127\.0\.0\.1:(\d+)/",
                                 "the monitor").group(1))

            manager.wait_for("READY=1")
            manager.wait_for("STATUS=3 frames: 3 connected")
            manager.wait_for("WATCHDOG=1")
            status, health = wait_until("every frame healthy", lambda: (
                (lambda r: r if r[0] == 200 else None)(get(port, "/healthz"))))
            if health != "a: connected\nb: connected\nc: connected\n":
                raise Failure(f"/healthz: {health!r}")
            status, one = get(port, "/healthz?frame=b")
            if (status, one) != (200, "connected\n"):
                raise Failure(f"/healthz?frame=b: {status} {one!r}")

            def exposition():
                status, text = get(port, "/metrics")
                if status != 200:
                    raise Failure(f"/metrics answered {status}")
                return text

            wait_until("every frame's cards exported", lambda: all(
                series(exposition(), f'tessivar_card_online{{frame="{f}",kind="output",'
                                     'card="3"}') == 1 for f in "abc"))
            checked = subprocess.run([promtool, "check", "metrics"], input=exposition(),
                                     capture_output=True, text=True, timeout=60)
            if checked.returncode != 0:
                raise Failure(f"promtool check metrics: {checked.stdout}{checked.stderr}")

            before = exposition()
            kept = {f: (series(before, f'tessivar_commands_total{{frame="{f}"}}'),
                        series(before, f'tessivar_reconnects_total{{frame="{f}"}}'))
                    for f in "ab"}
            log = (work / "commands.log").read_text(errors="replace")
            kept_sessions = {number: sessions(log, number) for number in (1, 2)}
            roll_calls = {number: commands_of(log, number).count("RC I,A") for number in (1, 2)}
            _, events = get(port, "/events?frame=c")
            if not events:
                raise Failure("frame c has no events to keep")

            # A frame added, one removed, then the reload.
            (frames / "d.conf").write_text(frame_file(telnet[4]))
            (frames / "c.conf").unlink()
            began = time.monotonic()
            monitor.send_signal(signal.SIGHUP)
            reloading = manager.wait_for("RELOADING=1", after=began)
            manager.wait_for("READY=1", after=reloading)
            wait_until("the folder's frames healthy", lambda: get(port, "/healthz") ==
                       (200, "a: connected\nb: connected\nd: connected\n"))
            manager.wait_for("STATUS=3 frames: 3 connected", after=reloading)
            after = exposition()
            if 'frame="c"' in after:
                raise Failure("the removed frame's series are still exported")
            if get(port, "/healthz?frame=c")[0] != 404:
                raise Failure("/healthz?frame=c answers for a frame no longer watched")
            status, kept_events = get(port, "/events?frame=c")
            if status != 200 or kept_events.splitlines()[:1] != events.splitlines()[:1]:
                raise Failure(f"the removed frame's events are gone: {status} {kept_events!r}")
            for line in get(port, "/events")[1].splitlines():
                if "frame" not in json.loads(line):
                    raise Failure(f"an event without its frame: {line}")

            log = wait_until("the removed frame's close sequence and the others' roll calls",
                             lambda: (lambda text: text if commands_of(text, 3)[-1:] == ["\\x16"]
                                      and all(commands_of(text, n).count("RC I,A") >
                                              roll_calls[n] for n in (1, 2)) else None)(
                                 (work / "commands.log").read_text(errors="replace")))
            for number, name in ((1, "a"), (2, "b")):
                if sessions(log, number) != kept_sessions[number]:
                    raise Failure(f"frame {name} was connected anew: its sessions "
                                  f"{kept_sessions[number]} became {sessions(log, number)}")
                commands, reconnects = kept[name]
                now = exposition()
                if series(now, f'tessivar_commands_total{{frame="{name}"}}') < commands:
                    raise Failure(f"frame {name}'s command count started again")
                if series(now, f'tessivar_reconnects_total{{frame="{name}"}}') != reconnects:
                    raise Failure(f"frame {name} reconnected during the reload")
            if not sessions(log, 4):
                raise Failure("the added frame was never connected")

            monitor.send_signal(signal.SIGTERM)
            try:
                monitor.wait(timeout=10)
            except subprocess.TimeoutExpired:
                raise Failure("the monitor did not end within 10 s of SIGTERM")
            if monitor.returncode != 0:
                raise Failure(f"the monitor ended with {monitor.returncode} on SIGTERM")
            manager.wait_for("STOPPING=1")
            print(f"MonitorFacility: reload answered READY "
                  f"{manager.wait_for('READY=1', after=reloading) - reloading:.2f} s after "
                  "RELOADING")
        except Failure:
            path = work / "monitor.err"
            if path.exists():
                sys.stderr.write("--- monitor.err (last lines)\n")
                sys.stderr.write("".join(path.read_text().splitlines(True)[-40:]))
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
    print("MonitorFacility: passed")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print(f"MonitorFacility: FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
