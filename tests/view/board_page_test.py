"""The board page in a real browser: headless Chromium driven through chromedriver.

Run as: board_page_test.py --tool KESTREVANE --out DIR [--emu IMAGE]
One `kestrevane view` and one browser serve every case; the cases use pins of their own, so
they do not depend on each other's order. Every wait is on a condition, with a guard against
hangs only.
"""

import argparse
import http.client
import os
import re
import select
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import unittest

from view_process import probe_path_of, start_view
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

HANG_GUARD_S = 60
ARGS = None


def chromium_options(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--window-size=1280,1000", "--user-data-dir=" + profile):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return options


def sigrok(path, decoder, shown):
    """What sigrok-cli decodes (it exits 0 whatever it finds: its text is what counts)."""
    return subprocess.run(["sigrok-cli", "-I", "vcd:compress=1000000", "-i", path, "-P", decoder, "-A", shown],
                          capture_output=True, text=True, timeout=HANG_GUARD_S).stdout


def hex_lines(decoded):
    """(line, value) of lines like "uart-1: 4B" or "i2c-1: Data write: 40"."""
    found = []
    for line in decoded.splitlines():
        word = line.rsplit(": ", 1)[-1]
        if re.fullmatch(r"[0-9A-F]+", word):
            found.append((line, int(word, 16)))
    return found


def sigrok_values(vcd, decoder, shown, is_path=False):
    if is_path:
        return [value for _, value in hex_lines(sigrok(vcd, decoder, shown))]
    with tempfile.NamedTemporaryFile("w", suffix=".vcd") as file:
        file.write(vcd)
        file.flush()
        return [value for _, value in hex_lines(sigrok(file.name, decoder, shown))]


class PageCase(unittest.TestCase):
    """One `kestrevane view` on `board` (its board options) and a browser with a fresh profile."""

    @classmethod
    def open_page(cls, board):
        cls.view, cls.port = start_view(ARGS.tool, board, HANG_GUARD_S)
        cls.url = "http://127.0.0.1:%d/" % cls.port
        cls.profile = tempfile.mkdtemp(prefix="kv-chromium-")
        service = Service(shutil.which("chromedriver"))
        cls.driver = webdriver.Chrome(service=service, options=chromium_options(cls.profile))
        cls.driver.set_script_timeout(HANG_GUARD_S)

    def tearDown(self):
        # A script error on the page fails the case that caused it.
        errors = [entry["message"] for entry in self.driver.get_log("browser") if entry["level"] == "SEVERE"]
        self.assertEqual(errors, [])

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.profile, ignore_errors=True)
        cls.view.send_signal(signal.SIGTERM)
        cls.view.wait(HANG_GUARD_S)
        cls.view.stdout.close()


