// The live board page: draws the board from the server's events and sends the console lines
// and outside inputs back. Everything the board says goes in as text, never as markup.
"use strict";

const SVG = "http://www.w3.org/2000/svg";
const PWM_CLOCK_HZ = 24e6;   // the firmware runs PWM1's counter at CCLK/4
const DAC_STEPS = 1024;      // 10 bits across the 3.3 V reference
const SUPPLY_VOLTS = 3.3;
const PITCH = 24;            // between two pins of the module
const BODY = { x: 70, y: 40, width: 200 };

const FUNCTION_NAMES = {
  "gpio-in": "digital input", "gpio-out": "digital output", adc: "analog input (ADC)",
  dac: "analog output (DAC)", pwm: "PWM output", spi: "SPI (SSP)", uart: "UART",
  i2c: "I2C", other: "other function", unused: "unused",
};

const state = { layout: null, board: null, session: null, selected: null, hovered: null };
const pinShapes = {};   // pin name -> {group, body, level, extra}
const ledShapes = {};   // LED1.. -> circle

function el(tag, attributes = {}, parent = null) {
  const node = document.createElementNS(SVG, tag);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  if (parent) parent.appendChild(node);
  return node;
}

function html(tag, text = "", parent = null, className = "") {
  const node = document.createElement(tag);
  node.textContent = text;
  if (className) node.className = className;
  if (parent) parent.appendChild(node);
  return node;
}

// "pwm1.3" -> "pwm", "ssp1-sck" -> "spi", "uart2-tx" -> "uart"
function functionClass(fn) {
  if (fn === "gpio-in" || fn === "gpio-out" || fn === "dac") return fn;
  for (const [prefix, cls] of [["adc", "adc"], ["pwm", "pwm"], ["ssp", "spi"], ["uart", "uart"], ["i2c", "i2c"]]) {
    if (fn.startsWith(prefix)) return cls;
  }
  return "other";
}

function unitOf(fn) { return Number((fn.match(/^[a-z]+(\d)/) || [])[1]); }
function pwmChannel(fn) { return Number(fn.split(".")[1]); }

// ---- drawing ------------------------------------------------------------------------------

