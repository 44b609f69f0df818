// The board as an SVG: the module's pins, the console's pins, the LEDs and the display, drawn
// once from the layout and then kept up to date from each board event.

import { BODY, DAC_STEPS, FUNCTION_NAMES, PITCH, SUPPLY_VOLTS, el, functionClass, html, ledShapes, pinHolding,
         pinShapes, pwmDuty, state } from "./common.js";
import { clickPin, showDetails } from "./details.js";

export function drawBoard(layout) {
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
  layout.console.forEach((name, i) => {
    const x = BODY.x + 50 + i * 58, y = BODY.y + 4;
    const group = el("g", { class: "pin kind-io console-pin", "data-pin": name, tabindex: 0 }, svg);
    const body = el("rect", { x, y, width: 44, height: 16, rx: 2, class: "pin-body" }, group);
    el("text", { x: x + 22, y: y + 12, class: "pin-label small", "text-anchor": "middle" }, group).textContent = name;
    const level = el("circle", { cx: x + 52, cy: y + 8, r: 3, class: "level" }, group);
    const extra = el("text", { x: x + 22, y: y + 30, class: "pin-extra", "text-anchor": "middle" }, group);
    pinShapes[name] = { group, body, level, extra };
  });

  // The LEDs along the module's bottom edge.
  const ledY = BODY.y + rows * PITCH + 40;
  layout.leds.forEach((name, i) => {
    const cx = BODY.x + 40 + i * 40;
    const group = el("g", { class: "led-group", "data-pin": name, tabindex: 0 }, svg);
    // A fatal stop flashes the outer pair of LEDs against the inner pair.
    const outer = i === 0 || i === layout.leds.length - 1;
    ledShapes[name] = el("circle", { cx, cy: ledY, r: 9, class: "led", "data-led": name, "data-lit": "0",
                                     "data-fatal-phase": outer ? "outer" : "inner" }, group);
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

export function showBoard(board) {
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

