// The board's native menus: the tag's emoji, the surface, the "More" menu of
// the open board and of its strip, and a string's menu. Each entry carries
// its own action; `popupMenu` shows them.
import { api } from "../api";
import { SURFACES, YARNS } from "../catalog";
import { desktopCheckItems, SEPARATOR, type MenuEntry } from "../notepaper/menus";
import type { Board, BoardPatch, Link } from "../records";

export const EMOJIS: readonly string[] = [
  "📌", "🕵️", "🗒️", "✅", "🛒", "💼", "🏠", "💡", "📚", "🎯",
  "🧠", "🗓️", "❤️", "⭐", "🎨", "✈️", "🍳", "🎵", "🌱", "💰",
];

export function emojiEntries(patch: (p: BoardPatch) => void): MenuEntry[] {
  return EMOJIS.map((emoji) => ({ text: emoji, action: () => patch({ emoji }) }));
}

export function surfaceEntries(board: Board, patch: (p: BoardPatch) => void): MenuEntry[] {
  return SURFACES.map((surface) => ({
    text: surface.label,
    checked: board.surface === surface.key,
    action: () => patch({ surface: surface.key }),
  }));
}

export function stringEntries(link: Link, setColor: (color: string) => void, cut: () => void): MenuEntry[] {
  return [
    ...YARNS.map((yarn) => ({ text: yarn.label, checked: link.color === yarn.key, action: () => setColor(yarn.key) })),
    SEPARATOR,
    { text: "Cut String", action: cut },
  ];
}

/** What the "More" menu asks of the page. */
export interface BoardMenuHandlers {
  patch(p: BoardPatch): void;
  /** Runs a command whose result the page hears of through events. */
  run(act: () => Promise<unknown>): void;
  unfold(): void;
  fold(): void;
  rename(): void;
  newNote(): void;
  toggleStringMode(): void;
}

async function moveToDesktop(board: Board, handlers: BoardMenuHandlers): Promise<MenuEntry> {
  const desktops = await api.listDesktops();
  return {
    text: "Move to Desktop",
    enabled: desktops.length >= 2,
    items: desktopCheckItems(board, (key) => handlers.run(() => api.moveBoardToDesktop(board.id, key))),
  };
}

/** The "More" menu, built afresh each time it opens. */
export function moreEntries(board: Board, handlers: BoardMenuHandlers): (MenuEntry | Promise<MenuEntry>)[] {
  const run = handlers.run;
  const front = board.layer === "top";
  const everywhere = board.placement === "all";
  const boardItems: MenuEntry[] = board.collapsed
    ? [
        { text: "Expand Board", action: handlers.unfold },
        { text: "Rename…", action: handlers.rename },
      ]
    : [
        { text: "New Note on Board", action: handlers.newNote },
        { text: "Tie Notes with String", action: handlers.toggleStringMode },
        { text: "Rename…", action: handlers.rename },
        { text: "Tidy Up", action: () => run(() => api.tidyBoard(board.id)) },
        { text: "Collapse Board", action: handlers.fold },
      ];
  return [
    { text: "Open Dashboard", action: () => run(() => api.openDashboard()) },
    SEPARATOR,
    ...boardItems,
    SEPARATOR,
    {
      text: "Keep in Front of Other Windows",
      checked: front,
      action: () => handlers.patch({ layer: front ? "wallpaper" : "top" }),
    },
    {
      text: "Show on Every Desktop",
      checked: everywhere,
      action: () => handlers.patch({ placement: everywhere ? "desktop" : "all" }),
    },
    moveToDesktop(board, handlers),
    { text: "Hide Board (keep in Dashboard)", action: () => handlers.patch({ placement: "hidden" }) },
    SEPARATOR,
    {
      text: "Delete Board",
      items: [
        { text: "Delete Board, Keep Its Notes on the Desktop", action: () => run(() => api.deleteBoard(board.id, true)) },
        { text: "Delete Board and Move Its Notes to Trash", action: () => run(() => api.deleteBoard(board.id, false)) },
      ],
    },
  ];
}
