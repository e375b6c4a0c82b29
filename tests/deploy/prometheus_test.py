"""The monitor with the real parts of a monitoring stack: the simulator serving two frames,
tessivar-monitor watching both and Debian's Prometheus (1 s scrapes) on free loopback ports,
the monitor over HTTPS with basic auth from the shipped web configuration, Prometheus scraping
it with the shipped example's lines for that (a certificate authority and a password made for
the run). Through Prometheus's own query API an "offline output 3" drill on the first frame
turns that card's online series to 0 and fires the offline alert while the second frame's
stays 1, and "online output 3" brings it back; promtool accepts the exposition of both
frames, the example configuration and the alerting rules, and passes the rules' tests; every
expression of the Grafana dashboard finds series; systemd accepts both units (per frame and
the whole facility's) and rates their exposure low. Missing prometheus, promtool, systemd-analyze or openssl is a failure:
scripts/setup.sh installs them.

    prometheus_test.py --monitor PATH --simulator PATH --deploy DIR --frame FILE
"""

import argparse
import base64
import json
import os
import re
import shutil
import secrets
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request
from pathlib import Path

FRAME_NAME = "itest"
# The second frame behind the same monitor: its series are its own.
OTHER_FRAME = "itest-b"
# systemd-analyze's exposure score times ten: the units score 1.6 ("OK"); a hardening option
# lost on the way raises it.
MOST_EXPOSURE = 20
DEADLINE = 20.0  # seconds for any one change to show through Prometheus


class Failure(Exception):
    pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def read_line(process, pattern, what, limit=10.0):
    """The first line of a child's standard output that matches, as a match."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        line = process.stdout.readline()
        if not line:
            break
        match = re.search(pattern, line)
        if match:
            return match
    raise Failure(f"{what} did not say {pattern!r}")


def http(url, timeout=5.0, context=None, credentials=None):
    """Status and body; an error status is returned, not raised."""
    request = urllib.request.Request(url)
    if credentials:
        token = base64.b64encode(f"{credentials[0]}:{credentials[1]}".encode()).decode()
        request.add_header("Authorization", f"Basic {token}")
    try:
        with urllib.request.urlopen(request, timeout=timeout, context=context) as answer:
            return answer.status, answer.read().decode()
    except urllib.error.HTTPError as error:
        return error.code, error.read().decode(errors="replace")


def make_certificates(work):
    """An authority and the monitor's certificate for 127.0.0.1 signed by it."""
    def openssl(*args):
        run_tool(["openssl", *args], "openssl " + args[0])
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
            "-keyout", str(work / "ca.key"), "-out", str(work / "ca.crt"), "-days", "2",
            "-subj", "/CN=tessivar test authority")
    openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
            "-keyout", str(work / "monitor.key"), "-out", str(work / "monitor.csr"),
            "-subj", "/CN=tessivar-monitor")
    (work / "san.ext").write_text("subjectAltName=IP:127.0.0.1,DNS:localhost\n")
    openssl("x509", "-req", "-in", str(work / "monitor.csr"), "-CA", str(work / "ca.crt"),
            "-CAkey", str(work / "ca.key"), "-CAcreateserial", "-out", str(work / "monitor.crt"),
            "-days", "2", "-extfile", str(work / "san.ext"))


def remote_job(deploy, metrics_port, work):
    """The shipped example's job for monitors on other hosts, pointed at this run's monitor,
    its authority and its password, scraping every second."""
    lines = (deploy / "prometheus.yml").read_text().splitlines()
    start = lines.index("  - job_name: tessivar-remote")
    end = start + 1
    while end < len(lines) and not lines[end].startswith("  - ") and \
            (lines[end].startswith("    ") or not lines[end].strip()):
        end += 1
    job = "\n".join(lines[start:end]) + "\n"
    replacements = [
        ("/etc/prometheus/tessivar-ca.crt", str(work / "ca.crt")),
        ("/etc/prometheus/tessivar-monitor.password", str(work / "prometheus.password")),
        ("scrape_interval: 5s", "scrape_interval: 1s"),
        ("scrape_timeout: 2s", "scrape_timeout: 1s"),
    ]
    for old, new in replacements:
        if old not in job:
            raise Failure(f"the example's tessivar-remote job has no {old!r}:\n{job}")
        job = job.replace(old, new)
    target = ("    static_configs:\n"
              f"      - targets: ['127.0.0.1:{metrics_port}']\n"
              f"        labels: {{frame: {FRAME_NAME}}}\n")
    job, found = re.subn(r"^    static_configs: \[\].*$", target.rstrip("\n"), job, flags=re.M)
    if found != 1:
        raise Failure(f"the example's tessivar-remote job has no empty static_configs:\n{job}")
    return job


