// The logic-analyser pane under the board: pick pins, start and stop a capture (the probe's
// trace requests, through the page's server), then the waveforms on a time axis with the
// decoded bytes of UART, SPI and I2C under their wires; zoom and drag to look closer.

import { html, state, unitOf } from "./common.js";
import { decodeI2c, decodeSpi, decodeUart } from "./decoders.js";
import { levelAt, parseVcd } from "./vcd.js";

const ROW = 26;          // a wire's height
const DECODED_ROW = 18;  // the row of its decoded items
const LABEL = 70;        // the pin names' column
const AXIS = 22;
const DEFAULT_PINS = ["USBTX", "USBRX"];

const view = { capture: null, decoded: {}, from: 0, to: 1, dragging: null };

function status(text) { document.getElementById("analyser-status").textContent = text; }

function chosenPins() {
  return [...document.querySelectorAll("#analyser-pins input:checked")].map((box) => box.value);
}

// What each captured pin carried when the capture ended, and its decode.
function decodeAll(capture, board) {
  const decoded = {};
  const wireOf = (fn) => capture.wires.find((wire) => board.pins[wire.name] && board.pins[wire.name].function === fn);
  for (const wire of capture.wires) {
    const pin = board.pins[wire.name];
    if (!pin) continue;
    const fn = pin.function;
    if (/^uart\d-(tx|rx)$/.test(fn)) {
      decoded[wire.name] = { kind: `UART${unitOf(fn)} ${fn.endsWith("tx") ? "TX" : "RX"}, ${board.uart_baud[unitOf(fn)]} Bd`,
                             items: decodeUart(wire.changes, board.uart_baud[unitOf(fn)]) };
    } else if (/^ssp\d-(mosi|miso)$/.test(fn)) {
      const unit = unitOf(fn);
      const clock = wireOf(`ssp${unit}-sck`);
      const frames = (board.traffic && board.traffic.spi_frames[unit]) || [];
      const [bits, mode] = (frames[frames.length - 1] || "8 0").split(" ").map(Number);
      if (clock) {
        decoded[wire.name] = { kind: `SPI${unit} ${fn.split("-")[1].toUpperCase()}, mode ${mode}, ${bits} bits`,
                               items: decodeSpi(clock.changes, wire.changes, mode, bits) };
      }
    } else if (/^i2c\d-sda$/.test(fn)) {
      const clock = wireOf(`i2c${unitOf(fn)}-scl`);
      if (clock) decoded[wire.name] = { kind: `I2C${unitOf(fn)}`, items: decodeI2c(clock.changes, wire.changes) };
    }
  }
  return decoded;
}

function timeText(ns) {
  const abs = Math.abs(ns);
  if (abs >= 1e9) return `${(ns / 1e9).toFixed(3)} s`;
  if (abs >= 1e6) return `${(ns / 1e6).toFixed(3)} ms`;
  if (abs >= 1e3) return `${(ns / 1e3).toFixed(1)} µs`;
  return `${Math.round(ns)} ns`;
}

function draw() {
  const canvas = document.getElementById("analyser-canvas");
  const capture = view.capture;
  if (!capture) return;
  const width = canvas.clientWidth;
  const rows = capture.wires.map((wire) => ROW + (view.decoded[wire.name] ? DECODED_ROW : 0));
  const height = AXIS + rows.reduce((a, b) => a + b, 0) + 4;
  const ratio = window.devicePixelRatio || 1;
  canvas.width = width * ratio;
  canvas.height = height * ratio;
  canvas.style.height = `${height}px`;
  const g = canvas.getContext("2d");
  g.scale(ratio, ratio);
  g.fillStyle = "#111827";
  g.fillRect(0, 0, width, height);
  const span = view.to - view.from;
  const x = (t) => LABEL + ((t - view.from) / span) * (width - LABEL);
  // The time axis: about one tick per 100 pixels, at a round step.
  const rough = span / Math.max(1, (width - LABEL) / 100);
  const step = [1, 2, 5].map((m) => m * 10 ** Math.floor(Math.log10(rough))).find((s) => s >= rough) || 10 ** Math.ceil(Math.log10(rough));
  g.font = "11px monospace";
  g.strokeStyle = "#374151";
  g.fillStyle = "#9ca3af";
  for (let t = Math.ceil(view.from / step) * step; t <= view.to; t += step) {
    g.beginPath(); g.moveTo(x(t), AXIS - 4); g.lineTo(x(t), height); g.stroke();
    g.fillText(timeText(t - capture.start), x(t) + 2, 12);
  }
  let top = AXIS;
  capture.wires.forEach((wire, index) => {
    g.fillStyle = "#e5e7eb";
    g.fillText(wire.name, 4, top + ROW / 2 + 4);
    const yOf = (level) => (level === "1" ? top + 4 : level === "0" ? top + ROW - 6 : top + ROW / 2);
    g.strokeStyle = "#4ade80";
    g.beginPath();
    let level = levelAt(wire.changes, view.from);
    g.moveTo(LABEL, yOf(level));
    for (const [at, next] of wire.changes) {
      if (at <= view.from) continue;
      if (at > view.to) break;
      g.lineTo(x(at), yOf(level));
      g.lineTo(x(at), yOf(next));
      level = next;
    }
    g.lineTo(width, yOf(level));
    g.stroke();
    const decoded = view.decoded[wire.name];
    if (decoded) {
      const y = top + ROW;
      for (const item of decoded.items) {
        if (item.to < view.from || item.from > view.to) continue;
        const left = Math.max(LABEL, x(item.from));
        const right = Math.min(width, Math.max(x(item.to), left + 2));
        g.fillStyle = "#1e3a8a";
        g.fillRect(left, y + 1, right - left, DECODED_ROW - 3);
        if (right - left > 14) {
          g.save(); g.beginPath(); g.rect(left, y, right - left, DECODED_ROW); g.clip();
          g.fillStyle = "#bfdbfe"; g.fillText(item.text, left + 2, y + 12); g.restore();
        }
      }
    }
    top += rows[index];
  });
  document.getElementById("analyser-window").textContent =
    `${timeText(view.from - capture.start)} to ${timeText(view.to - capture.start)}`;
}

