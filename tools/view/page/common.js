// What every part of the page shares: the board's facts, the page's state, and the helpers
// that make elements. Text from the board goes in as text, never as markup.

const SVG = "http://www.w3.org/2000/svg";
export const PWM_CLOCK_HZ = 24e6;   // the firmware runs PWM1's counter at CCLK/4
export const DAC_STEPS = 1024;      // 10 bits across the 3.3 V reference
export const SUPPLY_VOLTS = 3.3;
export const PITCH = 24;            // between two pins of the module
export const BODY = { x: 70, y: 40, width: 200 };

export const FUNCTION_NAMES = {
  "gpio-in": "digital input", "gpio-out": "digital output", adc: "analog input (ADC)",
  dac: "analog output (DAC)", pwm: "PWM output", spi: "SPI (SSP)", uart: "UART",
  i2c: "I2C", other: "other function", unused: "unused",
};

export const state = { layout: null, board: null, session: null, selected: null, hovered: null };
export const pinShapes = {};   // pin name -> {group, body, level, extra}
export const ledShapes = {};   // LED1.. -> circle

export function el(tag, attributes = {}, parent = null) {
  const node = document.createElementNS(SVG, tag);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  if (parent) parent.appendChild(node);
  return node;
}

export function html(tag, text = "", parent = null, className = "") {
  const node = document.createElement(tag);
  node.textContent = text;
  if (className) node.className = className;
  if (parent) parent.appendChild(node);
  return node;
}

// "pwm1.3" -> "pwm", "ssp1-sck" -> "spi", "uart2-tx" -> "uart"
export function functionClass(fn) {
  if (fn === "gpio-in" || fn === "gpio-out" || fn === "dac") return fn;
  for (const [prefix, cls] of [["adc", "adc"], ["pwm", "pwm"], ["ssp", "spi"], ["uart", "uart"], ["i2c", "i2c"]]) {
    if (fn.startsWith(prefix)) return cls;
  }
  return "other";
}

export function unitOf(fn) { return Number((fn.match(/^[a-z]+(\d)/) || [])[1]); }
export function pwmChannel(fn) { return Number(fn.split(".")[1]); }

// A pin is "owned" while an object made by this console holds it, "firmware" while the
// firmware holds it for the display or the console, "left" when configured with no object
// (a deleted object leaves its pin as it was), and "unused" at its reset state.
export function pinHolding(name, pin, notes) {
  if (notes.owners[name]) return "owned";
  const fn = pin.function;
  if (fn.startsWith("i2c2") || fn.startsWith("uart0")) return "firmware";
  return fn === "gpio-in" && !notes.outside[name] ? "unused" : "left";
}

export function pwmDuty(board, fn) {
  const period = board.pwm[0];
  const match = board.pwm[pwmChannel(fn)];
  return period > 0 ? Math.min(match / period, 1) : 0;
}