function drawBoard(layout) {
  const svg = document.getElementById("board");
  const rows = 20;
  const height = BODY.y * 2 + rows * PITCH + 150;
  svg.setAttribute("viewBox", `0 0 ${BODY.x * 2 + BODY.width} ${height}`);
  el("rect", { x: BODY.x, y: BODY.y - 20, width: BODY.width, height: rows * PITCH + 150, rx: 8, class: "module" }, svg);
  el("rect", { x: BODY.x + BODY.width / 2 - 22, y: BODY.y - 34, width: 44, height: 22, rx: 3, class: "usb" }, svg);
  el("rect", { x: BODY.x + 55, y: BODY.y + 150, width: 90, height: 90, rx: 4, class: "chip" }, svg);
  el("text", { x: BODY.x + 100, y: BODY.y + 200, class: "chip-label" }, svg).textContent = "LPC1768";

  for (const pin of layout.module) {
    const left = pin.number <= 20;
    const row = left ? pin.number - 1 : 40 - pin.number;
    const y = BODY.y + row * PITCH;
    const x = left ? BODY.x - 14 : BODY.x + BODY.width;
    const group = el("g", { class: `pin kind-${pin.kind}`, "data-pin": pin.name, tabindex: pin.kind === "io" ? 0 : -1 }, svg);
    const body = el("rect", { x, y, width: 14, height: 16, rx: 2, class: "pin-body" }, group);
    const label = el("text", { x: left ? BODY.x + 6 : BODY.x + BODY.width - 6, y: y + 12,
                               class: "pin-label", "text-anchor": left ? "start" : "end" }, group);
    label.textContent = pin.name;
    const extra = el("text", { x: left ? BODY.x - 18 : BODY.x + BODY.width + 18, y: y + 12, class: "pin-extra",
                               "text-anchor": left ? "end" : "start" }, group);
    const level = el("circle", { cx: x + 7, cy: y + 8, r: 3.5, class: "level" }, group);
    if (pin.kind === "io") pinShapes[pin.name] = { group, body, level, extra };
  }

  // The console's pins, beside the interface chip under the USB connector.
  ["USBTX", "USBRX"].forEach((name, i) => {
    const x = BODY.x + 50 + i * 58, y = BODY.y + 4;
    const group = el("g", { class: "pin kind-io console-pin", "data-pin": name, tabindex: 0 }, svg);
    const body = el("rect", { x, y, width: 44, height: 16, rx: 2, class: "pin-body" }, group);
    el("text", { x: x + 22, y: y + 12, class: "pin-label small", "text-anchor": "middle" }, group).textContent = name;
    const level = el("circle", { cx: x + 52, cy: y + 8, r: 3, class: "level" }, group);
    const extra = el("text", { x: x + 22, y: y + 30, class: "pin-extra", "text-anchor": "middle" }, group);
    pinShapes[name] = { group, body, level, extra };
  });

  // The four LEDs along the module's bottom edge.
  const ledY = BODY.y + rows * PITCH + 40;
  ["LED1", "LED2", "LED3", "LED4"].forEach((name, i) => {
    const cx = BODY.x + 40 + i * 40;
    const group = el("g", { class: "led-group", "data-pin": name, tabindex: 0 }, svg);
    ledShapes[name] = el("circle", { cx, cy: ledY, r: 9, class: "led", "data-led": name, "data-lit": "0" }, group);
    el("text", { x: cx, y: ledY + 24, class: "pin-label small", "text-anchor": "middle" }, group).textContent = name;
    const extra = el("text", { x: cx, y: ledY + 36, class: "pin-extra", "text-anchor": "middle" }, group);
    pinShapes[name] = { group, body: ledShapes[name], level: null, extra };
  });

  drawDisplay(svg, BODY.x - 50, ledY + 50);

  for (const [name, shape] of Object.entries(pinShapes)) {
    shape.group.addEventListener("mouseenter", () => { state.hovered = name; showDetails(); });
    shape.group.addEventListener("mouseleave", () => { state.hovered = null; showDetails(); });
    shape.group.addEventListener("click", () => clickPin(name));
    shape.group.addEventListener("focus", () => { state.hovered = name; showDetails(); });
    shape.group.addEventListener("blur", () => { state.hovered = null; showDetails(); });
    shape.group.addEventListener("keydown", (event) => {
      if (event.key !== "Enter" && event.key !== " ") return;
      event.preventDefault();
      clickPin(name);
    });
  }
  drawLegend();
}

// The ST7032i: two lines of 16 cells.
function drawDisplay(svg, x, y) {
  const cell = 17;
  const group = el("g", { id: "display", class: "display" }, svg);
  el("rect", { x, y, width: 16 * cell + 24, height: 2 * 26 + 20, rx: 6, class: "display-frame" }, group);
  for (let line = 0; line < 2; ++line) {
    for (let column = 0; column < 16; ++column) {
      const cx = x + 12 + column * cell, cy = y + 10 + line * 26;
      el("rect", { x: cx, y: cy, width: cell - 2, height: 22, class: "display-cell" }, group);
      el("text", { x: cx + (cell - 2) / 2, y: cy + 16, class: "display-char", "text-anchor": "middle",
                   "data-line": line, "data-column": column }, group);
    }
  }
}

function drawLegend() {
  const legend = document.getElementById("legend");
  for (const cls of ["gpio-in", "gpio-out", "adc", "dac", "pwm", "spi", "uart", "i2c", "unused"]) {
    const item = html("span", FUNCTION_NAMES[cls], legend, `legend-item fn-${cls}`);
    item.prepend(html("i", ""));
  }
  html("span", "faded: configured, no object holds it", legend, "legend-note");
}

// ---- live state ---------------------------------------------------------------------------

// A pin is "owned" while an object made by this console holds it, "firmware" while the
// firmware holds it for the display or the console, "left" when configured with no object
// (a deleted object leaves its pin as it was), and "unused" at its reset state.
function pinHolding(name, pin, notes) {
  if (notes.owners[name]) return "owned";
  const fn = pin.function;
  if (fn.startsWith("i2c2") || fn.startsWith("uart0")) return "firmware";
  return fn === "gpio-in" && !notes.outside[name] ? "unused" : "left";
}

