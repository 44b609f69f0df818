"""python3 -m kestrevane, as a user without the C++ tool runs it."""

import re
import subprocess
import sys
from pathlib import Path

import pytest

from conftest import HANG_GUARD
from fake_device import LISTING, FakeDevice

PYTHON_DIR = Path(__file__).resolve().parents[1]


def kestrevane(*arguments):
    return subprocess.run([sys.executable, "-m", "kestrevane", *arguments], cwd=PYTHON_DIR, capture_output=True,
                          text=True, timeout=HANG_GUARD)


def board_options(engine):
    return ["--sim" if engine == "sim" else "--emu", "--timeout", str(HANG_GUARD)]


def test_a_script_runs_line_by_line(engine, tmp_path):
    script = tmp_path / "blink.kv"
    script.write_text("# blink the first LED\n"
                      "/DigitalOut/new LED1 led\n"
                      "\n"
                      "/led/write 1   # on\n"
                      "/led/read\n"
                      '/Timer/new "my timer"\n'
                      "/Base/objects\n")
    run = kestrevane(*board_options(engine), "run", str(script))
    assert (run.returncode, run.stderr) == (0, "")
    assert run.stdout == "led\n\n1\nmy timer\nmy timer led\n"


def test_lines_from_the_command_line(engine):
    run = kestrevane(*board_options(engine), "/Timer/new t", "/t", "/nosuch")
    assert (run.returncode, run.stdout) == (0, "t\nstart stop reset read read_ms read_us delete\n\n")


def test_an_image_is_given_as_emu_equals_and_a_line_like_one_gets_a_note(bin_dir):
    image = str(bin_dir / "Kestrevane_I2cLcd.bin")
    run = kestrevane("--timeout", str(HANG_GUARD), f"--emu={image}", "/Base")
    assert (run.returncode, run.stdout, run.stderr) == (0, "clear objects\n", "")
    # As with the C++ tool, a bare --emu takes no image: the word is a line, and says so.
    run = kestrevane("--timeout", str(HANG_GUARD), "--emu", image, "/Base")
    assert (run.returncode, run.stdout) == (0, "\nclear objects\n")
    assert f'note: "{image}" looks like a firmware image but is sent as a command line; an image is given as --emu={image}' in run.stderr


@pytest.mark.parametrize("line, note", [
    ("/led/wirte 1", 'led has no method "wirte" (did you mean "write"?); it has: write read delete'),
    ("/digitalout/new LED2", 'the board has no object or class "digitalout" (did you mean "DigitalOut"?)'),
    ("/DigitalOut/new led2", '"led2" names no pin: the board reads it as NC (docs/pins.md)'),
    ("/BusOut/new p21 p22 leds", '"leds" names no pin: the board reads it as NC (docs/pins.md); a bus takes its name'),
    ("Base", "a command starts with '/': the board answers this line with its full listing"),
    ("/led/read", None),
    ("/DigitalOut/new P1_18", None),
])
def test_what_the_board_leaves_silent_gets_the_cpp_tools_note(engine, line, note):
    run = kestrevane(*board_options(engine), "/DigitalOut/new LED1 led", line)
    assert run.returncode == 0
    assert (f"kestrevane: note: {note}" in run.stderr) if note else run.stderr == ""


def test_a_listing_cut_at_255_characters_gets_a_note(engine, tmp_path):
    script = tmp_path / "many.kv"
    script.write_text("/Timer/new\n" * 30 + "/Base/objects\n")
    run = kestrevane(*board_options(engine), "run", str(script))
    assert run.returncode == 0
    assert (f"kestrevane: {script}:31: note: the answer stops at 255 characters: it names the newest 21 objects on "
            "the board; older ones may not be listed") in run.stderr


def test_a_refused_script_line_is_named_before_the_board_is_touched(engine, tmp_path):
    script = tmp_path / "long.kv"
    script.write_text("/DigitalOut/new LED1 led\n/Timer/new " + "x" * 250 + "\n")
    run = kestrevane(*board_options(engine), "run", str(script))
    assert run.returncode == 1 and run.stdout == ""
    assert run.stderr == f"kestrevane: {script}:2: the line has 261 characters; the board takes at most 254 in one command\n"


