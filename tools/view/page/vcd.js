// A VCD file as the board writes it: the 1-bit wires of the scope `pins`, each with its changes
// in time order (nanoseconds). The `real` variables of the scope `analog` are skipped.

export function parseVcd(text) {
  const wires = [];
  const byId = {};
  const tokens = text.split(/\s+/);
  let i = 0;
  let scope = "";
  while (i < tokens.length && tokens[i] !== "$enddefinitions") {
    if (tokens[i] === "$scope") scope = tokens[i + 2];
    if (tokens[i] === "$var" && tokens[i + 1] === "wire" && tokens[i + 2] === "1" && scope === "pins") {
      const wire = { name: tokens[i + 4], changes: [] };
      byId[tokens[i + 3]] = wire;
      wires.push(wire);
    }
    i += 1;
  }
  let now = 0;
  let start = null;
  for (; i < tokens.length; i += 1) {
    const token = tokens[i];
    if (!token) continue;
    if (token[0] === "#") {
      now = Number(token.slice(1));
      if (start === null) start = now;
    } else if (token[0] === "r") {
      i += 1;  // a real value and its identifier
    } else if ("01zxZX".includes(token[0]) && byId[token.slice(1)]) {
      const changes = byId[token.slice(1)].changes;
      const level = token[0].toLowerCase();
      if (changes.length && changes[changes.length - 1][0] === now) changes.pop();
      if (!changes.length || changes[changes.length - 1][1] !== level) changes.push([now, level]);
    }
  }
  return { wires, start: start || 0, end: now };
}

// The wire's level at time t ("0", "1", "z"), from its changes.
export function levelAt(changes, t) {
  let low = 0;
  let high = changes.length - 1;
  if (high < 0 || t < changes[0][0]) return "x";
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (changes[middle][0] <= t) low = middle; else high = middle - 1;
  }
  return changes[low][1];
}