function pwmDuty(board, fn) {
  const period = board.pwm[0];
  const match = board.pwm[pwmChannel(fn)];
  return period > 0 ? Math.min(match / period, 1) : 0;
}

function pinExtra(name, pin, board) {
  const cls = functionClass(pin.function);
  if (cls === "pwm") return `${Math.round(pwmDuty(board, pin.function) * 100)} %`;
  if (cls === "dac") return `${(board.dac * SUPPLY_VOLTS / DAC_STEPS).toFixed(2)} V`;
  const outside = board.notes.outside[name];
  if (outside && cls === "adc") return `${parseFloat(outside).toFixed(2)} V`;
  return "";
}

// An LED lights only when its pin drives it: a high output, or a PWM output by its duty (a
// pulled-up input does not light it). "0" to "1".
function ledBrightness(board, name) {
  const pin = board.pins[name];
  if (!pin) return "0";
  if (functionClass(pin.function) === "pwm") return String(Math.round(pwmDuty(board, pin.function) * 100) / 100);
  return pin.function === "gpio-out" && pin.level === "1" ? "1" : "0";
}

function showBoard(board) {
  state.board = board;
  for (const [name, shape] of Object.entries(pinShapes)) {
    const pin = board.pins[name];
    if (!pin) continue;
    const holding = pinHolding(name, pin, board.notes);
    const cls = holding === "unused" ? "unused" : functionClass(pin.function);
    shape.group.setAttribute("data-function", pin.function);
    shape.group.setAttribute("data-level", pin.level);
    shape.group.setAttribute("data-holding", holding);
    shape.group.setAttribute("data-owner", board.notes.owners[name] || "");
    shape.group.setAttribute("data-outside", board.notes.outside[name] || "");
    shape.group.setAttribute("class", `${shape.group.getAttribute("class").replace(/ fn-\S+| hold-\S+/g, "")} fn-${cls} hold-${holding}`);
    if (shape.level) shape.level.setAttribute("class", `level level-${pin.level}`);
    const extra = pinExtra(name, pin, board);
    shape.extra.textContent = extra;
    shape.group.setAttribute("data-extra", extra);
  }
  for (const [name, led] of Object.entries(ledShapes)) led.setAttribute("data-lit", ledBrightness(board, name));
  board.display.forEach((text, line) => {
    const padded = text.padEnd(16).slice(0, 16);
    document.getElementById("display").setAttribute(`data-line${line}`, text);
    for (let column = 0; column < 16; ++column) {
      document.querySelector(`.display-char[data-line="${line}"][data-column="${column}"]`).textContent = padded[column];
    }
  });
  showDetails();
}

function showSession(session) {
  const previous = state.session;
  state.session = session;
  document.getElementById("board-name").textContent = session.board;
  document.body.setAttribute("data-state", session.state);
  document.body.setAttribute("data-generation", session.generation);
  if (!session.watchable) {
    document.getElementById("board-pane").hidden = true;
    document.getElementById("details").hidden = true;
    document.querySelector("main").classList.add("console-only");
    const notice = document.getElementById("real-board");
    notice.hidden = false;
    notice.textContent = `This page talks to a real board on ${session.board}. Only its console is shown: ` +
      "a real board has no probe, so its pins, LEDs and display cannot be watched from this computer.";
  }
  const stopped = session.state !== "running";
  document.getElementById("stop").hidden = !stopped;
  document.getElementById("board").classList.toggle("fatal", session.state === "stopped");
  document.getElementById("stop-message").textContent = session.message || "(no message)";
  document.getElementById("stop-report").textContent = session.report;
  if (previous && previous.generation !== session.generation && session.state === "running") {
    consoleNote(`— a fresh board (${session.board}) —`);
  }
}

// ---- details ------------------------------------------------------------------------------

function addRow(table, key, value) {
  const row = html("tr", "", table);
  html("th", key, row);
  html("td", value, row);
  return row;
}