def test_a_fatal_stop_ends_the_run_with_the_line_and_the_message(engine, tmp_path):
    script = tmp_path / "fatal.kv"
    script.write_text("/DigitalOut/new LED1 led\n/AnalogIn/new p5\n/led/read\n")
    run = kestrevane(*board_options(engine), "--force", "run", str(script))
    assert (run.returncode, run.stdout) == (1, "led\n")
    assert run.stderr.endswith(f"kestrevane: {script}:2: kestrevane-{engine} stopped (status 1): "
                               "pinmap not found for peripheral\n")


@pytest.mark.parametrize("arguments, message", [
    ([], "nothing to send"),
    (["--sim", "run"], "run takes one FILE"),
    (["--sim", "--emu", "/Base"], "not allowed with argument"),
    (["--port", "/dev/ttyACM0", "--sim", "/Base"], "--port and a virtual board"),
    (["--timeout", "0", "--sim", "/Base"], "wants a positive number"),
    (["--bogus", "/Base"], "unrecognized arguments: --bogus"),
])
def test_bad_usage_is_status_2_with_one_error_line(arguments, message):
    run = kestrevane(*arguments)
    assert run.returncode == 2 and run.stdout == ""
    assert message in run.stderr.splitlines()[-1]


@pytest.mark.parametrize("arguments, message", [
    (["--sim", "run", "/nonexistent/script.kv"], "kestrevane: cannot read /nonexistent/script.kv: No such file"),
    (["--port", "/nonexistent/tty", "/Base"], "kestrevane: cannot open /nonexistent/tty: No such file"),
    (["--sim", "a\nb"], "kestrevane: a command line cannot hold a line feed"),
])
def test_failures_are_status_1_with_one_error_line(arguments, message):
    run = kestrevane(*arguments)
    assert run.returncode == 1 and run.stdout == ""
    assert run.stderr.startswith(message) and run.stderr.count("\n") == 1


def test_help_and_version():
    help_run = kestrevane("--help")
    assert help_run.returncode == 0
    assert "run FILE" in help_run.stdout and "KESTREVANE_PORT" in help_run.stdout
    version_run = kestrevane("--version")
    assert version_run.returncode == 0 and version_run.stdout.startswith("python3 -m kestrevane ")


def test_control_characters_in_answers_reach_no_terminal_raw():
    # C1 controls, a lone CR and a tab are text (C0 and DEL make an answer garbled), but they
    # are escaped before they are printed.
    device = FakeDevice(LISTING, b"\n", b"\xc2\x9b31m\rover\tx\n")
    try:
        run = kestrevane("--port", device.device, "--timeout", str(HANG_GUARD), "/a")
    finally:
        device.close()
    assert (run.returncode, run.stdout) == (0, "\\x9b31m\\rover\\tx\n")


def test_without_pyserial_a_port_says_what_to_install_and_virtual_boards_still_run(engine):
    # -S leaves out the site directories, where Debian's pyserial is.
    bare = [sys.executable, "-S", "-m", "kestrevane"]
    run = subprocess.run(bare + ["--port", "/dev/ttyACM0", "/Base"], cwd=PYTHON_DIR, capture_output=True, text=True,
                         timeout=HANG_GUARD)
    assert (run.returncode, run.stdout) == (1, "")
    assert run.stderr == ("kestrevane: a serial port needs pyserial: install it with 'sudo apt-get install python3-serial' "
                          "(or 'pip install pyserial')\n")
    run = subprocess.run(bare + board_options(engine) + ["/Base"], cwd=PYTHON_DIR, capture_output=True, text=True,
                         timeout=HANG_GUARD)
    assert (run.returncode, run.stdout) == (0, "clear objects\n")


def test_every_tool_shows_one_version(bin_dir):
    python_tool = kestrevane("--version").stdout.split()
    for program in ("kestrevane", "kestrevane-sim", "kestrevane-emu"):
        shown = subprocess.run([str(bin_dir / program), "--version"], capture_output=True, text=True,
                               timeout=HANG_GUARD).stdout.split()
        assert shown[-1] == python_tool[-1], f"{program} shows {shown}, python3 -m kestrevane {python_tool}"


def test_a_script_pauses_asks_the_probe_and_strict_ends_at_a_note(engine, tmp_path):
    script = tmp_path / "blink.kv"
    script.write_text("/DigitalOut/new LED1 led\n/led/write 1\n.level LED1\n.wait 1\n.bogus\n"
                      "/led/write on\n/led/read\n")
    run = kestrevane(*board_options(engine), "run", str(script))
    assert (run.returncode, run.stdout.split("\n")[:3]) == (0, ["led", "", "1"])
    assert run.stdout.split("\n")[3].startswith("error:")  # the probe's refusal, as it gives it
    assert f"{script}:6: note: \"on\" is no number" in run.stderr
    strict = kestrevane(*board_options(engine), "run", str(script), "--strict")
    assert strict.returncode == 1 and strict.stdout.count("\n") == 5  # up to /led/write on's answer


