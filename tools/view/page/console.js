// The console pane: one line at a time to the board, each answer below its line, as the REPL
// shows them; and the page's requests to the server, whose refusals show here too.

import { html } from "./common.js";

export async function post(path, fields) {
  const response = await fetch(path, { method: "POST", body: new URLSearchParams(fields) });
  const reply = await response.json();
  if (reply.error) consoleLine(`kestrevane: ${reply.error}`, "error");
  return reply;
}

export function consoleLine(text, className) {
  const log = document.getElementById("console-log");
  html("div", text, log, `line ${className}`);
  log.scrollTop = log.scrollHeight;
}

export function consoleNote(text) { consoleLine(text, "note"); }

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
      if (reply.note) consoleLine(`kestrevane: note: ${reply.note}`, "error");
    } catch (error) {
      consoleLine(`kestrevane: the page lost its server (${error.message})`, "error");
    }
  });
}

export function setUpConsole() {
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

