// The toolbar's line icons, 18 px, drawn in the button's colour.
import type { JSX } from "solid-js";

export function Icon(props: { children: JSX.Element }) {
  return (
    <svg
      class="icon"
      width="18"
      height="18"
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      stroke-width="1.8"
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
    >
      {props.children}
    </svg>
  );
}

export const PenIcon = () => (
  <Icon>
    <path d="M4 20l1.2-4.4L16.5 4.3a2 2 0 0 1 2.8 0l.4.4a2 2 0 0 1 0 2.8L8.4 18.8z" />
    <path d="M14.5 6.3l3.2 3.2" />
  </Icon>
);

export const EraserIcon = () => (
  <Icon>
    <path d="M8.5 19.5L3.8 14.8a1.6 1.6 0 0 1 0-2.3l8.7-8.7a1.6 1.6 0 0 1 2.3 0l5.4 5.4a1.6 1.6 0 0 1 0 2.3l-8 8" />
    <path d="M8.5 19.5H20" />
    <path d="M7.8 8.5l7.7 7.7" />
  </Icon>
);

export const UndoIcon = () => (
  <Icon>
    <path d="M9 14L4 9l5-5" />
    <path d="M4 9h10.5a5.5 5.5 0 0 1 0 11H11" />
  </Icon>
);

export const SwatchIcon = () => (
  <Icon>
    <rect x="4" y="4" width="16" height="16" rx="3" fill="var(--paper-hex)" />
  </Icon>
);

export const PenInkIcon = () => (
  <Icon>
    <path d="M12 3l4 8-4 10-4-10z" />
    <path d="M12 11v4" />
  </Icon>
);

export const ChecklistIcon = () => (
  <Icon>
    <rect x="3.5" y="3.5" width="17" height="17" rx="3" />
    <path d="M8 12.5l3 3 5.5-7" />
  </Icon>
);

export const SquiggleIcon = () => (
  <Icon>
    <path d="M3 15c2-5 4-7 5.5-5.5S8 15 10 15.5s3-7 5-7.5 1.5 6.5 3.5 7 2.5-2 2.5-2" />
  </Icon>
);

export const PinIcon = (props: { on: boolean }) => (
  <Icon>
    <circle cx="12" cy="8" r="4.5" fill={props.on ? "#d93a3a" : "none"} />
    <path d="M12 12.5V21" />
  </Icon>
);

export const HideIcon = () => (
  <Icon>
    <path d="M4 14v4.5A1.5 1.5 0 0 0 5.5 20h13a1.5 1.5 0 0 0 1.5-1.5V14" />
    <path d="M12 4v10" />
    <path d="M8 10.5l4 4 4-4" />
  </Icon>
);

export const MoreIcon = () => (
  <Icon>
    <circle cx="5.5" cy="12" r="1.3" fill="currentColor" />
    <circle cx="12" cy="12" r="1.3" fill="currentColor" />
    <circle cx="18.5" cy="12" r="1.3" fill="currentColor" />
  </Icon>
);
