import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FrameBatch } from "../../../../src/features/dashboard/frameBatch";

// Frames come only when the test draws one, that many milliseconds after the last thing it did. A frame's
// callbacks may run `lateMs` after the frame's own time, as they do on a busy page.
let frames: Map<number, FrameRequestCallback>;
let nextId = 0;
const drawFrame = (afterMs: number, lateMs = 0) => {
  vi.advanceTimersByTime(afterMs);
  const time = performance.now() - lateMs;
  const waiting = [...frames.values()];
  frames.clear();
  waiting.forEach((callback) => callback(time));
};

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "performance"] });
  frames = new Map();
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => {
    frames.set(++nextId, callback);
    return nextId;
  });
  vi.stubGlobal("cancelAnimationFrame", (id: number) => frames.delete(id));
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

function batch(minGapMs?: number) {
  const handed: number[][] = [];
  const b: FrameBatch<number> = new FrameBatch<number>(250, () => handed.push(b.take() ?? []), minGapMs);
  return { b, handed };
}

describe("a frame batch", () => {
  it("hands over what one frame gathered, in order, once", () => {
    const { b, handed } = batch();
    b.push(1);
    b.push(2);
    drawFrame(16);
    drawFrame(16);
    expect(handed).toEqual([[1, 2]]);
    expect(b.take()).toBeNull();
  });

  it("lets frames pass until the gap since the last hand-over is over", () => {
    const { b, handed } = batch(30);
    b.push(1);
    drawFrame(16);
    b.push(2);
    drawFrame(16);
    expect(handed).toEqual([[1]]);
    b.push(3);
    drawFrame(16);
    expect(handed).toEqual([[1], [2, 3]]);
  });

  it("draws every other frame of a 60 Hz display even when each frame's callbacks run late", () => {
    const { b, handed } = batch(30);
    // Frames 16.7 ms apart, whose callbacks run 5 ms after their frame began.
    vi.advanceTimersByTime(5);
    for (let frame = 0; frame < 6; frame++) {
      b.push(frame);
      drawFrame(frame === 0 ? 0 : 50 / 3, 5);
    }
    expect(handed).toEqual([[0], [1, 2], [3, 4]]);
  });

  it("counts a reader's hand-over as the last one, and falls back to its delay without frames", async () => {
    const { b, handed } = batch(30);
    b.push(1);
    expect(b.take()).toEqual([1]);
    b.push(2);
    drawFrame(10);
    expect(handed).toEqual([]);
    await vi.advanceTimersByTimeAsync(240);
    expect(handed).toEqual([[2]]);
  });
});
