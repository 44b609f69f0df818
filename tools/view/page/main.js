// The live board page: draws the board from the server's events and starts the console.

import { setUpAnalyser } from "./analyser.js";
import { state } from "./common.js";
import { consoleNote, setUpConsole } from "./console.js";
import { drawBoard, showBoard } from "./drawing.js";

function showSession(session) {
  const previous = state.session;
  state.session = session;
  document.getElementById("board-name").textContent = session.board;
  document.body.setAttribute("data-state", session.state);
  document.body.setAttribute("data-generation", session.generation);
  if (!session.watchable) {
    document.getElementById("board-pane").hidden = true;
    document.getElementById("details").hidden = true;
    document.getElementById("analyser").hidden = true;
    document.querySelector("main").classList.add("console-only");
    document.getElementById("virtual-stop").hidden = true;
    document.getElementById("real-stop").hidden = false;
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

async function start() {
  setUpConsole();
  state.layout = await (await fetch("/api/layout")).json();
  drawBoard(state.layout);
  setUpAnalyser(state.layout);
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
