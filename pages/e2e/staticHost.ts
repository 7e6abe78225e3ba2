// A stand-in for the program's page host: serves the built pages with the
// same content security policy and answers a few commands over the dev
// host's HTTP channel.
import { createServer, type IncomingMessage, type Server } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize, resolve } from "node:path";
import type { AddressInfo } from "node:net";

export const PAGE_POLICY =
  "default-src 'self'; img-src 'self' data:; font-src 'self' data:; style-src 'self' 'unsafe-inline'; connect-src 'self'";

const TYPES: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".woff2": "font/woff2",
  ".txt": "text/plain; charset=utf-8",
  ".svg": "image/svg+xml",
};

export interface StaticHost {
  url: string;
  calls: { cmd: string; args: unknown; label: string }[];
  close(): Promise<void>;
}

type Answer = { ok: unknown } | { error: string };

async function body(req: IncomingMessage): Promise<string> {
  const chunks: Buffer[] = [];
  for await (const chunk of req) chunks.push(chunk as Buffer);
  return Buffer.concat(chunks).toString("utf8");
}

export async function startStaticHost(answer: (cmd: string, args: unknown) => Answer): Promise<StaticHost> {
  const root = resolve(__dirname, "../dist");
  const key = "test-key-0123456789a";
  const calls: StaticHost["calls"] = [];
  const server: Server = createServer(async (req, res) => {
    const url = new URL(req.url ?? "/", "http://127.0.0.1");
    if (url.pathname === "/__quova/bootstrap") {
      res.writeHead(200, { "Content-Type": "application/json" });
      res.end(JSON.stringify({ key, label: url.searchParams.get("label") ?? "" }));
      return;
    }
    if (url.pathname === "/__quova/invoke" && req.method === "POST") {
      const message = JSON.parse(await body(req));
      calls.push({ cmd: message.cmd, args: message.args, label: message.label });
      const reply: Answer = message.key === key ? answer(message.cmd, message.args) : { error: "invalid invoke key" };
      res.writeHead(200, { "Content-Type": "application/json" });
      res.end(JSON.stringify(reply));
      return;
    }
    const path = normalize(join(root, decodeURIComponent(url.pathname)));
    if (!path.startsWith(root)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const data = await readFile(path);
      res.writeHead(200, {
        "Content-Type": TYPES[extname(path)] ?? "application/octet-stream",
        "Content-Security-Policy": PAGE_POLICY,
      });
      res.end(data);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise<void>((ok) => server.listen(0, "127.0.0.1", ok));
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}`,
    calls,
    close: () => new Promise<void>((ok) => server.close(() => ok())),
  };
}
