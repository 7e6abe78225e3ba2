// Debian's Chromium driven by playwright-core; nothing is downloaded.
import { chromium, type Browser } from "playwright-core";

export const CHROMIUM = process.env.QUOVA_CHROMIUM ?? "/usr/bin/chromium";

export function launchChromium(): Promise<Browser> {
  // launch() gives every run a fresh, throw-away profile.
  return chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}
