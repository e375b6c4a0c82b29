"""A plain Python script doing what the console's channel does: the yardstick an operator
would reach for first. Logs in over Telnet (empty access code), switches verbose mode off and
sends every line of FILE K times, each waiting for its reply's prompt.

    python3 telnetlib_client.py --port N --commands FILE [--repeat K]
"""

import argparse
import sys
import warnings

with warnings.catch_warnings():
    warnings.simplefilter("ignore", DeprecationWarning)
    import telnetlib


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--commands", required=True)
    parser.add_argument("--repeat", type=int, default=1)
    args = parser.parse_args()
    with open(args.commands, encoding="latin-1") as f:
        commands = [line.rstrip("\r\n").encode("latin-1") for line in f if line.strip()]

    link = telnetlib.Telnet("127.0.0.1", args.port, timeout=10)
    link.read_until(b"Enter access code", timeout=10)
    link.write(b"\r\n")
    link.read_until(b">", timeout=10)
    link.write(b"\x14")
    for _ in range(args.repeat):
        for command in commands:
            link.write(command + b"\r")
            reply = link.read_until(b"\n>", timeout=10)
            if not reply.endswith(b"\n>"):
                print(f"no prompt after {command!r}", file=sys.stderr)
                return 1
    link.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