class BoardPage(PageCase):
    @classmethod
    def setUpClass(cls):
        cls.engine = "sim" if ARGS.emu is None else "emu"
        cls.open_page(["--sim"] if ARGS.emu is None else ["--emu=" + ARGS.emu])

    def setUp(self):
        self.driver.get(self.url)
        self.wait_for(lambda d: d.find_element(By.ID, "link-state").text == "live")
        self.wait_for(lambda d: d.execute_script("return window.kvBoardEvents || 0") > 0)

    # ---- helpers ------------------------------------------------------------------------

    def wait_for(self, condition, message=""):
        return WebDriverWait(self.driver, HANG_GUARD_S, poll_frequency=0.02).until(condition, message)

    def pin(self, name):
        return self.driver.find_element(By.CSS_SELECTOR, '[data-pin="%s"]' % name)

    def wait_pin(self, name, attribute, value):
        self.wait_for(lambda d: self.pin(name).get_attribute(attribute) == value,
                      "%s %s never became %r" % (name, attribute, value))

    def type_line(self, line):
        """Types a line into the console pane; returns the answer line shown for it."""
        log = self.driver.find_element(By.ID, "console-log")
        before = len(log.find_elements(By.CLASS_NAME, "line"))
        box = self.driver.find_element(By.ID, "console-line")
        box.send_keys(line)
        box.send_keys(Keys.ENTER)
        self.wait_for(lambda d: len(log.find_elements(By.CLASS_NAME, "line")) >= before + 2)
        lines = log.find_elements(By.CLASS_NAME, "line")
        self.assertEqual(lines[before].text, ("kv> " + line).strip())
        return lines[before + 1].text

    def display_line(self, n):
        return self.driver.find_element(By.ID, "display").get_attribute("data-line%d" % n).strip()

    def detail(self, selector, attribute=None):
        """Waits for an element of the details pane; its text, or its attribute. Read in one
        step: the pane is rebuilt whenever what it shows changes."""
        return self.wait_for(lambda d: d.execute_script(
            "const e = document.querySelector('#details-body ' + arguments[0]);"
            "return e ? (arguments[1] ? e.getAttribute(arguments[1]) : e.textContent) : null;", selector, attribute))

    def click_pin(self, name):
        self.pin(name).find_element(By.CLASS_NAME, "pin-body").click()

    def pin_opacity(self, name):
        body = self.pin(name).find_element(By.CLASS_NAME, "pin-body")
        return float(body.value_of_css_property("fill-opacity"))

    # ---- cases --------------------------------------------------------------------------

    def test_page_shows_the_module_leds_and_display(self):
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "g.pin:not(.console-pin)")), 40)
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "circle.led")), 4)
        self.assertEqual(self.pin("p5").text, "p5")
        self.assertEqual(self.pin("p30").get_attribute("data-function"), "gpio-in")
        self.wait_for(lambda d: self.display_line(0) == "Kestrevane mode")
        self.assertEqual(self.display_line(1), "wait for command")
        cells = self.driver.find_elements(By.CSS_SELECTOR, '.display-char[data-line="0"]')
        self.assertEqual(len(cells), 16)
        self.assertEqual("".join(c.text for c in cells[:10]), "Kestrevane")

    def test_led_lights_and_pin_colours_follow_new_and_delete(self):
        self.assertEqual(self.type_line("/DigitalOut/new LED1 led"), "led")
        self.wait_pin("LED1", "data-owner", "led")
        self.assertEqual(self.type_line("/led/write 1"), "")
        self.wait_for(lambda d: d.find_element(By.CSS_SELECTOR, '[data-led="LED1"]').get_attribute("data-lit") == "1")
        self.type_line("/led/write 0")
        self.wait_for(lambda d: d.find_element(By.CSS_SELECTOR, '[data-led="LED1"]').get_attribute("data-lit") == "0")
        # The REPL's note on what the board leaves silent, below the answer.
        self.assertEqual(self.type_line("/led/wrte 1"), "")
        note = self.driver.find_elements(By.CSS_SELECTOR, "#console-log .line")[-1].text
        self.assertTrue(note.startswith('kestrevane: note: led has no method "wrte"'), note)

        self.assertEqual(self.pin("p22").get_attribute("data-holding"), "unused")
        unused = self.pin("p22").find_element(By.CLASS_NAME, "pin-body").value_of_css_property("fill")
        self.assertEqual(self.type_line("/DigitalOut/new p22 out22"), "out22")
        self.wait_pin("p22", "data-holding", "owned")
        self.assertEqual(self.pin("p22").get_attribute("data-function"), "gpio-out")
        owned = self.pin("p22").find_element(By.CLASS_NAME, "pin-body").value_of_css_property("fill")
        self.assertNotEqual(owned, unused)
        self.assertEqual(self.pin_opacity("p22"), 1.0)
        self.type_line("/out22/delete")
        # The chip keeps the pin an output; the page shows that no object holds it now.
        self.wait_pin("p22", "data-holding", "left")
        self.assertEqual(self.pin("p22").get_attribute("data-function"), "gpio-out")
        self.assertLess(self.pin_opacity("p22"), 1.0)

    def test_clicking_a_digital_input_cycles_its_drive(self):
        self.assertEqual(self.type_line("/DigitalIn/new p8 x"), "x")
        self.wait_pin("p8", "data-owner", "x")
        released = self.type_line("/x/read")
        for drive in ("0", "1"):
            self.click_pin("p8")
            self.wait_pin("p8", "data-outside", drive)
            self.assertEqual(self.pin("p8").get_attribute("data-level"), drive)
            self.assertEqual(self.type_line("/x/read"), drive)
        self.click_pin("p8")
        self.wait_pin("p8", "data-outside", "")
        self.assertIn("released", self.detail("tr.outside td"))
        self.assertEqual(self.type_line("/x/read"), released)

    def test_analog_slider_sets_the_input_voltage(self):
        self.assertEqual(self.type_line("/AnalogIn/new p15 ai"), "ai")
        self.wait_pin("p15", "data-function", "adc0.0")
        self.click_pin("p15")
        self.detail('input#volts[data-pin="p15"]', "data-pin")
        self.driver.execute_script("const slider = document.querySelector('input#volts');"
                                   "slider.value = 1.65; slider.dispatchEvent(new Event('change'));")
        self.wait_pin("p15", "data-extra", "1.65 V")
        self.assertAlmostEqual(float(self.type_line("/ai/read")), 0.5, delta=0.01)

    def test_pwm_duty_is_shown(self):
        self.assertEqual(self.type_line("/PwmOut/new p21 pw"), "pw")
        self.type_line("/pw/write 0.25")
        self.wait_pin("p21", "data-extra", "25 %")
        self.click_pin("p21")
        duty = self.detail("tr.duty td")
        self.assertTrue(duty.startswith("25.0 %"), duty)
        self.assertAlmostEqual(float(self.detail("svg.wave", "data-duty")), 0.25, places=3)

    def test_fatal_stop_shows_its_message_and_restart_gives_a_fresh_board(self):
        generation = int(self.driver.find_element(By.TAG_NAME, "body").get_attribute("data-generation"))
        self.assertEqual(self.type_line("/DigitalOut/new LED2 before"), "before")
        answer = self.type_line("/AnalogIn/new p5 a")
        self.assertIn("pinmap not found for peripheral", answer)
        stop = self.wait_for(lambda d: d.find_element(By.ID, "stop") if d.find_element(By.ID, "stop").is_displayed() else None)
        self.assertEqual(self.driver.find_element(By.ID, "stop-message").text, "pinmap not found for peripheral")
        self.assertIn("fatal", self.driver.find_element(By.ID, "board").get_attribute("class"))
        # The board's own pattern: LED1 and LED4 flash against LED2 and LED3.
        blinking = {led.get_attribute("data-led"): led.value_of_css_property("animation-direction")
                    for led in self.driver.find_elements(By.CSS_SELECTOR, "circle.led")}
        self.assertEqual(blinking, {"LED1": "normal", "LED2": "reverse", "LED3": "reverse", "LED4": "normal"})
        stop.find_element(By.ID, "restart").click()
        self.wait_for(lambda d: d.find_element(By.TAG_NAME, "body").get_attribute("data-state") == "running"
                      and int(d.find_element(By.TAG_NAME, "body").get_attribute("data-generation")) == generation + 1)
        self.assertFalse(self.driver.find_element(By.ID, "stop").is_displayed())
        self.assertEqual(self.type_line("/Base/objects"), "")
        self.wait_pin("LED2", "data-holding", "unused")
        self.wait_for(lambda d: self.display_line(1) == "wait for command")

    def test_requests_from_elsewhere_are_refused(self):
        cases = [
            ({"Host": "127.0.0.1:%d" % self.port}, 200),
            ({"Host": "127.0.0.1:%d" % self.port, "Origin": "http://127.0.0.1:%d" % self.port}, 200),
            ({"Host": "127.0.0.1:%d" % self.port, "Origin": "http://evil.example"}, 403),
            ({"Host": "evil.example:%d" % self.port}, 403),
            ({"Host": "localhost:%d" % self.port}, 403),
        ]
        for headers, status in cases:
            connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=HANG_GUARD_S)
            connection.request("POST", "/api/console", body="line=/Base/objects",
                               headers={**headers, "Content-Type": "application/x-www-form-urlencoded"})
            self.assertEqual(connection.getresponse().status, status, headers)
            connection.close()

    def test_delay_from_a_probe_change_to_the_page(self):
        """Measured, not asserted: the delay is written to the build folder."""
        self.type_line("/DigitalIn/new p11 watched")
        self.wait_pin("p11", "data-owner", "watched")
        with socket.socket(socket.AF_UNIX) as probe:
            probe.settimeout(HANG_GUARD_S)
            probe.connect(probe_path_of(self.view))
            delays = []
            level = self.pin("p11").get_attribute("data-level")
            for sample in range(20):
                level = "1" if level != "1" else "0"  # always a change
                self.driver.execute_script("""
                    const group = document.querySelector('[data-pin="p11"]');
                    const wanted = arguments[0];
                    window.kvSeenAt = null;
                    new MutationObserver((changes, observer) => {
                        if (group.getAttribute("data-level") !== wanted) return;
                        window.kvSeenAt = performance.timeOrigin + performance.now();
                        observer.disconnect();
                    }).observe(group, {attributes: true});""", level)
                changed_at = time.time() * 1000
                probe.sendall(("drive p11 %s\n" % level).encode())
                self.assertEqual(probe.recv(64), b"ok\n")
                seen = self.wait_for(lambda d: d.execute_script("return window.kvSeenAt"),
                                     "sample %d never reached the page" % sample)
                delays.append(seen - changed_at)
        report = "%s: probe change to page, 20 samples: median %.1f ms, max %.1f ms, min %.1f ms\n" % (
            self.engine, statistics.median(delays), max(delays), min(delays))
        sys.stderr.write(report)
        with open(os.path.join(ARGS.out, "view-delay-%s.txt" % self.engine), "w") as out:
            out.write(report)

    def test_logic_analyser_decodes_a_console_line_its_answer_and_an_spi_frame(self):
        self.assertEqual(self.type_line("/SPI/new p5 p6 p7 la_spi"), "la_spi")
        self.driver.find_element(By.CSS_SELECTOR, "#analyser summary").click()
        for pin in ("p5", "p6", "p7"):
            self.driver.find_element(By.CSS_SELECTOR, '#analyser-pins input[value="%s"]' % pin).click()
        captures = int(self.driver.execute_script("return document.body.dataset.captures || 0"))
        self.driver.find_element(By.ID, "analyser-start").click()
        self.wait_for(lambda d: d.find_element(By.ID, "analyser-stop").is_enabled())
        self.assertEqual(self.type_line("/la_spi/write 165"), "165")
        self.driver.find_element(By.ID, "analyser-stop").click()
        self.wait_for(lambda d: int(d.execute_script("return document.body.dataset.captures || 0")) > captures)
        shown = self.driver.execute_script(
            "const rows = {}; for (const row of document.querySelectorAll('#analyser-decoded .decoded-row'))"
            " rows[row.dataset.pin] = row.dataset.values ? row.dataset.values.split(',').map(Number) : [];"
            " return rows;")
        # The page's console may ask the board for a listing of its own before the line.
        self.assertTrue(bytes(shown["USBRX"]).endswith(b"\n/la_spi/write 165\n"), bytes(shown["USBRX"]))
        self.assertTrue(bytes(shown["USBTX"]).endswith(b"\n165\n"), bytes(shown["USBTX"]))
        self.assertEqual(shown["p5"], [165])
        self.assertEqual(shown["p6"], [165], "the device echoes")
        # The same capture through sigrok's decoders, from the page's own download.
        vcd = self.download("/api/trace.vcd")
        self.assertEqual(sigrok_values(vcd, "uart:rx=USBRX:baudrate=115200", "uart=rx-data"), shown["USBRX"])
        self.assertEqual(sigrok_values(vcd, "uart:rx=USBTX:baudrate=115200", "uart=rx-data"), shown["USBTX"])
        self.assertEqual(sigrok_values(vcd, "spi:clk=p7:mosi=p5:miso=p6", "spi=mosi-data"), shown["p5"])
        path = os.path.join(ARGS.out, "analyser-%s.png" % self.engine)
        self.assertTrue(self.driver.find_element(By.ID, "analyser").screenshot(path))

    def test_page_decoders_agree_with_sigrok_on_a_boot_trace(self):
        """The display's banner on I2C and a console session, traced by --trace, decoded by the
        page's own decoders in the browser and by sigrok."""
        directory = os.path.dirname(os.path.abspath(ARGS.tool))
        engine = [os.path.join(directory, "kestrevane-sim")] if ARGS.emu is None else \
            [os.path.join(directory, "kestrevane-emu"), ARGS.emu]
        with tempfile.TemporaryDirectory() as scratch:
            trace = os.path.join(scratch, "boot.vcd")
            subprocess.run([*engine, "--clock", "virtual", "--trace", trace], input=b"/Base/objects\n",
                           stdout=subprocess.DEVNULL, timeout=HANG_GUARD_S, check=True)
            with open(trace) as file:
                vcd = file.read()
        page = self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "Promise.all([import('/vcd.js'), import('/decoders.js')]).then(([vcd, dec]) => {"
            "  const capture = vcd.parseVcd(arguments[0]);"
            "  const wire = (name) => capture.wires.find((w) => w.name === name).changes;"
            "  const values = (items) => items.filter((i) => i.value !== undefined).map((i) => i.value);"
            "  done({i2c: values(dec.decodeI2c(wire('p27'), wire('p28'))),"
            "        acks: dec.decodeI2c(wire('p27'), wire('p28')).filter((i) => i.ack).length,"
            "        tx: values(dec.decodeUart(wire('USBTX'), 115226))});"
            "});", vcd)
        with tempfile.NamedTemporaryFile("w", suffix=".vcd") as file:
            file.write(vcd)
            file.flush()
            decoded = sigrok(file.name, "i2c:scl=p27:sda=p28", "i2c=address-write:data-write")
            # The page gives the address byte with its R/W bit, sigrok the 7-bit address.
            sigrok_i2c = [value * 2 if "Address" in line else value for line, value in hex_lines(decoded)]
            self.assertEqual(page["i2c"], sigrok_i2c)
            self.assertEqual(page["acks"], len(sigrok_i2c))
            self.assertEqual(page["tx"], sigrok_values(file.name, "uart:rx=USBTX:baudrate=115200", "uart=rx-data",
                                                       is_path=True))
        self.assertIn(ord("K"), page["i2c"])

    def download(self, path):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=HANG_GUARD_S)
        try:
            connection.request("GET", path)
            response = connection.getresponse()
            self.assertEqual(response.status, 200)
            return response.read().decode()
        finally:
            connection.close()

    def test_screenshot_after_a_short_session(self):
        for line in ("/DigitalOut/new LED3 shot_led", "/shot_led/write 1", "/PwmOut/new p23 shot_pwm",
                     "/shot_pwm/write 0.75", "/AnalogIn/new p16 shot_ai", "/DigitalIn/new p9 shot_in",
                     "/SPI/new p5 p6 p7 shot_spi", "/shot_spi/write 165"):
            self.type_line(line)
        self.wait_pin("p23", "data-extra", "75 %")
        self.click_pin("p9")
        self.wait_pin("p9", "data-outside", "0")
        self.click_pin("p23")
        self.detail("svg.wave", "data-duty")
        path = os.path.join(ARGS.out, "board-page-%s.png" % self.engine)
        self.assertTrue(self.driver.save_screenshot(path))
        self.assertGreater(os.path.getsize(path), 10000)