// The decoded bytes as text too, under the waveforms: readable, copyable, and what tests read.
function listDecoded() {
  const list = document.getElementById("analyser-decoded");
  list.replaceChildren();
  for (const [pin, decoded] of Object.entries(view.decoded)) {
    const row = html("div", "", list, "decoded-row");
    row.dataset.pin = pin;
    row.dataset.values = decoded.items.filter((item) => item.value !== undefined).map((item) => item.value).join(",");
    html("b", `${pin} (${decoded.kind}): `, row);
    const text = decoded.items.map((item) => item.text).join("  ");
    html("span", text || "nothing decoded", row, "decoded-items");
  }
}

function zoom(factor, around) {
  if (!view.capture) return;
  const center = around === undefined ? (view.from + view.to) / 2 : around;
  const span = Math.max(50, (view.to - view.from) * factor);
  view.from = center - (center - view.from) * (span / (view.to - view.from));
  view.to = view.from + span;
  draw();
}

function fit() {
  if (!view.capture) return;
  view.from = view.capture.start;
  view.to = Math.max(view.capture.end, view.capture.start + 1000);
  draw();
}

// The first decoded item, shown a little wider than itself: where a capture's interest starts.
function showFirstDecoded() {
  const items = Object.values(view.decoded).flatMap((decoded) => decoded.items);
  if (!items.length) return fit();
  const from = Math.min(...items.map((item) => item.from));
  const to = Math.max(...items.map((item) => item.to));
  const margin = (to - from) * 0.05 + 1000;
  view.from = from - margin;
  view.to = to + margin;
  draw();
}

async function startCapture() {
  const pins = chosenPins();
  const response = await fetch("/api/trace/start", { method: "POST", body: new URLSearchParams({ pins: pins.join(",") }) });
  const reply = await response.json();
  if (reply.error) return status(`not started: ${reply.error}`);
  document.getElementById("analyser-start").disabled = true;
  document.getElementById("analyser-stop").disabled = false;
  status(`capturing ${pins.join(", ")}…`);
}

async function stopCapture() {
  const response = await fetch("/api/trace/stop", { method: "POST" });
  document.getElementById("analyser-start").disabled = false;
  document.getElementById("analyser-stop").disabled = true;
  if (!response.ok) return status(`no capture: ${(await response.json()).error}`);
  view.capture = parseVcd(await response.text());
  view.decoded = state.board ? decodeAll(view.capture, state.board) : {};
  document.getElementById("analyser-download").hidden = false;
  const length = view.capture.end - view.capture.start;
  status(`${view.capture.wires.length} pins, ${timeText(length)} on the board's clock`);
  listDecoded();
  showFirstDecoded();
  document.body.dataset.captures = String(Number(document.body.dataset.captures || 0) + 1);
}

export function setUpAnalyser(layout) {
  const picker = document.getElementById("analyser-pins");
  for (const pin of layout.watched) {
    const label = html("label", "", picker, "pin-choice");
    const box = document.createElement("input");
    box.type = "checkbox";
    box.value = pin;
    box.checked = DEFAULT_PINS.includes(pin);
    label.prepend(box);
    label.append(pin);
  }
  document.getElementById("analyser-start").addEventListener("click", startCapture);
  document.getElementById("analyser-stop").addEventListener("click", stopCapture);
  document.getElementById("analyser-zoom-in").addEventListener("click", () => zoom(0.5));
  document.getElementById("analyser-zoom-out").addEventListener("click", () => zoom(2));
  document.getElementById("analyser-fit").addEventListener("click", fit);
  const canvas = document.getElementById("analyser-canvas");
  const timeAt = (event) => {
    const width = canvas.clientWidth - LABEL;
    return view.from + ((event.offsetX - LABEL) / width) * (view.to - view.from);
  };
  canvas.addEventListener("wheel", (event) => {
    event.preventDefault();
    zoom(event.deltaY < 0 ? 0.8 : 1.25, timeAt(event));
  }, { passive: false });
  canvas.addEventListener("mousedown", (event) => { view.dragging = { x: event.clientX, from: view.from, to: view.to }; });
  window.addEventListener("mouseup", () => { view.dragging = null; });
  window.addEventListener("mousemove", (event) => {
    if (!view.dragging || !view.capture) return;
    const shift = ((event.clientX - view.dragging.x) / (canvas.clientWidth - LABEL)) * (view.dragging.to - view.dragging.from);
    view.from = view.dragging.from - shift;
    view.to = view.dragging.to - shift;
    draw();
  });
  window.addEventListener("resize", draw);
}
