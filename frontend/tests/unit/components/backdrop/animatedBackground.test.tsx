import { act, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { AnimatedBackground } from "../../../../src/components/backdrop/AnimatedBackground";
import {
  cameraPosition,
  openGradientContext,
  viewProjection,
} from "../../../../src/components/backdrop/shaderGradient";

const UNMASKED_RENDERER = 0x9246;

// A WebGL context that accepts every call, answers the renderer it is given and counts its draws.
interface FakeGlState {
  lost: boolean;
  released: number;
  draws: number;
}

// Read back, its frames are the gradient's dark blue unless it is told to leave black specks in them.
function fakeGl(
  renderer = "ANGLE (Test GPU)",
  onFinish: () => void = () => {},
  specks = 0,
): { gl: WebGLRenderingContext; state: FakeGlState } {
  const state: FakeGlState = { lost: false, released: 0, draws: 0 };
  const gl = new Proxy(
    {},
    {
      get(_, name) {
        switch (name) {
          case "getExtension":
            return (ext: string) =>
              ext === "WEBGL_lose_context"
                ? {
                    loseContext: () => {
                      state.lost = true;
                      state.released++;
                    },
                  }
                : ext === "WEBGL_debug_renderer_info"
                  ? { UNMASKED_RENDERER_WEBGL: UNMASKED_RENDERER }
                  : null;
          case "getParameter":
            return (p: number) => (p === UNMASKED_RENDERER ? renderer : "WebKit WebGL");
          case "isContextLost":
            return () => state.lost;
          case "getShaderParameter":
          case "getProgramParameter":
            return () => true;
          case "drawElements":
            return () => state.draws++;
          case "readPixels":
            return (...args: unknown[]) => {
              const pixels = args[6] as Uint8Array;
              for (let i = 0; i < pixels.length; i += 4) pixels.set([15, 15, 20, 255], i);
              for (let i = 0; i < specks; i++) pixels.set([0, 0, 0, 255], (i * 4) % pixels.length);
            };
          case "finish":
            return onFinish;
          default:
            return typeof name === "string" && /^[A-Z0-9_]+$/.test(name) ? 1 : () => ({});
        }
      },
    },
  ) as WebGLRenderingContext;
  return { gl, state };
}

function installWebGl(make: () => WebGLRenderingContext | null) {
  vi.stubGlobal("WebGLRenderingContext", class {});
  const getContext = vi.fn((_kind: string, attributes?: WebGLContextAttributes) => {
    void attributes;
    return make();
  });
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(
    getContext as unknown as HTMLCanvasElement["getContext"],
  );
  return getContext;
}

// Animation frames that run only when the test says, at the times it names, and timers on a test clock.
function manualFrames() {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  const pending = new Map<number, FrameRequestCallback>();
  let next = 1;
  const cancel = vi.fn((handle: number) => pending.delete(handle));
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => {
    pending.set(next, callback);
    return next++;
  });
  vi.stubGlobal("cancelAnimationFrame", cancel);
  return {
    cancel,
    pending: () => pending.size,
    run(time: number) {
      const callbacks = [...pending.values()];
      pending.clear();
      act(() => callbacks.forEach((callback) => callback(time)));
    },
    // The backdrop starts its shader half a second after the screen has painted, once the shader's chunk is
    // in (a real turn of the event loop lets its import settle).
    async paintFirst() {
      this.run(0);
      act(() => vi.advanceTimersByTime(500));
      await act(() => new Promise<void>((resolve) => setImmediate(resolve)));
    },
  };
}

function reducedMotion(matches: boolean) {
  vi.stubGlobal("matchMedia", (query: string) => ({
    matches,
    media: query,
    addEventListener: () => {},
    removeEventListener: () => {},
  }));
}

function setHidden(hidden: boolean) {
  Object.defineProperty(document, "hidden", { value: hidden, configurable: true });
  act(() => {
    document.dispatchEvent(new Event("visibilitychange"));
  });
}