function pwmWave(parent, duty) {
  const svg = el("svg", { viewBox: "0 0 200 40", class: "wave", "data-duty": duty.toFixed(4) });
  let points = "";
  for (let period = 0; period < 3; ++period) {
    const start = 10 + period * 60, high = start + 60 * duty;
    points += `${start},34 ${start},6 ${high},6 ${high},34 ${start + 60},34 `;
  }
  el("polyline", { points, class: "wave-line" }, svg);
  parent.appendChild(svg);
}

function showDetails() {
  const name = state.hovered || state.selected;
  const title = document.getElementById("details-title");
  const body = document.getElementById("details-body");
  if (!name || !state.board || !state.board.pins[name]) return;
  // A control being used must not be rebuilt under the pointer.
  if (body.contains(document.activeElement) && body.getAttribute("data-pin") === name) return updateDetailValues(name);
  const board = state.board, pin = board.pins[name];
  // Rebuilt only when what it shows has changed, so that it holds still under the pointer.
  const shown = JSON.stringify([name, state.selected, pin, board.notes, board.pwm, board.dac, board.uart_baud,
                                board.traffic]);
  if (shown === body.getAttribute("data-shown")) return;
  body.setAttribute("data-shown", shown);
  const cls = functionClass(pin.function);
  title.textContent = `${name}${state.selected === name ? " (kept)" : ""}`;
  body.replaceChildren();
  body.setAttribute("data-pin", name);
  const table = html("table", "", body, "facts");
  addRow(table, "function", `${pin.function} — ${FUNCTION_NAMES[cls]}`);
  addRow(table, "level", { "0": "0 (low)", "1": "1 (high)", z: "z (floating)" }[pin.level] || pin.level);
  const owner = board.notes.owners[name];
  addRow(table, "object", owner ? owner : pinHolding(name, pin, board.notes) === "firmware"
    ? "the firmware's own (display or console)" : "none");
  const outside = board.notes.outside[name];
  addRow(table, "outside", outside ? `driven ${outside}` : "released").classList.add("outside");

  if (cls === "gpio-in") html("p", "Click the pin to cycle the outside drive: 0, 1, released.", body, "hint");
  if (cls === "adc") analogControl(body, name, outside);
  if (cls === "dac") addRow(table, "DAC", `${board.dac} of 1023 = ${(board.dac * SUPPLY_VOLTS / DAC_STEPS).toFixed(3)} V`);
  if (cls === "pwm") {
    const period = board.pwm[0], duty = pwmDuty(board, pin.function);
    addRow(table, "period", `${period} ticks = ${(period / PWM_CLOCK_HZ * 1e6).toFixed(1)} µs`);
    addRow(table, "duty", `${(duty * 100).toFixed(1)} % (channel ${pwmChannel(pin.function)})`).classList.add("duty");
    pwmWave(body, duty);
  }
  if (cls === "spi") {
    const frames = board.traffic.spi_frames[unitOf(pin.function)] || [];
    addRow(table, "SPI frames", frames.length ? "" : "none yet");
    const list = html("ol", "", body, "frames");
    for (const frame of frames) {
      const [bits, mode, hz, mosi, miso] = frame.split(" ");
      html("li", `${bits} bits, mode ${mode}, ${hz} Hz: out ${mosi}, in ${miso}`, list);
    }
  }
  if (cls === "uart") uartControl(body, table, unitOf(pin.function));
}

function updateDetailValues(name) {
  const outside = state.board.notes.outside[name];
  const cell = document.querySelector("#details-body tr.outside td");
  if (cell) cell.textContent = outside ? `driven ${outside}` : "released";
}

function analogControl(body, name, outside) {
  const volts = outside ? parseFloat(outside) : 0;
  const row = html("div", "", body, "control");
  html("label", "outside voltage ", row).htmlFor = "volts";
  const slider = html("input", "", row);
  Object.assign(slider, { type: "range", id: "volts", min: 0, max: SUPPLY_VOLTS, step: 0.01, value: volts });
  slider.setAttribute("data-pin", name);
  const shown = html("output", `${volts.toFixed(2)} V`, row);
  slider.addEventListener("input", () => { shown.textContent = `${Number(slider.value).toFixed(2)} V`; });
  slider.addEventListener("change", () => post("/api/voltage", { pin: name, volts: slider.value }));
}

