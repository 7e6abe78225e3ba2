// jsdom lays nothing out, so nothing it shows is ever resized: an observer
// that is never called is what it would be.
if (typeof globalThis.ResizeObserver === "undefined") {
  globalThis.ResizeObserver = class {
    observe(): void {}
    unobserve(): void {}
    disconnect(): void {}
  };
}