const layerOf = (container: HTMLElement) => container.querySelector<HTMLElement>("[data-backdrop]")!;

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  Object.defineProperty(document, "hidden", { value: false, configurable: true });
});

describe("AnimatedBackground without WebGL", () => {
  it("shows the plain gradient as a layer over its parent that takes no pointer input, logging nothing", () => {
    const errors = vi.spyOn(console, "error");
    const { container } = render(<AnimatedBackground />);
    const layer = layerOf(container);
    expect(layer.dataset.backdrop).toBe("plain");
    expect(layer.querySelector("canvas")).toBeNull();
    expect(layer.className).toMatch(/\babsolute\b/);
    expect(layer.className).toMatch(/\binset-0\b/);
    expect(layer.className).toMatch(/\bpointer-events-none\b/);
    expect(layer.getAttribute("aria-hidden")).toBe("true");
    expect(errors).not.toHaveBeenCalled();
  });
});

describe("openGradientContext", () => {
  const lostAtOnce = (): WebGLRenderingContext => {
    const fake = fakeGl();
    fake.state.lost = true;
    return fake.gl;
  };
  const throwing = (): never => {
    throw new Error("GL init failed");
  };
  const swiftShader = "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)";
  const card = "ANGLE (NVIDIA, NVIDIA GeForce GTX 1650 Direct3D11 vs_5_0 ps_5_0)";
  const cases: [string, boolean, () => WebGLRenderingContext | null][] = [
    ["no context at all", false, () => null],
    ["a context creation that throws", false, throwing],
    ["a context lost from the start", false, lostAtOnce],
    ["SwiftShader", false, () => fakeGl(swiftShader).gl],
    ["Mesa's llvmpipe", false, () => fakeGl("llvmpipe (LLVM 15.0.6, 256 bits)").gl],
    ["a graphics card", true, () => fakeGl(card).gl],
  ];
  it.each(cases)("with %s answers a usable context: %s", (_name, usable, make) => {
    const getContext = installWebGl(make);
    const gl = openGradientContext(document.createElement("canvas"));
    expect(gl !== null).toBe(usable);
    expect(getContext).toHaveBeenCalledWith(
      "webgl",
      expect.objectContaining({ failIfMajorPerformanceCaveat: true }),
    );
  });

  it("gives a software renderer's context back at once", () => {
    const fake = fakeGl("llvmpipe (LLVM 15.0.6, 256 bits)");
    installWebGl(() => fake.gl);
    expect(openGradientContext(document.createElement("canvas"))).toBeNull();
    expect(fake.state.released).toBe(1);
  });

  it("asks nothing of a browser without WebGL", () => {
    const getContext = vi.spyOn(HTMLCanvasElement.prototype, "getContext");
    expect(openGradientContext(document.createElement("canvas"))).toBeNull();
    expect(getContext).not.toHaveBeenCalled();
  });
});

describe("the camera", () => {
  it("stands 2.5 units out, 80 degrees from straight up, on the far side of the plane, and sees the origin at the centre", () => {
    const [x, y, z] = cameraPosition();
    expect(Math.hypot(x, y, z)).toBeCloseTo(2.5, 6);
    expect(x).toBeCloseTo(0, 6);
    expect(y).toBeCloseTo(2.5 * Math.cos((80 * Math.PI) / 180), 6);
    expect(z).toBeLessThan(0);
    const m = viewProjection(1.5);
    // The origin lands at the centre of the view, in front of the camera.
    expect(m[12]! / m[15]!).toBeCloseTo(0, 6);
    expect(m[13]! / m[15]!).toBeCloseTo(0, 6);
    expect(m[15]).toBeCloseTo(2.5, 6);
    // A 45 degree field of view: one unit ahead of the eye, tan(22.5 degrees) up along the view's up meets the
    // top edge and as far right the right edge times the aspect.
    const project = (p: [number, number, number]) => {
      const w = m[3]! * p[0] + m[7]! * p[1] + m[11]! * p[2] + m[15]!;
      return [
        (m[0]! * p[0] + m[4]! * p[1] + m[8]! * p[2] + m[12]!) / w,
        (m[1]! * p[0] + m[5]! * p[1] + m[9]! * p[2] + m[13]!) / w,
      ];
    };
    const t = Math.tan((22.5 * Math.PI) / 180);
    const polar = (80 * Math.PI) / 180;
    const ahead: [number, number, number] = [0, -Math.cos(polar), Math.sin(polar)];
    const up: [number, number, number] = [0, Math.sin(polar), Math.cos(polar)];
    const at = (side: number, rise: number): [number, number, number] => [
      x + ahead[0] + side,
      y + ahead[1] + up[1] * rise,
      z + ahead[2] + up[2] * rise,
    ];
    expect(project(at(0, t))[1]).toBeCloseTo(1, 6);
    // Seen from behind the plane, +x is on the left of the view.
    expect(project(at(t * 1.5, 0))[0]).toBeCloseTo(-1, 6);
  });
});

