"""A stand-in engine for kestrevane-replay's own test: a console that answers each line with
one line, except where the line asks it to break the promise, and a probe that says what a
real board's probe says about its state. Lines:

  twice   answered with two lines (one command, two answers)
  vanish  answered, and then the process ends (a stop the answer hides)
  quiet   no answer: the board waits for input, as a getc on the console does
  first   the line itself on a fresh board; two lines on one that has answered lines before
          (each input must start on fresh boards)
  else    the line itself

With --slow-start the probe says "running" for a while after the console is ready, as
kestrevane-emu's does while it still translates the code that reads the first line.
"""

import os
import socket
import sys
import threading
import time

SLOW_START_SECONDS = 0.3
ready_at = time.monotonic() + (SLOW_START_SECONDS if "--slow-start" in sys.argv else 0)
state = {"arrived": 0, "transmitted": 0, "waiting": False}
lock = threading.Lock()


def probe_answer(request):
    words = request.split()
    with lock:
        if request == "uart 0 baud":
            return "115200"
        if request == "uart 0 arrived":
            return str(state["arrived"])
        if request == "uart 0 transmitted":
            return str(state["transmitted"])
        if request == "state":
            return "waiting uart 0" if state["waiting"] and time.monotonic() >= ready_at else "running"
    if len(words) >= 3 and words[0] == "uart" and words[2] == "send":
        return "ok"
    if request in ("heap", "stack", "instructions"):
        return "error: not measured"
    return "0"


def serve_probe(path):
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path)
    listener.listen(4)
    while True:
        client, _ = listener.accept()
        threading.Thread(target=serve_client, args=(client,), daemon=True).start()


def serve_client(client):
    with client, client.makefile("rwb", buffering=0) as stream:
        for request in stream:
            stream.write(probe_answer(request.decode().rstrip("\r\n")).encode() + b"\n")


def answer(line, answered_before):
    if line == b"twice" or (line == b"first" and answered_before):
        return b"one\ntwo\n"
    if line in (b"vanish", b"quiet"):
        return b"gone\n" if line == b"vanish" else b""
    return line + b"\n"


def main():
    path = sys.argv[sys.argv.index("--probe") + 1]
    threading.Thread(target=serve_probe, args=(path,), daemon=True).start()
    pending = b""
    answered = 0
    while True:
        while b"\n" not in pending:
            # Said only once every answer is out, as a real board's probe does.
            with lock:
                state["waiting"] = True
            chunk = os.read(0, 4096)
            with lock:
                state["waiting"] = False
                state["arrived"] += len(chunk)
            if not chunk:
                return 0
            pending += chunk
        line, pending = pending.split(b"\n", 1)
        reply = answer(line, answered > 0)
        answered += 1
        with lock:
            state["transmitted"] += len(reply)
        os.write(1, reply)
        if line == b"vanish":
            return 1
        if line == b"quiet":
            # Waits for input that never comes for this line: the rest is the getc's.
            with lock:
                state["waiting"] = True
            os.read(0, 1)
            return 0


if __name__ == "__main__":
    sys.exit(main())