def test_a_wait_that_is_no_whole_number_is_refused_before_the_board_is_touched(tmp_path):
    script = tmp_path / "bad.kv"
    script.write_text("/DigitalOut/new LED1 led\n.wait 1.5\n")
    run = kestrevane("--port", "/nonexistent/tty", "run", str(script))
    assert (run.returncode, run.stderr) == (
        1, f'kestrevane: {script}:2: .wait wants a whole number of milliseconds (at most a day): ".wait 1.5"\n')


def test_a_real_boards_script_asking_the_probe_is_told_there_is_none(tmp_path):
    device = FakeDevice(LISTING, b"\n")
    script = tmp_path / "probe.kv"
    script.write_text(".level LED1\n")
    try:
        run = kestrevane("--port", device.device, "--timeout", str(HANG_GUARD), "run", str(script))
    finally:
        device.close()
    assert (run.returncode, run.stderr) == (
        1, f"kestrevane: {script}:1: {device.device} has no probe: only a virtual board (--sim, --emu) has one\n")


# What the C++ tool notes, line for line: unknown words, numbers and pins read otherwise than
# typed, the firmware's own loose pin reading.
SAME_NOTES = ["/PwmOut/new p21 pw", "/DigitalOut/new LED1 led", "/Serial/new p9 p10 ser", "/AnalogOut/new p18 ao",
              "/pw/write 30%", "/pw/period 1ms", "/led/write on", "/led/write 1.5", "/pw/write 1.5", "/led/write 0x1F",
              "/ser/putc 'A'", "/ser/putc A", "/ao/write_u16 -1x", "/pw/write 1e-3ms", "/pw/write .5%",
              "/pw/write inf", "/pw/write 0x1p-2", "/pw/write nanx", "/led/write 09", "/led/write 0x",
              "/led/write '\\x41'z", "/led/write -", "/led/write 99999999999x", "/pw/write  ,  0.5x",
              "/DigitalOut/new p05", "/DigitalOut/new P0_40", "/DigitalOut/new Lxx1", "/DigitalOut/new led1",
              "/DigitalOut/new P5_0", "/DigitalOut/new p301", "/DigitalOut/new NC", "/DigitalOut/new P1",
              "/BusOut/new p21,p22 Uxx", "/led/wirte", "/Led/read", "/Timer", "Base", "/Base/objects", "/x.elf",
              "/led/x.bin", "/SPI/new p5 p6 p8"]  # the last one is held back: it would stop the board


def test_the_notes_are_the_cpp_tools(bin_dir):
    cpp = subprocess.run([str(bin_dir / "kestrevane"), "--sim", "--timeout", str(HANG_GUARD), *SAME_NOTES],
                         capture_output=True, text=True, timeout=HANG_GUARD)
    python = kestrevane("--sim", "--timeout", str(HANG_GUARD), *SAME_NOTES)
    # Names made up by the board are addresses, which differ from run to run.
    made_up = re.compile(r"obj[0-9A-F]{8}")
    assert (python.returncode, made_up.sub("obj", python.stdout)) == (cpp.returncode, made_up.sub("obj", cpp.stdout))
    assert python.stderr == cpp.stderr and python.stderr.count("note:") > 20


def test_a_line_that_would_stop_the_board_is_held_back_unless_forced(engine):
    held = kestrevane(*board_options(engine), "/DigitalOut/new LED1 led", "/PwmOut/new p5 pw", "/led/read")
    assert (held.returncode, held.stdout) == (1, "led\n")
    assert held.stderr == ('kestrevane: "p5" has no pwm signal, so the board would stop at this line and lose every '
                           "object; PwmOut takes p21 p22 p23 p24 p25 p26 LED1 LED2 LED3 LED4 there (docs/pins.md); "
                           "not sent (--force sends it)\n")
    forced = kestrevane(*board_options(engine), "--force", "/PwmOut/new p5 pw")
    assert forced.returncode == 1 and "note: \"p5\" has no pwm signal" in forced.stderr
    assert "pinmap not found for peripheral" in forced.stderr
