import { describe, expect, it } from "vitest";
import { altKeyLabel, shiftKeyLabel, shortcutLabel } from "../assets/notepaper/keys";

const PC = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)";
const MAC = "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15";

describe("shortcutLabel", () => {
  it.each([
    ["Control+Alt+N", "Ctrl+Alt+N"],
    ["CommandOrControl+Shift+L", "Ctrl+Shift+L"],
    ["CmdOrCtrl+Z", "Ctrl+Z"],
    ["ctrl+option+shift+k", "Ctrl+Alt+Shift+K"],
    ["Super+Space", "Win+Space"],
    ["Command+Cmd+x", "Win+Win+X"],
    [" Control + + Alt +F5 ", "Ctrl+Alt+F5"],
    ["Control+PageDown", "Ctrl+PageDown"],
    ["Control+pagedown", "Ctrl+pagedown"],
    ["", ""],
  ])("writes %j as %j off a Mac", (shortcut, label) => {
    expect(shortcutLabel(shortcut, PC)).toBe(label);
  });

  it.each([
    ["Control+Alt+N", "⌃⌥N"],
    ["CommandOrControl+Shift+L", "⌘⇧L"],
    ["cmdorctrl+z", "⌘Z"],
    ["Super+Option+d", "⌘⌥D"],
    ["Command+F12", "⌘F12"],
  ])("writes %j as %j on a Mac", (shortcut, label) => {
    expect(shortcutLabel(shortcut, MAC)).toBe(label);
  });

  it("tells a Mac by its user agent in any case", () => {
    expect(shortcutLabel("Control+A", "something MACINTOSH")).toBe("⌃A");
    expect(altKeyLabel(MAC)).toBe("⌥");
    expect(altKeyLabel(PC)).toBe("Alt");
    expect(shiftKeyLabel(MAC)).toBe("⇧");
    expect(shiftKeyLabel(PC)).toBe("Shift");
  });
});