def drill(port, line):
    with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
        s.sendall(line.encode() + b"\n")
        answer = b""
        while not answer.endswith(b"\n"):
            chunk = s.recv(4096)
            if not chunk:
                break
            answer += chunk
    if not answer.startswith(b"OK"):
        raise Failure(f"drill {line!r}: {answer!r}")


class Prometheus:
    def __init__(self, port):
        self.base = f"http://127.0.0.1:{port}"

    def query(self, expr):
        url = f"{self.base}/api/v1/query?" + urllib.parse.urlencode({"query": expr})
        status, body = http(url)
        data = json.loads(body)
        if data.get("status") != "success":
            raise Failure(f"query {expr!r}: {body}")
        return data["data"]["result"]

    def wait_for(self, what, check, limit=DEADLINE):
        deadline = time.monotonic() + limit
        last = None
        while time.monotonic() < deadline:
            try:
                last = check()
                if last:
                    return last
            except (OSError, ValueError) as e:  # not up yet
                last = e
            time.sleep(0.25)
        raise Failure(f"{what}: not within {limit:.0f} s (last: {last})")


def value_of(prom, expr):
    result = prom.query(expr)
    return result[0]["value"][1] if len(result) == 1 else None


def run_tool(args, what, stdin=None):
    done = subprocess.run(args, input=stdin, capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise Failure(f"{what} failed ({done.returncode}): {done.stdout}{done.stderr}")
    return done.stdout


def panel_expressions(dashboard):
    """Every query of every panel, rows' own panels too."""
    found = []

    def walk(panels):
        for panel in panels:
            for target in panel.get("targets", []):
                found.append((panel["title"], target["expr"]))
            walk(panel.get("panels", []))

    walk(dashboard["panels"])
    return found


def as_prometheus_query(expr):
    """A dashboard expression with Grafana's variables as the test frame takes them."""
    expr = expr.replace("$__rate_interval", "10s")
    expr = expr.replace("$frame", FRAME_NAME).replace("$kind", ".*")
    if "$" in expr:
        raise Failure(f"a variable the test does not know: {expr}")
    return expr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--monitor", required=True)
    parser.add_argument("--simulator", required=True)
    parser.add_argument("--deploy", required=True)
    parser.add_argument("--frame", required=True)
    args = parser.parse_args()
    deploy = Path(args.deploy)

    tools = {name: shutil.which(name)
             for name in ("prometheus", "promtool", "systemd-analyze", "openssl")}
    missing = [name for name, path in tools.items() if not path]
    if missing:
        raise Failure(f"{', '.join(missing)} not found: scripts/setup.sh installs Debian's "
                      "prometheus, systemd and openssl packages")

    # The repository's own files first: they need nothing running.
    run_tool([tools["promtool"], "check", "rules", str(deploy / "tessivar-alerts.yml")],
             "promtool check rules")
    run_tool([tools["promtool"], "test", "rules", str(deploy / "tessivar-alerts.test.yml")],
             "promtool test rules")
    run_tool([tools["promtool"], "check", "config", str(deploy / "prometheus.yml")],
             "promtool check config")
    with tempfile.TemporaryDirectory(prefix="tessivar-unit-") as units:
        # The per-frame template, as an instance, and the whole facility's unit.
        for unit, checked in (("tessivar-monitor@.service", f"tessivar-monitor@{FRAME_NAME}.service"),
                              ("tessivar-monitor.service", "tessivar-monitor.service")):
            (Path(units) / unit).write_text(
                (deploy / f"{unit}.in").read_text()
                .replace("@TESSIVAR_MONITOR_PATH@", str(Path(args.monitor).resolve())))
            path = str(Path(units) / checked)
            run_tool([tools["systemd-analyze"], "verify", path], f"systemd-analyze verify {unit}")
            run_tool([tools["systemd-analyze"], "security", "--offline=true",
                      f"--threshold={MOST_EXPOSURE}", path], f"systemd-analyze security {unit}")

    children = []
    with tempfile.TemporaryDirectory(prefix="tessivar-prometheus-") as work:
        work = Path(work)
        try:
            sim = subprocess.Popen(
                [args.simulator, "--frame", args.frame, "--copies", "2", "--telnet-port", "0",
                 "--control-port", "0", "--log", str(work / "commands.log")],
                stdout=subprocess.PIPE, text=True)
            children.append(sim)
            telnet = int(read_line(sim, r"frame 1 telnet port (\d+)", "the simulator").group(1))
            control = int(read_line(sim, r"frame 1 control port (\d+)", "the simulator").group(1))
            other = int(read_line(sim, r"frame 2 telnet port (\d+)", "the simulator").group(1))

            # The shipped web configuration with this run's certificate beside it (its paths
            # are relative) and a hash of this run's password in place of its placeholder.
            make_certificates(work)
            password = secrets.token_urlsafe(18)
            (work / "prometheus.password").write_text(password)
            hashed = run_tool([args.monitor, "--hash-password"], "--hash-password",
                              stdin=password + "\n").strip()
            web = (deploy / "web-config.yml").read_text()
            web, found = re.subn(r"^(  prometheus: ).*$", lambda m: m.group(1) + hashed, web,
                                 flags=re.M)
            if found != 1:
                raise Failure("web-config.yml has no user prometheus to give the hash to")
            (work / "web-config.yml").write_text(web)

            monitor = subprocess.Popen(
                [args.monitor, "--connect", f"{FRAME_NAME}=telnet://127.0.0.1:{telnet}",
                 "--connect", f"{OTHER_FRAME}=telnet://127.0.0.1:{other}",
                 "--listen", "127.0.0.1:0", "--log-dir", str(work),
                 "--web.config.file", str(work / "web-config.yml")],
                stdout=subprocess.PIPE, stderr=open(work / "monitor.err", "w"), text=True,
                # Never the user's own settings; the sanitizers' options pass through.
                env=dict(os.environ, HOME=str(work), XDG_CONFIG_HOME=str(work / "config")))
            children.append(monitor)
            metrics_port = int(read_line(monitor, r"listening on https://127\.0\.0\.1:(\d+)/",
                                         "the monitor").group(1))
            endpoint = Endpoint(f"https://127.0.0.1:{metrics_port}",
                                ssl.create_default_context(cafile=str(work / "ca.crt")),
                                ("prometheus", password))

            prom_port = free_port()
            # The shipped rules, with their hold times cut short so that each can fire within
            # the run.
            rules = re.sub(r"^(\s+for: )\S+$", r"\g<1>2s",
                           (deploy / "tessivar-alerts.yml").read_text(), flags=re.M)
            (work / "tessivar-alerts.yml").write_text(rules)
            config = ("global:\n  scrape_interval: 1s\n  evaluation_interval: 1s\n"
                      "rule_files:\n  - tessivar-alerts.yml\n"
                      "scrape_configs:\n" + remote_job(deploy, metrics_port, work))
            (work / "prometheus.yml").write_text(config)
            run_tool([tools["promtool"], "check", "config", str(work / "prometheus.yml")],
                     "promtool check config (the run's)")
            prometheus = subprocess.Popen(
                [tools["prometheus"], f"--config.file={work / 'prometheus.yml'}",
                 f"--storage.tsdb.path={work / 'data'}",
                 f"--web.listen-address=127.0.0.1:{prom_port}", "--log.level=warn"],
                stdout=subprocess.DEVNULL, stderr=open(work / "prometheus.err", "w"))
            children.append(prometheus)
            prom = Prometheus(prom_port)

            prom_checks(prom, endpoint, control, tools["promtool"], deploy)
        except Failure:
            for name in ("monitor.err", "prometheus.err"):
                path = work / name
                if path.exists():
                    sys.stderr.write(f"--- {name} (last lines)\n")
                    sys.stderr.write("".join(path.read_text().splitlines(True)[-30:]))
            raise
        finally:
            # Prometheus, then the monitor while its frame still listens, then the frame.
            for child in reversed(children):
                if child.poll() is None:
                    child.send_signal(signal.SIGTERM)
                try:
                    child.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    child.kill()
                    child.wait()
        # The monitor ended on SIGTERM as a service manager stops it: cleanly, the controller
        # left in verbose mode as the close sequence leaves it.
        if monitor.returncode != 0:
            raise Failure(f"the monitor ended with {monitor.returncode} on SIGTERM")
        # Each frame's last command (the log's lines name the frame: "0.5 1/telnet:1 AC").
        lines = (work / "commands.log").read_text(errors="replace").splitlines()
        for number in ("1", "2"):
            last = [line for line in lines if line.split(" ")[1].startswith(number + "/")][-1]
            if not last.endswith(" \\x16"):
                raise Failure(f"the last command frame {number} heard was not verbose-on: "
                              f"{last!r}")
    print("MonitorWithPrometheus: passed")


class Endpoint:
    """The monitor over HTTPS: its address, the authority its certificate is checked against,
    and the user and password Prometheus scrapes with."""

    def __init__(self, base, context, credentials):
        self.base = base
        self.context = context
        self.credentials = credentials

    def get(self, path, credentials="configured"):
        return http(self.base + path, context=self.context,
                    credentials=self.credentials if credentials == "configured" else credentials)


# The demo frame's own faults besides the drill's: a stopped fan of fan controller 19 and of
# power supply 4, and the controller's alarm list (a card at 78 °C, a supply fan stopped).
# Nothing else of the frame may fire (its empty slots are no offline cards, its 78 °C is not
# hot, errors counted long ago are not rising, supplies report no rails).
DEMO_FAULTS = {("TessivarFanStopped", "fan_controller", "19", "6"),
               ("TessivarFanStopped", "power_supply", "4", "2"),
               ("TessivarFrameAlarm", "", "", "overtemp"),
               ("TessivarFrameAlarm", "", "", "fan")}

# Faults thrown on the frame, the alert each must fire, and the fault event the monitor's
# /events tells of it, in the console's words (the engine judges the frame for both).
FAULT_DRILLS = [
    ("temp output 2 88", ("TessivarCardHot", "output", "2", ""),
     "OUTPUT 2 is at 88\u00b0C (81\u00b0C or more)."),
    ("fanvolts 3 1 0", ("TessivarFanStopped", "power_supply", "3", "1"),
     "POWER 3 fan 1 has stopped."),
    ("sync 1 BAD", ("TessivarSyncReferenceBad", "", "", ""),
     "Sync1 reference is lost (SYNC 1 BAD)."),
    ("temp controller 88", ("TessivarControllerHot", "", "", ""),
     "The frame controller is at 88\u00b0C (81\u00b0C or more)."),
]


def alerts(prom, state):
    return {(a["metric"]["alertname"], a["metric"].get("kind", ""), a["metric"].get("card", ""),
             a["metric"].get("fan", a["metric"].get("group", a["metric"].get("rail", ""))))
            for a in prom.query('ALERTS{alertstate="%s"}' % state)}


def prom_checks(prom, endpoint, control, promtool, deploy):
    # Prometheus reaches the monitor over TLS with the example's basic auth; its own series
    # carry the target's frame label.
    up = 'up{job="tessivar-remote",frame="%s"}' % FRAME_NAME
    prom.wait_for("the monitor up in Prometheus over HTTPS", lambda: value_of(prom, up) == "1")
    online = 'tessivar_card_online{frame="%s",kind="output",card="3"}' % FRAME_NAME
    prom.wait_for("output card 3 online in Prometheus", lambda: value_of(prom, online) == "1")
    # The second frame, scraped from the same monitor, is a frame of its own.
    other = 'tessivar_card_online{frame="%s",kind="output",card="3"}' % OTHER_FRAME
    prom.wait_for(f"{OTHER_FRAME}'s output card 3 online in Prometheus",
                  lambda: value_of(prom, other) == "1")
    if value_of(prom, 'count(tessivar_link_up{job="tessivar-remote"} == 1)') != "2":
        raise Failure("Prometheus does not have both frames' links up")

    # Without credentials, or with wrong ones, nothing; with them, an exposition promtool
    # accepts, the monitor's own series in it.
    for what, credentials in (("no credentials", None),
                              ("a wrong password", ("prometheus", "wrong")),
                              ("another user", ("grafana", endpoint.credentials[1]))):
        status, _ = endpoint.get("/metrics", credentials)
        if status != 401:
            raise Failure(f"/metrics with {what} answered {status}, not 401")
    status, exposition = endpoint.get("/metrics")
    if status != 200:
        raise Failure(f"/metrics answered {status}")
    run_tool([promtool, "check", "metrics"], "promtool check metrics", stdin=exposition)
    for family in ("tessivar_build_info", "tessivar_run_info", "process_start_time_seconds",
                   "tessivar_frame_info", "tessivar_card_last_seen_timestamp_seconds"):
        if f"\n{family}" not in exposition:
            raise Failure(f"the exposition has no {family}")
    status, _ = endpoint.get("/healthz")
    if status != 200:
        raise Failure(f"/healthz answered {status} with the link up")

    drill(control, "offline output 3")
    prom.wait_for("output card 3 offline in Prometheus", lambda: value_of(prom, online) == "0")
    if value_of(prom, other) != "1":
        raise Failure(f"{FRAME_NAME}'s offline card took {OTHER_FRAME}'s offline too")
    offline = 'ALERTS{alertname="TessivarCardOffline",alertstate="firing"}'
    prom.wait_for("TessivarCardOffline firing", lambda: prom.query(offline))
    # The demo's stopped fan is seen by its rule (pending, or firing by now).
    fan = ("TessivarFanStopped", "fan_controller", "19", "6")
    prom.wait_for("TessivarFanStopped for fan controller 19 fan 6",
                  lambda: fan in alerts(prom, "pending") | alerts(prom, "firing"))
    firing = alerts(prom, "firing")
    unexpected = firing - DEMO_FAULTS - {("TessivarCardOffline", "output", "3", "")}
    if unexpected:
        raise Failure(f"firing besides the offline card and the demo's faults: {unexpected}")
    # The dashboard's alert annotations find it too.
    dashboard = json.loads((deploy / "grafana-dashboard.json").read_text())
    for annotation in dashboard["annotations"]["list"]:
        if not prom.query(as_prometheus_query(annotation["expr"])):
            raise Failure(f"the dashboard's annotation {annotation['name']!r} finds nothing")
    status, events = endpoint.get("/events?since=0")
    if "OUTPUT 3 has gone OFFLINE." not in events:
        raise Failure(f"/events does not have the offline card: {status} {events}")
    status, events = endpoint.get(f"/events?since=0&frame={OTHER_FRAME}")
    if status != 200 or "OUTPUT 3 has gone OFFLINE." in events:
        raise Failure(f"/events?frame={OTHER_FRAME} has the other frame's card: {status} {events}")

    drill(control, "online output 3")
    prom.wait_for("output card 3 back online in Prometheus", lambda: value_of(prom, online) == "1")

    # Faults the engine judges fire their rules, and are fault events in /events.
    for line, _, _ in FAULT_DRILLS:
        drill(control, line)
    for line, alert, event in FAULT_DRILLS:
        prom.wait_for(f"{alert[0]} firing after {line!r}", lambda: alert in alerts(prom, "firing"))
        status, events = endpoint.get("/events?since=0")
        if sum(json.loads(e)["text"] == event for e in events.splitlines() if e.strip()) != 1:
            raise Failure(f"/events does not tell {event!r} once: {status} {events}")

    # The exposition with a card that came and went is still one promtool accepts.
    _, exposition = endpoint.get("/metrics")
    run_tool([promtool, "check", "metrics"], "promtool check metrics", stdin=exposition)

    empty = []
    for title, expr in panel_expressions(dashboard):
        query = as_prometheus_query(expr)
        if not prom.query(query):
            empty.append(f"{title}: {query}")
    if empty:
        raise Failure("dashboard panels whose query finds nothing:\n  " + "\n  ".join(empty))


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print(f"MonitorWithPrometheus: FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
