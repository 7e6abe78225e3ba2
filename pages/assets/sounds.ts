// Small paper noises, made on the spot from filtered noise and sliding tones.
// With sounds switched off no audio context is ever made.

export type SoundName = "rip" | "pat" | "pin" | "crumple" | "swoosh" | "pop";

const MASTER_GAIN = 0.22;
const LEAD_TIME = 0.005;
const SILENT = 0.0001;
const TAIL = 0.02;

interface NoisePart {
  kind: "noise";
  start: number;
  duration: number;
  filter: BiquadFilterType;
  frequency: number;
  peak: number;
  endFrequency?: number;
}

interface TonePart {
  kind: "tone";
  start: number;
  duration: number;
  from: number;
  to: number;
  level: number;
}

type Part = NoisePart | TonePart;

const noise = (start: number, duration: number, filter: BiquadFilterType, frequency: number, peak: number, endFrequency?: number): NoisePart => ({
  kind: "noise",
  start,
  duration,
  filter,
  frequency,
  peak,
  endFrequency,
});
const tone = (start: number, duration: number, from: number, to: number, level: number): TonePart => ({ kind: "tone", start, duration, from, to, level });

/** The parts of a sound, times from its start in seconds. */
export function soundParts(name: string, random: () => number = Math.random): Part[] {
  switch (name) {
    case "rip":
      return [
        ...Array.from({ length: 6 }, (_, i) => noise(0.035 * i, 0.05, "bandpass", 900 + 380 * i, 0.5 - 0.05 * i)),
        noise(0, 0.24, "bandpass", 900, 0.35, 3200),
      ];
    case "pat":
      return [noise(0, 0.08, "lowpass", 500, 0.9), tone(0, 0.07, 120, 60, 0.35)];
    case "pin":
      return [noise(0, 0.025, "highpass", 3200, 0.7), tone(0, 0.04, 1900, 900, 0.18), noise(0.012, 0.06, "lowpass", 400, 0.6)];
    case "crumple":
      return Array.from({ length: 16 }, () => {
        const [r1, r2, r3, r4] = [random(), random(), random(), random()];
        return noise(0.45 * r1, 0.012 + 0.03 * r2, "highpass", 1400 + 3000 * r3, 0.25 + 0.45 * r4);
      });
    case "swoosh":
      return [noise(0, 0.38, "bandpass", 350, 0.45, 1800)];
    case "pop":
      return [tone(0, 0.07, 650, 180, 0.3), noise(0, 0.03, "highpass", 2500, 0.4)];
    default:
      return [];
  }
}

export type AudioContextFactory = () => AudioContext;

let soundsOn = true;
let context: AudioContext | null = null;
let makeContext: AudioContextFactory | null = null;
let random: () => number = Math.random;

function defaultFactory(): AudioContextFactory | null {
  const Ctor =
    (globalThis as { AudioContext?: typeof AudioContext }).AudioContext ??
    (globalThis as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext;
  return Ctor ? () => new Ctor() : null;
}

export function setSoundsOn(on: boolean): void {
  soundsOn = on;
}

/** Replaces how the audio context is made and the noise source (tests); resets the context. */
export function configureSounds(options: { factory?: AudioContextFactory | null; random?: () => number }): void {
  makeContext = options.factory ?? null;
  random = options.random ?? Math.random;
  context = null;
  soundsOn = true;
}

function audio(): AudioContext | null {
  if (!context) {
    const factory = makeContext ?? defaultFactory();
    if (!factory) return null;
    try {
      context = factory();
    } catch {
      return null; // the next sound tries again
    }
  }
  if (context.state === "suspended") context.resume().catch(() => {});
  return context;
}

function playNoise(ctx: AudioContext, out: AudioNode, t0: number, part: NoisePart): void {
  const start = t0 + part.start;
  const end = start + part.duration;
  const length = Math.max(1, Math.floor(ctx.sampleRate * part.duration));
  const buffer = ctx.createBuffer(1, length, ctx.sampleRate);
  const samples = buffer.getChannelData(0);
  for (let i = 0; i < length; i++) samples[i] = random() * 2 - 1;

  const source = ctx.createBufferSource();
  source.buffer = buffer;
  const filter = ctx.createBiquadFilter();
  filter.type = part.filter;
  filter.frequency.setValueAtTime(part.frequency, start);
  if (part.endFrequency !== undefined) filter.frequency.exponentialRampToValueAtTime(part.endFrequency, end);
  filter.Q.value = part.filter === "bandpass" ? 1.2 : 0.7;
  const gain = ctx.createGain();
  gain.gain.setValueAtTime(SILENT, start);
  gain.gain.exponentialRampToValueAtTime(part.peak, start + Math.min(0.012, part.duration / 4));
  gain.gain.exponentialRampToValueAtTime(SILENT, end);

  source.connect(filter);
  filter.connect(gain);
  gain.connect(out);
  source.start(start);
  source.stop(end + TAIL);
}

function playTone(ctx: AudioContext, out: AudioNode, t0: number, part: TonePart): void {
  const start = t0 + part.start;
  const end = start + part.duration;
  const osc = ctx.createOscillator();
  osc.frequency.setValueAtTime(part.from, start);
  osc.frequency.exponentialRampToValueAtTime(part.to, end);
  const gain = ctx.createGain();
  gain.gain.setValueAtTime(part.level, start);
  gain.gain.exponentialRampToValueAtTime(SILENT, end);
  osc.connect(gain);
  gain.connect(out);
  osc.start(start);
  osc.stop(end + TAIL);
}

/** Schedules one sound and returns at once; silent when switched off or without audio. */
export function playSound(name: SoundName | string): void {
  if (!soundsOn) return;
  const ctx = audio();
  if (!ctx) return;
  try {
    const master = ctx.createGain();
    master.gain.value = MASTER_GAIN;
    master.connect(ctx.destination);
    const t0 = ctx.currentTime + LEAD_TIME;
    for (const part of soundParts(name, random)) {
      if (part.kind === "noise") playNoise(ctx, master, t0, part);
      else playTone(ctx, master, t0, part);
    }
  } catch {
    // A page whose audio fails plays nothing and reports nothing.
  }
}
