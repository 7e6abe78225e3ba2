// The JSON forms of the records the native side sends and takes.

export type Layer = "wallpaper" | "normal" | "top";
export type Placement = "desktop" | "all" | "hidden";

export interface DesktopKey {
  display: string;
  uuid: string;
  index: number;
  kind: string;
  label: string;
}

export interface Note {
  id: string;
  boardId: string | null;
  desktop: DesktopKey | null;
  placement: Placement;
  hidden: boolean;
  content: string;
  plain: string;
  doodle: string;
  color: string;
  pen: string;
  ink: string;
  textSize: string;
  shape: string;
  paper: string;
  scale: number;
  collapsed: boolean;
  x: number;
  y: number;
  monitor: string | null;
  layer: Layer | null;
  createdAt: number;
  updatedAt: number;
  touchedAt: number;
  deletedAt: number | null;
}

export interface NoteListItem extends Note {
  status: string;
  location: string;
}

export interface Board {
  id: string;
  name: string;
  emoji: string;
  surface: string;
  placement: Placement;
  desktop: DesktopKey | null;
  layer: Layer;
  x: number;
  y: number;
  w: number;
  h: number;
  zoom: number;
  collapsed: boolean;
  sort: number;
  createdAt: number;
  updatedAt: number;
}

export interface BoardListItem extends Board {
  noteCount: number;
  status: string;
  location: string;
}

export interface Link {
  id: string;
  boardId: string;
  a: string;
  b: string;
  color: string;
  createdAt: number;
}

/** A missing or null text field leaves the note's value; a null layer clears it. */
export interface NotePatch {
  content?: string | null;
  plain?: string | null;
  doodle?: string | null;
  color?: string | null;
  pen?: string | null;
  ink?: string | null;
  textSize?: string | null;
  shape?: string | null;
  paper?: string | null;
  layer?: Layer | null;
}

export interface BoardPatch {
  name?: string | null;
  emoji?: string | null;
  surface?: string | null;
  layer?: Layer | null;
  placement?: Placement | null;
}

export interface Settings {
  defaultColor: string;
  defaultPen: string;
  defaultInk: string;
  defaultTextSize: string;
  defaultShape: string;
  defaultPaper: string;
  defaultLayer: Layer;
  launchAtLogin: boolean;
  shortcutNew: string;
  shortcutPeek: string;
  shortcutDashboard: string;
  effects: boolean;
  tilt: boolean;
  sounds: boolean;
  aging: boolean;
  inkSoak: boolean;
  autoBackupFolder: string;
  autoBackupKeep: number;
}

export interface DesktopItem {
  key: DesktopKey;
  label: string;
  active: boolean;
}

export interface RevealResult {
  shown: boolean;
  location: string;
}

export interface BackupSummary {
  path: string;
  createdAt: number;
  device: string;
  notes: number;
  boards: number;
  trashed: number;
  thisComputer: boolean;
}

export interface RestoreResult {
  notes: number;
  boards: number;
  offDesktop: number;
}

export interface AutoBackupStatus {
  lastAt: number | null;
  lastPath: string | null;
  lastError: string | null;
}

export interface CloudFolder {
  name: string;
  path: string;
}

/** Payloads of the events that carry more than a record. */
export interface NoteLeaving {
  noteId: string;
  kind: string;
}
export interface NotePinned {
  boardId: string;
  noteId: string;
}
export interface NoteReveal {
  noteId: string;
}
export interface BoardHover {
  boardId: string | null;
  noteId: string;
}
export interface DragEnd {
  label: string;
}
