// Refreshes fonts/ from the font packages in node_modules: the Latin and
// Latin Extended files of each pen's font and the font's licence text.
// Run with `npm run fonts` after updating a font package.
import { copyFileSync, existsSync, mkdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(dirname(fileURLToPath(import.meta.url)));
const fonts = [
  ["Caveat", "@fontsource-variable/caveat", "caveat", "wght"],
  ["PermanentMarker", "@fontsource/permanent-marker", "permanent-marker", "400"],
  ["NothingYouCouldDo", "@fontsource/nothing-you-could-do", "nothing-you-could-do", "400"],
  ["ShadowsIntoLight", "@fontsource/shadows-into-light", "shadows-into-light", "400"],
  ["HomemadeApple", "@fontsource/homemade-apple", "homemade-apple", "400"],
  ["RockSalt", "@fontsource/rock-salt", "rock-salt", "400"],
  ["SpecialElite", "@fontsource/special-elite", "special-elite", "400"],
  ["ArchitectsDaughter", "@fontsource/architects-daughter", "architects-daughter", "400"],
];

mkdirSync(join(here, "fonts/licenses"), { recursive: true });
for (const [name, pkg, id, weight] of fonts) {
  const files = join(here, "node_modules", pkg, "files");
  copyFileSync(join(files, `${id}-latin-${weight}-normal.woff2`), join(here, "fonts", `${name}.woff2`));
  const ext = join(files, `${id}-latin-ext-${weight}-normal.woff2`);
  if (existsSync(ext)) copyFileSync(ext, join(here, "fonts", `${name}-ext.woff2`));
  copyFileSync(join(here, "node_modules", pkg, "LICENSE"), join(here, "fonts/licenses", `${name}.txt`));
}
console.log(`copied ${fonts.length} fonts`);
