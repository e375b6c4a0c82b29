"""The monitor with the real parts of a monitoring stack: the simulator, tessivar-monitor and
Debian's Prometheus (1 s scrapes) on free loopback ports. Through Prometheus's own query API an
"offline output 3" drill turns that card's online series to 0 and fires the offline alert, and
"online output 3" brings it back; promtool accepts the exposition, the example configuration
and the alerting rules, and passes the rules' tests; every expression of the Grafana dashboard
finds series; systemd accepts the unit and rates its exposure low. Missing prometheus,
promtool or systemd-analyze is a failure: scripts/setup.sh installs them.

    prometheus_test.py --monitor PATH --simulator PATH --deploy DIR --frame FILE
"""

import argparse
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request
from pathlib import Path

FRAME_NAME = "itest"
# systemd-analyze's exposure score times ten: the unit scores 1.6 ("OK"); a hardening option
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


def http(url, timeout=5.0):
    with urllib.request.urlopen(url, timeout=timeout) as answer:
        return answer.status, answer.read().decode()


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

    tools = {name: shutil.which(name) for name in ("prometheus", "promtool", "systemd-analyze")}
    missing = [name for name, path in tools.items() if not path]
    if missing:
        raise Failure(f"{', '.join(missing)} not found: scripts/setup.sh installs Debian's "
                      "prometheus and systemd packages")

    # The repository's own files first: they need nothing running.
    run_tool([tools["promtool"], "check", "rules", str(deploy / "tessivar-alerts.yml")],
             "promtool check rules")
    run_tool([tools["promtool"], "test", "rules", str(deploy / "tessivar-alerts.test.yml")],
             "promtool test rules")
    run_tool([tools["promtool"], "check", "config", str(deploy / "prometheus.yml")],
             "promtool check config")
    with tempfile.TemporaryDirectory(prefix="tessivar-unit-") as units:
        template = Path(units) / "tessivar-monitor@.service"
        template.write_text((deploy / "tessivar-monitor@.service.in").read_text()
                            .replace("@TESSIVAR_MONITOR_PATH@", str(Path(args.monitor).resolve())))
        instance = str(Path(units) / f"tessivar-monitor@{FRAME_NAME}.service")
        run_tool([tools["systemd-analyze"], "verify", instance], "systemd-analyze verify")
        run_tool([tools["systemd-analyze"], "security", "--offline=true",
                  f"--threshold={MOST_EXPOSURE}", instance], "systemd-analyze security")

    children = []
    with tempfile.TemporaryDirectory(prefix="tessivar-prometheus-") as work:
        work = Path(work)
        try:
            sim = subprocess.Popen(
                [args.simulator, "--frame", args.frame, "--telnet-port", "0", "--control-port",
                 "0", "--log", str(work / "commands.log")],
                stdout=subprocess.PIPE, text=True)
            children.append(sim)
            telnet = int(read_line(sim, r"telnet port (\d+)", "the simulator").group(1))
            control = int(read_line(sim, r"control port (\d+)", "the simulator").group(1))

            monitor = subprocess.Popen(
                [args.monitor, "--connect", f"telnet://127.0.0.1:{telnet}", "--frame",
                 FRAME_NAME, "--listen", "127.0.0.1:0", "--log-dir", str(work)],
                stdout=subprocess.PIPE, stderr=open(work / "monitor.err", "w"), text=True,
                # Never the user's own settings; the sanitizers' options pass through.
                env=dict(os.environ, HOME=str(work), XDG_CONFIG_HOME=str(work / "config")))
            children.append(monitor)
            metrics_port = int(read_line(monitor, r"listening on http://127\.0\.0\.1:(\d+)/",
                                         "the monitor").group(1))
            metrics_url = f"http://127.0.0.1:{metrics_port}"

            prom_port = free_port()
            shutil.copy(deploy / "tessivar-alerts.yml", work / "tessivar-alerts.yml")
            (work / "prometheus.yml").write_text(
                "global:\n  scrape_interval: 1s\n  evaluation_interval: 1s\n"
                "rule_files:\n  - tessivar-alerts.yml\n"
                "scrape_configs:\n  - job_name: tessivar\n    scrape_interval: 1s\n"
                "    scrape_timeout: 1s\n    static_configs:\n"
                f"      - targets: ['127.0.0.1:{metrics_port}']\n")
            prometheus = subprocess.Popen(
                [tools["prometheus"], f"--config.file={work / 'prometheus.yml'}",
                 f"--storage.tsdb.path={work / 'data'}",
                 f"--web.listen-address=127.0.0.1:{prom_port}", "--log.level=warn"],
                stdout=subprocess.DEVNULL, stderr=open(work / "prometheus.err", "w"))
            children.append(prometheus)
            prom = Prometheus(prom_port)

            prom_checks(prom, metrics_url, control, tools["promtool"], deploy)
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
        last = (work / "commands.log").read_text(errors="replace").splitlines()[-1]
        if not last.endswith(" \\x16"):
            raise Failure(f"the last command the frame heard was not verbose-on: {last!r}")
    print("MonitorWithPrometheus: passed")


def prom_checks(prom, metrics_url, control, promtool, deploy):
    online = 'tessivar_card_online{frame="%s",kind="output",card="3"}' % FRAME_NAME
    prom.wait_for("output card 3 online in Prometheus", lambda: value_of(prom, online) == "1")

    status, exposition = http(metrics_url + "/metrics")
    if status != 200:
        raise Failure(f"/metrics answered {status}")
    run_tool([promtool, "check", "metrics"], "promtool check metrics", stdin=exposition)
    status, _ = http(metrics_url + "/healthz")
    if status != 200:
        raise Failure(f"/healthz answered {status} with the link up")

    drill(control, "offline output 3")
    prom.wait_for("output card 3 offline in Prometheus", lambda: value_of(prom, online) == "0")
    offline = 'ALERTS{alertname="TessivarCardOffline",alertstate="firing"}'
    prom.wait_for("TessivarCardOffline firing", lambda: prom.query(offline))
    # That alert alone: the demo frame's empty slots are no offline cards, and nothing else of
    # it (a card at 78 °C, a stopped supply fan, errors counted long ago, supplies that report
    # no rails) is an alert of these rules.
    firing = sorted((a["metric"]["alertname"], a["metric"].get("kind", ""),
                     a["metric"].get("card", ""), a["metric"].get("rail", ""))
                    for a in prom.query('ALERTS{alertstate="firing"}'))
    if firing != [("TessivarCardOffline", "output", "3", "")]:
        raise Failure(f"firing: {firing}, not the offline alert of output card 3 alone")
    # The dashboard's alert annotations find it too.
    dashboard = json.loads((deploy / "grafana-dashboard.json").read_text())
    for annotation in dashboard["annotations"]["list"]:
        if not prom.query(as_prometheus_query(annotation["expr"])):
            raise Failure(f"the dashboard's annotation {annotation['name']!r} finds nothing")
    _, events = http(metrics_url + "/events?since=0")
    if "OUTPUT 3 has gone OFFLINE." not in events:
        raise Failure(f"/events does not have the offline card: {events}")

    drill(control, "online output 3")
    prom.wait_for("output card 3 back online in Prometheus", lambda: value_of(prom, online) == "1")

    # The exposition with a card that came and went is still one promtool accepts.
    _, exposition = http(metrics_url + "/metrics")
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