class RealBoardPage(PageCase):
    """With --port the page has the console only: a board on a pseudo-terminal stands in for
    a real one on its serial port."""

    @classmethod
    def setUpClass(cls):
        directory = os.path.dirname(os.path.abspath(ARGS.tool))
        engine = [os.path.join(directory, "kestrevane-sim")] if ARGS.emu is None else \
            [os.path.join(directory, "kestrevane-emu"), ARGS.emu]
        cls.board = subprocess.Popen([*engine, "--pty"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, text=True)
        ready, _, _ = select.select([cls.board.stderr], [], [], HANG_GUARD_S)
        found = re.match(r"console: (\S+)", cls.board.stderr.readline() if ready else "")
        if not found:
            cls.board.kill()
            raise RuntimeError("the board printed no console device")
        cls.open_page(["--port", found.group(1)])

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        cls.board.kill()
        cls.board.wait(HANG_GUARD_S)
        cls.board.stderr.close()

    def test_only_the_console_and_why_and_a_stop(self):
        self.driver.get(self.url)
        wait = WebDriverWait(self.driver, HANG_GUARD_S, poll_frequency=0.02)
        notice = wait.until(lambda d: d.find_element(By.ID, "real-board") if d.find_element(By.ID, "real-board").is_displayed() else None)
        self.assertIn("Only its console is shown", notice.text)
        self.assertIn("no probe", notice.text)
        self.assertFalse(self.driver.find_element(By.ID, "board-pane").is_displayed())
        self.assertFalse(self.driver.find_element(By.ID, "details").is_displayed())
        box = self.driver.find_element(By.ID, "console-line")
        box.send_keys("/DigitalOut/new LED1 led" + Keys.ENTER)
        wait.until(lambda d: [line.text for line in d.find_elements(By.CSS_SELECTOR, "#console-log .line")]
                   == ["kv> /DigitalOut/new LED1 led", "led"])

        # A real board that stops is not restarted from here: the page says what to do. (This
        # board's process ends at the stop and takes the pseudo-terminal with it, sometimes
        # before its message is read: only the stop itself is certain.)
        box.send_keys("/AnalogIn/new p5 a" + Keys.ENTER)
        wait.until(lambda d: d.find_element(By.ID, "stop").is_displayed())
        self.assertIn("has gone", self.driver.find_element(By.ID, "stop-report").text)
        self.assertTrue(self.driver.find_element(By.ID, "real-stop").is_displayed())
        self.assertFalse(self.driver.find_element(By.ID, "restart").is_displayed())


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tool", required=True, help="the kestrevane program")
    parser.add_argument("--out", required=True, help="where the screenshot and the measured delay go")
    parser.add_argument("--emu", metavar="IMAGE", help="run the image in the emulator (default: the native engine)")
    ARGS, rest = parser.parse_known_args()
    os.makedirs(ARGS.out, exist_ok=True)
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
