import { afterEach, describe, expect, it } from "vitest";
import { configureSounds, playSound, setSoundsOn, soundParts } from "../assets/sounds";

type Call = [string, ...number[]];

class FakeParam {
  calls: Call[] = [];
  private v = 0;
  get value() {
    return this.v;
  }
  set value(v: number) {
    this.v = v;
    this.calls.push(["value", v]);
  }
  setValueAtTime(v: number, t: number) {
    this.calls.push(["set", v, t]);
  }
  exponentialRampToValueAtTime(v: number, t: number) {
    this.calls.push(["ramp", v, t]);
  }
}

class FakeNode {
  connections: unknown[] = [];
  connect(to: unknown) {
    this.connections.push(to);
    return to;
  }
}

class FakeSource extends FakeNode {
  buffer: { length: number; data: Float32Array } | null = null;
  started: number[] = [];
  stopped: number[] = [];
  frequency = new FakeParam();
  start(t: number) {
    this.started.push(t);
  }
  stop(t: number) {
    this.stopped.push(t);
  }
}

class FakeContext {
  state = "running";
  currentTime = 2;
  sampleRate = 1000;
  destination = new FakeNode();
  resumed = 0;
  gains: (FakeNode & { gain: FakeParam })[] = [];
  filters: (FakeNode & { type: string; frequency: FakeParam; Q: FakeParam })[] = [];
  sources: FakeSource[] = [];
  oscillators: FakeSource[] = [];
  resume() {
    this.resumed++;
    return Promise.resolve();
  }
  createGain() {
    const g = Object.assign(new FakeNode(), { gain: new FakeParam() });
    this.gains.push(g);
    return g;
  }
  createBiquadFilter() {
    const f = Object.assign(new FakeNode(), { type: "lowpass", frequency: new FakeParam(), Q: new FakeParam() });
    this.filters.push(f);
    return f;
  }
  createBuffer(_channels: number, length: number) {
    const data = new Float32Array(length);
    return { length, data, getChannelData: () => data };
  }
  createBufferSource() {
    const s = new FakeSource();
    this.sources.push(s);
    return s;
  }
  createOscillator() {
    const o = new FakeSource();
    this.oscillators.push(o);
    return o;
  }
}

function setup(options: { failFirst?: number; state?: string; random?: () => number } = {}) {
  const made: FakeContext[] = [];
  let failures = options.failFirst ?? 0;
  configureSounds({
    factory: () => {
      if (failures-- > 0) throw new Error("no audio device");
      const ctx = new FakeContext();
      if (options.state) ctx.state = options.state;
      made.push(ctx);
      return ctx as unknown as AudioContext;
    },
    random: options.random,
  });
  return made;
}

afterEach(() => configureSounds({}));

const t0 = 2.005;
const near = (a: number, b: number) => Math.abs(a - b) < 1e-9;

describe("switching sounds", () => {
  it.each(["rip", "pat", "pin", "crumple", "swoosh", "pop"])("makes no audio context for %s while switched off", (name) => {
    const made = setup();
    setSoundsOn(false);
    playSound(name);
    expect(made).toHaveLength(0);
  });

  it("makes one context on first use and keeps it", () => {
    const made = setup();
    setSoundsOn(false);
    setSoundsOn(true);
    playSound("pat");
    playSound("pop");
    expect(made).toHaveLength(1);
  });

  it("gives each sound its own master gain of 0.22 into the output", () => {
    const [ctx] = (() => {
      const made = setup();
      playSound("pat");
      playSound("pat");
      return made;
    })();
    const masters = ctx.gains.filter((g) => g.connections.includes(ctx.destination));
    expect(masters).toHaveLength(2);
    for (const m of masters) expect(m.gain.calls).toEqual([["value", 0.22]]);
  });

  it("asks a suspended context to resume", () => {
    const made = setup({ state: "suspended" });
    playSound("pin");
    expect(made[0].resumed).toBe(1);
  });

  it("stays silent when no context can be made, and tries again next time", () => {
    const made = setup({ failFirst: 1 });
    expect(() => playSound("pat")).not.toThrow();
    expect(made).toHaveLength(0);
    playSound("pat");
    expect(made).toHaveLength(1);
    expect(made[0].sources).toHaveLength(1);
  });

  it("schedules nothing for an unknown name", () => {
    const made = setup();
    playSound("boing");
    expect(made[0].sources).toHaveLength(0);
    expect(made[0].oscillators).toHaveLength(0);
  });
});

