import { describe, expect, it } from "vitest";
import { OneAtATime } from "../assets/pages/oneAtATime";
import { deferred, settle, type Deferred } from "./support/fakeProgram";

function setup() {
  const sent: { value: number; reply: Deferred<string> }[] = [];
  const results: string[] = [];
  const errors: unknown[] = [];
  const queue = new OneAtATime<number, string>(
    (value) => {
      const reply = deferred<string>();
      sent.push({ value, reply });
      return reply.promise;
    },
    (result) => results.push(result),
    (error) => errors.push(error),
  );
  return { queue, sent, results, errors };
}

describe("one request at a time", () => {
  it("sends the first at once and only the newest of those asked meanwhile", async () => {
    const { queue, sent, results } = setup();
    queue.request(1.1);
    queue.request(1.2);
    queue.request(1.3);
    expect(sent.map((s) => s.value)).toEqual([1.1]);
    sent[0].reply.resolve("a");
    await settle();
    expect(results).toEqual(["a"]);
    expect(sent.map((s) => s.value)).toEqual([1.1, 1.3]);
    sent[1].reply.resolve("b");
    await settle();
    expect(results).toEqual(["a", "b"]);
    expect(sent).toHaveLength(2);
  });

  it("goes on with the waiting request after a failure", async () => {
    const { queue, sent, results, errors } = setup();
    queue.request(2);
    queue.request(3);
    sent[0].reply.reject("note x not found");
    await settle();
    expect(errors).toEqual(["note x not found"]);
    expect(sent.map((s) => s.value)).toEqual([2, 3]);
    sent[1].reply.resolve("ok");
    await settle();
    expect(results).toEqual(["ok"]);
  });

  it("sends a request made after the last one returned at once", async () => {
    const { queue, sent } = setup();
    queue.request(1);
    sent[0].reply.resolve("a");
    await settle();
    queue.request(2);
    expect(sent.map((s) => s.value)).toEqual([1, 2]);
  });
});
