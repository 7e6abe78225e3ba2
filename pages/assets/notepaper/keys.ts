// How a keyboard shortcut is written for people: "CommandOrControl+Shift+L"
// becomes "Ctrl+Shift+L", or "⌘⇧L" on a Mac.

const NAMES = new Map([
  ["control", "ctrl"],
  ["ctrl", "ctrl"],
  ["alt", "alt"],
  ["option", "alt"],
  ["shift", "shift"],
  ["command", "cmd"],
  ["cmd", "cmd"],
  ["super", "cmd"],
  ["commandorcontrol", "cmdorctrl"],
  ["cmdorctrl", "cmdorctrl"],
]);

const PC_LABELS = new Map([
  ["ctrl", "Ctrl"],
  ["alt", "Alt"],
  ["shift", "Shift"],
  ["cmd", "Win"],
  ["cmdorctrl", "Ctrl"],
]);

const MAC_LABELS = new Map([
  ["ctrl", "⌃"],
  ["alt", "⌥"],
  ["shift", "⇧"],
  ["cmd", "⌘"],
  ["cmdorctrl", "⌘"],
]);

function userAgent(): string {
  return typeof navigator === "undefined" ? "" : navigator.userAgent;
}

export function isMac(agent = userAgent()): boolean {
  return /mac/i.test(agent);
}

function partLabel(part: string, labels: Map<string, string>): string {
  const name = NAMES.get(part.toLowerCase());
  if (name) return labels.get(name)!;
  return part.length === 1 ? part.toUpperCase() : part;
}

/** The label of a shortcut text such as "Control+Alt+N". */
export function shortcutLabel(shortcut: string, agent = userAgent()): string {
  const mac = isMac(agent);
  const parts = shortcut
    .split("+")
    .map((part) => part.trim())
    .filter((part) => part !== "");
  return parts.map((part) => partLabel(part, mac ? MAC_LABELS : PC_LABELS)).join(mac ? "" : "+");
}

/** The name of the Alt key as the keyboard shows it. */
export function altKeyLabel(agent = userAgent()): string {
  return isMac(agent) ? "⌥" : "Alt";
}

/** The name of the Shift key as the keyboard shows it. */
export function shiftKeyLabel(agent = userAgent()): string {
  return isMac(agent) ? "⇧" : "Shift";
}
