// The pane of one pin's details, and the inputs it offers: the outside drive of a digital
// input (by clicking the pin), the voltage of an analog input, the far end of a UART.

import { FUNCTION_NAMES, PWM_CLOCK_HZ, DAC_STEPS, SUPPLY_VOLTS, el, functionClass, html, pinHolding, pwmChannel,
         pwmDuty, state, unitOf } from "./common.js";
import { post } from "./console.js";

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

export function showDetails() {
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

export function clickPin(name) {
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

