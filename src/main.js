const { invoke } = window.__HUSK__.core;

let greetInputEl;
let greetMsgEl;

async function greet() {
  // How commands are declared and called: husk/core/command.hpp
  greetMsgEl.textContent = await invoke("greet", { name: greetInputEl.value });
}

window.addEventListener("DOMContentLoaded", () => {
  greetInputEl = document.querySelector("#greet-input");
  greetMsgEl = document.querySelector("#greet-msg");
  document.querySelector("#greet-form").addEventListener("submit", (e) => {
    e.preventDefault();
    greet();
  });
});