function uartControl(body, table, unit) {
  const board = state.board;
  addRow(table, "baud", board.uart_baud[unit]);
  addRow(table, "sent lately", board.traffic.uart_sent[unit] || "nothing yet").classList.add("uart-sent");
  if (unit === 0) {
    html("p", "UART 0 is the console: type into the console pane.", body, "hint");
    return;
  }
  const form = html("form", "", body, "control uart-form");
  html("label", `far end of UART ${unit}: `, form);
  const text = html("input", "", form);
  text.name = "text";
  text.setAttribute("data-uart", unit);
  const feed = html("input", "", form);
  feed.type = "checkbox";
  feed.checked = true;
  html("span", "+ line feed", form);
  html("button", "Send", form).type = "submit";
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    post("/api/uart", { uart: unit, text: text.value + (feed.checked ? "\n" : "") });
    text.value = "";
  });
}

// ---- inputs -------------------------------------------------------------------------------

async function post(path, fields) {
  const response = await fetch(path, { method: "POST", body: new URLSearchParams(fields) });
  const reply = await response.json();
  if (reply.error) consoleLine(`kestrevane: ${reply.error}`, "error");
  return reply;
}

function clickPin(name) {
  state.selected = state.selected === name && !isDigitalInput(name) ? null : name;
  showDetails();
  if (!isDigitalInput(name)) return;
  const current = state.board.notes.outside[name] || "released";
  const next = { released: "0", "0": "1", "1": "off" }[current] || "off";
  post("/api/drive", { pin: name, value: next });
}

function isDigitalInput(name) {
  return state.board && state.board.pins[name] && state.board.pins[name].function === "gpio-in";
}

// ---- console ------------------------------------------------------------------------------

function consoleLine(text, className) {
  const log = document.getElementById("console-log");
  html("div", text, log, `line ${className}`);
  log.scrollTop = log.scrollHeight;
}

function consoleNote(text) { consoleLine(text, "note"); }

const history = [];
let historyAt = 0;
let sending = Promise.resolve();

function sendLine(line) {
  // One command at a time, in the order typed, as on the board's own console.
  sending = sending.then(async () => {
    consoleLine(`kv> ${line}`, "typed");
    try {
      const reply = await post("/api/console", { line });
      consoleLine(reply.text, reply.kind);
    } catch (error) {
      consoleLine(`kestrevane: the page lost its server (${error.message})`, "error");
    }
  });
}

function setUpConsole() {
  const form = document.getElementById("console-form");
  const input = document.getElementById("console-line");
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    const line = input.value;
    if (line) history.push(line);
    historyAt = history.length;
    input.value = "";
    sendLine(line);
  });
  input.addEventListener("keydown", (event) => {
    if (event.key !== "ArrowUp" && event.key !== "ArrowDown") return;
    historyAt = Math.max(0, Math.min(history.length, historyAt + (event.key === "ArrowUp" ? -1 : 1)));
    input.value = history[historyAt] || "";
    event.preventDefault();
  });
  document.getElementById("restart").addEventListener("click", async () => {
    document.getElementById("restart").disabled = true;
    await post("/api/restart", {});
    document.getElementById("restart").disabled = false;
  });
}

// ---- start --------------------------------------------------------------------------------

async function start() {
  setUpConsole();
  state.layout = await (await fetch("/api/layout")).json();
  drawBoard(state.layout);
  const events = new EventSource("/api/events");
  const link = document.getElementById("link-state");
  events.addEventListener("open", () => { link.textContent = "live"; link.className = "link-state live"; });
  events.addEventListener("error", () => { link.textContent = "reconnecting…"; link.className = "link-state"; });
  events.addEventListener("session", (event) => showSession(JSON.parse(event.data)));
  events.addEventListener("board", (event) => {
    window.kvBoardEvents = (window.kvBoardEvents || 0) + 1;
    showBoard(JSON.parse(event.data));
  });
}

start();
