// The page's own small decoders over a capture's wires: UART (8N1), SPI and I2C. Each gives the
// decoded items as {from, to, text} in nanoseconds. The tests check them against sigrok's.

import { levelAt } from "./vcd.js";

export function byteText(value) {
  const hex = value.toString(16).toUpperCase().padStart(2, "0");
  if (value === 10) return `${hex} \\n`;
  if (value === 13) return `${hex} \\r`;
  return value >= 0x20 && value < 0x7f ? `${hex} '${String.fromCharCode(value)}'` : hex;
}

// A start bit is a fall of the idle-high line; each bit is sampled in its middle.
export function decodeUart(changes, baud) {
  const items = [];
  if (!baud) return items;
  const bit = 1e9 / baud;
  let after = -Infinity;
  for (let i = 1; i < changes.length; i += 1) {
    const [at, level] = changes[i];
    if (level !== "0" || changes[i - 1][1] !== "1" || at < after) continue;
    let value = 0;
    for (let n = 0; n < 8; n += 1) {
      if (levelAt(changes, at + (1.5 + n) * bit) === "1") value |= 1 << n;
    }
    const framed = levelAt(changes, at + 9.5 * bit) === "1";
    items.push({ from: at, to: at + 10 * bit, text: framed ? byteText(value) : `${byteText(value)} (frame error)`, value });
    after = at + 9.5 * bit;
  }
  return items;
}

// Edges of a clock, in time order, with the level each goes to.
function edges(changes) { return changes.slice(1); }

// SPI: bits taken on the sampling edge of the mode (0 and 3: rising; 1 and 2: falling), MSB
// first, `bits` to a word; a pause of the clock longer than a few bits starts a new word.
export function decodeSpi(clock, data, mode, bits) {
  const items = [];
  const sampleOn = mode === 0 || mode === 3 ? "1" : "0";
  let word = 0;
  let count = 0;
  let from = 0;
  let last = -Infinity;
  let period = Infinity;
  for (const [at, level] of edges(clock)) {
    if (level !== sampleOn) continue;
    if (count > 0 && at - last > 4 * period) count = 0;
    if (last > -Infinity && at - last < period) period = at - last;
    if (count === 0) { word = 0; from = at; }
    word = (word << 1) | (levelAt(data, at) === "1" ? 1 : 0);
    count += 1;
    last = at;
    if (count === bits) {
      const digits = Math.ceil(bits / 4);
      items.push({ from, to: at, text: word.toString(16).toUpperCase().padStart(digits, "0"), value: word });
      count = 0;
    }
  }
  return items;
}

// I2C: START and STOP where SDA moves while SCL is high, a bit at each rise of SCL, eight bits
// and the acknowledge; the first byte after a START is the address and R/W.
export function decodeI2c(scl, sda) {
  const items = [];
  const moments = [];
  for (const [at, level] of edges(scl)) moments.push([at, "scl", level]);
  for (const [at, level] of edges(sda)) moments.push([at, "sda", level]);
  moments.sort((a, b) => a[0] - b[0] || (a[1] === "scl" ? 1 : -1));
  let bitsIn = -1;
  let value = 0;
  let from = 0;
  let first = false;
  for (const [at, line, level] of moments) {
    if (line === "sda" && levelAt(scl, at) === "1") {
      items.push({ from: at, to: at, text: level === "0" ? "S" : "P" });
      bitsIn = level === "0" ? 0 : -1;
      first = true;
      value = 0;
      continue;
    }
    if (line !== "scl" || level !== "1" || bitsIn < 0) continue;
    const bit = levelAt(sda, at) === "1" ? 1 : 0;
    if (bitsIn === 0) from = at;
    if (bitsIn < 8) {
      value = (value << 1) | bit;
      bitsIn += 1;
      continue;
    }
    const ack = bit === 0 ? "ACK" : "NACK";
    const text = first ? `${(value >> 1).toString(16).toUpperCase()} ${value & 1 ? "R" : "W"} ${ack}`
                       : `${byteText(value)} ${ack}`;
    items.push({ from, to: at, text, value, ack: bit === 0, address: first });
    first = false;
    bitsIn = 0;
    value = 0;
  }
  return items;
}