describe("the pat", () => {
  it("is a low-passed noise and a falling tone", () => {
    const [ctx] = (() => {
      const made = setup();
      playSound("pat");
      return made;
    })();
    const [source] = ctx.sources;
    expect(source.buffer!.length).toBe(80); // 1000 samples/s x 0.08 s
    expect([...source.buffer!.data].every((v) => v >= -1 && v < 1)).toBe(true);
    expect(near(source.started[0], t0)).toBe(true);
    expect(near(source.stopped[0], t0 + 0.1)).toBe(true);

    const [filter] = ctx.filters;
    expect(filter.type).toBe("lowpass");
    expect(filter.frequency.calls).toEqual([["set", 500, t0]]);
    expect(filter.Q.calls).toEqual([["value", 0.7]]);

    const noiseGain = ctx.gains.find((g) => filter.connections.includes(g))!;
    const [set, rise, fall] = noiseGain.gain.calls;
    expect(set).toEqual(["set", 0.0001, t0]);
    expect(rise[0]).toBe("ramp");
    expect(rise[1]).toBe(0.9);
    expect(near(rise[2], t0 + 0.012)).toBe(true);
    expect(fall[1]).toBe(0.0001);
    expect(near(fall[2], t0 + 0.08)).toBe(true);

    const [osc] = ctx.oscillators;
    expect(osc.frequency.calls[0]).toEqual(["set", 120, t0]);
    expect(osc.frequency.calls[1][1]).toBe(60);
    expect(near(osc.frequency.calls[1][2], t0 + 0.07)).toBe(true);
    expect(near(osc.stopped[0], t0 + 0.09)).toBe(true);
  });
});

describe("sound parts", () => {
  it.each([
    ["rip", 7, 0],
    ["pat", 1, 1],
    ["pin", 2, 1],
    ["crumple", 16, 0],
    ["swoosh", 1, 0],
    ["pop", 1, 1],
    ["unknown", 0, 0],
  ])("%s has %d noise and %d tone parts", (name, noises, tones) => {
    const parts = soundParts(name);
    expect(parts.filter((p) => p.kind === "noise")).toHaveLength(noises);
    expect(parts.filter((p) => p.kind === "tone")).toHaveLength(tones);
  });

  it("rips in six rising band-passed bursts over one long sliding one", () => {
    const parts = soundParts("rip");
    expect(parts.map((p) => (p.kind === "noise" ? [Math.round(p.start * 1e6) / 1e6, p.filter, p.frequency, p.endFrequency] : null))).toEqual([
      [0, "bandpass", 900, undefined],
      [0.035, "bandpass", 1280, undefined],
      [0.07, "bandpass", 1660, undefined],
      [0.105, "bandpass", 2040, undefined],
      [0.14, "bandpass", 2420, undefined],
      [0.175, "bandpass", 2800, undefined],
      [0, "bandpass", 900, 3200],
    ]);
  });

  it("slides the swoosh's filter from 350 to 1800 Hz over its length", () => {
    const made = setup();
    playSound("swoosh");
    const [filter] = made[0].filters;
    expect(filter.Q.calls).toEqual([["value", 1.2]]);
    expect(filter.frequency.calls[0]).toEqual(["set", 350, t0]);
    expect(filter.frequency.calls[1][1]).toBe(1800);
    expect(near(filter.frequency.calls[1][2], t0 + 0.38)).toBe(true);
  });

  it("crumples differently every time, within its ranges", () => {
    let seed = 1;
    const random = () => ((seed = (seed * 16807) % 2147483647) - 1) / 2147483646;
    const first = soundParts("crumple", random);
    const second = soundParts("crumple", random);
    expect(first).not.toEqual(second);
    for (const part of [...first, ...second]) {
      if (part.kind !== "noise") throw new Error("a crumple has only noise");
      expect(part.start).toBeGreaterThanOrEqual(0);
      expect(part.start).toBeLessThan(0.45);
      expect(part.duration).toBeGreaterThanOrEqual(0.012);
      expect(part.duration).toBeLessThan(0.042);
      expect(part.filter).toBe("highpass");
      expect(part.frequency).toBeGreaterThanOrEqual(1400);
      expect(part.frequency).toBeLessThan(4400);
      expect(part.peak).toBeGreaterThanOrEqual(0.25);
      expect(part.peak).toBeLessThan(0.7);
    }
  });

  it("plays the same parts every time for the other sounds", () => {
    for (const name of ["rip", "pat", "pin", "swoosh", "pop"]) expect(soundParts(name)).toEqual(soundParts(name));
  });
});
