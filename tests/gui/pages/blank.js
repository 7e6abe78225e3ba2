// Tells the check program that this page (re)loaded.
window.webkit.messageHandlers.quova.postMessage(JSON.stringify({ key: window.__QUOVA__.key, cmd: "loaded" }));
