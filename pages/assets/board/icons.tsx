// The board's tool icons, in the note toolbar's line style.
import { Icon } from "../notepaper/icons";

export const PlusIcon = () => (
  <Icon>
    <path d="M12 5v14" />
    <path d="M5 12h14" />
  </Icon>
);

export const StringIcon = () => (
  <Icon>
    <circle cx="5.5" cy="6.5" r="2" />
    <circle cx="18.5" cy="6.5" r="2" />
    <path d="M7.3 7.5c2.5 8 6.9 8 9.4 0" />
  </Icon>
);

export const PictureIcon = () => (
  <Icon>
    <rect x="3.5" y="4.5" width="17" height="15" rx="2" />
    <circle cx="9" cy="10" r="1.6" />
    <path d="M4 17l5-4.5 3.5 3 3-2.5L20 17" />
  </Icon>
);

export const FoldIcon = () => (
  <Icon>
    <path d="M8 4l4 4 4-4" />
    <path d="M8 20l4-4 4 4" />
    <path d="M4 12h16" />
  </Icon>
);

export const UnfoldIcon = () => (
  <Icon>
    <path d="M8 8l4-4 4 4" />
    <path d="M8 16l4 4 4-4" />
    <path d="M12 4v16" />
  </Icon>
);