describe("AnimatedBackground with WebGL", () => {
  it("animates on a canvas of its own and, unmounted, stops its frames and releases the context", async () => {
    const fake = fakeGl();
    installWebGl(() => fake.gl);
    const frames = manualFrames();
    const { container, unmount } = render(<AnimatedBackground />);
    const layer = layerOf(container);
    expect(layer.dataset.backdrop).toBe("plain");
    expect(layer.querySelector("canvas")).toBeNull();
    await frames.paintFirst();
    const canvas = layer.querySelector("canvas")!;
    expect(layer.dataset.backdrop).toBe("shader");
    expect(canvas.style.width).toBe("100%");
    expect(canvas.style.height).toBe("100%");
    expect(canvas.style.pointerEvents).toBe("none");
    // It fades in with its first animation frame.
    expect(canvas.style.opacity).toBe("0");
    expect(layer.querySelectorAll("canvas")).toHaveLength(1);
    frames.run(0);
    expect(canvas.style.opacity).toBe("1");
    frames.run(40);
    const draws = fake.state.draws;
    expect(draws).toBeGreaterThanOrEqual(3);
    expect(frames.pending()).toBe(1);

    unmount();
    expect(frames.cancel).toHaveBeenCalled();
    expect(frames.pending()).toBe(0);
    expect(fake.state.released).toBe(1);
    expect(canvas.isConnected).toBe(false);
    // Nothing wakes it again: a page shown afterwards asks for no frame.
    setHidden(false);
    expect(frames.pending()).toBe(0);
    expect(fake.state.draws).toBe(draws);
  });

  it("opens no context when it leaves before the screen has painted", () => {
    const getContext = installWebGl(() => fakeGl().gl);
    const frames = manualFrames();
    const { unmount } = render(<AnimatedBackground />);
    frames.run(0);
    act(() => vi.advanceTimersByTime(400));
    unmount();
    act(() => vi.advanceTimersByTime(1000));
    expect(frames.pending()).toBe(0);
    expect(getContext).not.toHaveBeenCalled();
  });

  it("opens no context when it leaves while the shader's chunk is still on its way", async () => {
    const getContext = installWebGl(() => fakeGl().gl);
    const frames = manualFrames();
    const { container, unmount } = render(<AnimatedBackground />);
    frames.run(0);
    act(() => vi.advanceTimersByTime(500));
    unmount();
    await act(() => new Promise<void>((resolve) => setImmediate(resolve)));
    expect(getContext).not.toHaveBeenCalled();
    expect(container.querySelector("canvas")).toBeNull();
  });

  it("pauses while the page is hidden and goes on when it shows again", async () => {
    installWebGl(() => fakeGl().gl);
    const frames = manualFrames();
    render(<AnimatedBackground />);
    await frames.paintFirst();
    frames.run(0);
    setHidden(true);
    expect(frames.pending()).toBe(0);
    expect(frames.cancel).toHaveBeenCalled();
    setHidden(false);
    expect(frames.pending()).toBe(1);
  });

  it("draws one still frame and asks for no more under reduced motion", async () => {
    const fake = fakeGl();
    installWebGl(() => fake.gl);
    reducedMotion(true);
    const frames = manualFrames();
    const { container } = render(<AnimatedBackground />);
    await frames.paintFirst();
    expect(layerOf(container).dataset.backdrop).toBe("shader");
    // The trial frames, the last of them the first frame of the animation.
    expect(fake.state.draws).toBe(3);
    expect(frames.pending()).toBe(0);
    setHidden(true);
    setHidden(false);
    expect(frames.pending()).toBe(0);
  });

  it("falls back to the plain gradient for good when the context is lost", async () => {
    const getContext = installWebGl(() => fakeGl().gl);
    const frames = manualFrames();
    const { container, rerender } = render(<AnimatedBackground />);
    await frames.paintFirst();
    const layer = layerOf(container);
    const canvas = layer.querySelector("canvas")!;
    act(() => {
      canvas.dispatchEvent(new Event("webglcontextlost"));
    });
    expect(layer.dataset.backdrop).toBe("plain");
    expect(canvas.isConnected).toBe(false);
    expect(frames.pending()).toBe(0);
    rerender(<AnimatedBackground />);
    expect(getContext).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["keeps animating at 30 frames a second", 34, "shader"],
    ["gives up at 10 frames a second", 100, "plain"],
  ] as const)("%s", async (_name, interval, form) => {
    const fake = fakeGl();
    installWebGl(() => fake.gl);
    const frames = manualFrames();
    const { container } = render(<AnimatedBackground />);
    await frames.paintFirst();
    for (let i = 0; i <= 40; i++) frames.run(i * interval);
    expect(layerOf(container).dataset.backdrop).toBe(form);
    expect(fake.state.released).toBe(form === "plain" ? 1 : 0);
    expect(fake.state.draws).toBe(form === "plain" ? 3 + 12 : 3 + 41);
  });

  it("never puts up a canvas for a renderer that needs 20 ms a trial frame", async () => {
    let clock = 0;
    let waits = 0;
    vi.spyOn(performance, "now").mockImplementation(() => clock);
    const fake = fakeGl("WebKit WebGL", () => {
      clock += 20;
      waits++;
    });
    const getContext = installWebGl(() => fake.gl);
    const frames = manualFrames();
    const { container } = render(<AnimatedBackground />);
    const appended = vi.spyOn(layerOf(container), "appendChild");
    await frames.paintFirst();
    expect(getContext).toHaveBeenCalledTimes(1);
    expect(layerOf(container).dataset.backdrop).toBe("plain");
    expect(appended).not.toHaveBeenCalled();
    expect(fake.state.released).toBe(1);
    expect(waits).toBe(3);
    expect(frames.pending()).toBe(0);
  });

  it("never puts up a canvas for a renderer whose trial frames hold black specks", async () => {
    const fake = fakeGl("WebKit WebGL", () => {}, 1);
    installWebGl(() => fake.gl);
    const frames = manualFrames();
    const { container } = render(<AnimatedBackground />);
    const appended = vi.spyOn(layerOf(container), "appendChild");
    await frames.paintFirst();
    expect(layerOf(container).dataset.backdrop).toBe("plain");
    expect(appended).not.toHaveBeenCalled();
    expect(fake.state.released).toBe(1);
    expect(frames.pending()).toBe(0);
  });

  it("waits for the renderer in the trial frames only", async () => {
    let waits = 0;
    const fake = fakeGl("WebKit WebGL", () => {
      waits++;
    });
    installWebGl(() => fake.gl);
    const frames = manualFrames();
    const { container } = render(<AnimatedBackground />);
    await frames.paintFirst();
    for (let i = 0; i <= 20; i++) frames.run(i * 34);
    expect(layerOf(container).dataset.backdrop).toBe("shader");
    expect(waits).toBe(3);
  });
});
