#!/usr/bin/python3
"""The board page server's cost with one page open: the CPU the server and its engine take over
20 s, on a board left idle and on one whose LED the page switches four times a second.
The server looks at the board only when the engine says it has changed, so an idle board
should cost about nothing. Usage: page_server_cpu.py BIN_DIR"""

import os
import re
import select
import socket
import subprocess
import sys
import threading
import time
import urllib.parse
import urllib.request

WINDOW_S = 20
IDLE_GOAL_PERCENT = 0.5  # of a core, server and engine each, with a page open on an idle board
TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def children(pid):
    found = []
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/children") as listed:
            found += [int(child) for child in listed.read().split()]
    return found


class Page:
    """An open event stream, as a page holds it, read until closed."""

    def __init__(self, port):
        self.socket = socket.create_connection(("127.0.0.1", port), timeout=30)
        self.socket.sendall(f"GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n\r\n".encode())
        self.board_events = 0
        self.open = True
        self.reader = threading.Thread(target=self.read)
        self.reader.start()

    def read(self):
        self.socket.settimeout(0.5)
        while self.open:
            try:
                data = self.socket.recv(65536)
            except socket.timeout:
                continue
            if not data:
                break
            self.board_events += data.count(b"event: board")

    def close(self):
        self.open = False
        self.reader.join()
        self.socket.close()


def measure(bin_dir, engine, blinking):
    view = subprocess.Popen([os.path.join(bin_dir, "kestrevane"), f"--{engine}", "--timeout", "30", "view"],
                            stdout=subprocess.PIPE, text=True)
    try:
        ready, _, _ = select.select([view.stdout], [], [], 60)
        found = re.search(r"http://127\.0\.0\.1:(\d+)/", view.stdout.readline() if ready else "")
        if not found:
            raise RuntimeError("kestrevane view printed no address")
        port = int(found.group(1))

        def console(line):
            body = urllib.parse.urlencode({"line": line}).encode()
            request = urllib.request.Request(f"http://127.0.0.1:{port}/api/console", data=body,
                                             headers={"Content-Type": "application/x-www-form-urlencoded"})
            urllib.request.urlopen(request, timeout=30).read()

        page = Page(port)
        time.sleep(2)  # the first looks of the page, then the board at rest
        if blinking:
            console("/DigitalOut/new LED1 led")
        processes = [view.pid] + children(view.pid)
        before = [cpu_seconds(pid) for pid in processes]
        events_before = page.board_events
        start = time.monotonic()
        level = 0
        while time.monotonic() - start < WINDOW_S:
            if blinking:
                level ^= 1
                console(f"/led/write {level}")
                time.sleep(0.25)
            else:
                time.sleep(0.5)
        elapsed = time.monotonic() - start
        spent = [cpu_seconds(pid) - was for pid, was in zip(processes, before)]
        events = page.board_events - events_before
        page.close()
        return 100 * spent[0] / elapsed, 100 * sum(spent[1:]) / elapsed, events
    finally:
        view.terminate()
        view.wait(30)
        view.stdout.close()


def main():
    bin_dir = sys.argv[1]
    for engine in ("sim", "emu"):
        for blinking in (False, True):
            server, board, events = measure(bin_dir, engine, blinking)
            what = "LED switched 4 times a second" if blinking else "idle board"
            line = (f"board page, one page open, {what}, {engine}: server {server:.1f} % of a core, "
                    f"engine {board:.1f} %, {events} board events in {WINDOW_S} s")
            if not blinking:
                verdict = "MET" if server <= IDLE_GOAL_PERCENT else "MISSED"
                line += f"; server goal <= {IDLE_GOAL_PERCENT} %: {verdict}"
            print(line, flush=True)


if __name__ == "__main__":
    main()
