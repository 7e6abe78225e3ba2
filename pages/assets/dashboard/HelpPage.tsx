// How the app works, and the same page as a welcome on the first start.
import { Show, type JSX } from "solid-js";
import type { Settings } from "../records";
import { Key } from "./views";
import { Wordmark } from "./Wordmark";

export interface HelpPageProps {
  settings: Settings;
  welcome?: boolean;
  /** Nothing on this desktop shows the tray icon: say how to reach the program and quit it. */
  noTray?: boolean;
  onDone: () => void;
}

function Card(props: { title: string; children: JSX.Element }) {
  return (
    <div class="help-card">
      <h3>{props.title}</h3>
      {props.children}
    </div>
  );
}

function Term(props: { icon: JSX.Element; name: string; children: JSX.Element }) {
  return (
    <>
      <dt>
        <span class="term-icon">{props.icon}</span>
        {props.name}
      </dt>
      <dd>{props.children}</dd>
    </>
  );
}

/** Where no tray shows the program's icon, the tray menu's ways in and out are here. */
function NoTrayNotice(props: { shortcut: string }) {
  return (
    <div class="no-tray" role="note">
      <h3>No tray on this desktop</h3>
      <p>
        Quova Notes keeps its icon in the tray, and nothing on this desktop shows one. Open this window any time
        <Show when={props.shortcut.trim() !== ""}>
          {" "}
          with <Key shortcut={props.shortcut} /> or
        </Show>{" "}
        by starting Quova Notes again. To quit, choose <b>Quova Notes ▸ Quit Quova Notes</b> in this window's menu bar.
      </p>
    </div>
  );
}

export function HelpPage(props: HelpPageProps) {
  return (
    <section class="view view-help">
      <Show when={props.welcome} fallback={<h1>How it works</h1>}>
        <h1 class="welcome-title">
          Welcome to <Wordmark size={26} />
        </h1>
        <p class="subtitle">Wobbin notes that look like paper and stay on the desktop you put them on.</p>
      </Show>
      <Show when={props.noTray}>
        <NoTrayNotice shortcut={props.settings.shortcutDashboard} />
      </Show>
      <div class="help-cards">
        <Card title="📝 Notes">
          <p>
            Press <Key shortcut={props.settings.shortcutNew} /> anywhere to stick a new note under your mouse. It stays in front of your
            windows until you click somewhere else — then it settles onto the desktop behind them.
          </p>
          <ul>
            <li>
              <b>Move:</b> drag the top strip
            </li>
            <li>
              <b>Resize:</b> drag the bottom-right corner (the text grows with it)
            </li>
            <li>
              <b>Fold up:</b> double-click the top strip
            </li>
            <li>
              <b>Toolbar:</b> hover over a note
            </li>
          </ul>
        </Card>
        <Card title="📌 Boards (optional)">
          <p>A board is a corkboard on your desktop. Make one with ＋ New board.</p>
          <ul>
            <li>
              <b>Pin a note:</b> drag it onto the board and let go
            </li>
            <li>
              <b>Take it off:</b> drag it past the board's edge
            </li>
            <li>
              <b>Add a note:</b> double-click the cork
            </li>
            <li>
              <b>Detective string:</b> 🧶, then click two notes
            </li>
            <li>
              <b>Move to another desktop:</b> ⋯ → Move to Desktop. (Boards and notes stay on their desktop, so dragging won't carry them
              over)
            </li>
            <li>
              <b>Collapse:</b> the ⤒ button folds a board into a strip with just its name. Double-click the strip, or ⤓, to open it again
            </li>
          </ul>
        </Card>
        <Card title="🗂 Dashboard">
          <p>
            This window. Open it any time with <Key shortcut={props.settings.shortcutDashboard} />.
          </p>
          <ul>
            <li>See every note, on every desktop</li>
            <li>Notes you hide from the desktop wait here</li>
            <li>Click a note to read or edit it; Find wiggles it on the desktop</li>
            <li>Search, trash and settings</li>
          </ul>
        </Card>
      </div>
      <h2 class="help-heading">The note toolbar</h2>
      <dl class="terms">
        <Term icon={<span class="mini-swatch" />} name="Colour">
          Paper colour
        </Term>
        <Term icon="✒️" name="Pen">
          Pen, ink and text size
        </Term>
        <Term icon="☑" name="Checklist">
          Turn the line into a checkbox. Also type [] then space, or press <Key shortcut="CommandOrControl+Shift+L" />
        </Term>
        <Term icon="〰️" name="Draw">
          Doodle on the note with the mouse or trackpad. Eraser and <Key shortcut="CommandOrControl+Z" /> in the draw bar
        </Term>
        <Term icon="📍" name="Keep in front">
          On: the note floats above all windows. Off: it sits on the desktop, behind your windows
        </Term>
        <Term icon="⤓" name="Hide">
          Takes the note off the desktop. It stays here in the Dashboard under "Off the desktop"
        </Term>
        <Term icon="⋯" name="More">
          Everything else: shape, paper, pin to a board, move to another desktop, duplicate, trash
        </Term>
      </dl>
      <h2 class="help-heading">Little touches</h2>
      <dl class="terms">
        <Term icon="" name="Aging paper">
          A note nobody touches for a few days slowly yellows and curls; after three weeks it hangs by a corner. Click it to stick it back.
        </Term>
        <Term icon="" name="Ink soak">
          Fresh writing looks wet for a moment, then dries.
        </Term>
        <Term icon="" name="Peek">
          <Key shortcut={props.settings.shortcutPeek} /> brings this desktop's notes in front of your apps until you click elsewhere.
        </Term>
      </dl>
      <p class="muted-note">You can turn any of these off in Settings.</p>
      <Show when={props.welcome}>
        <button class="btn primary big" onClick={() => props.onDone()}>
          Got it
        </button>
      </Show>
    </section>
  );
}
