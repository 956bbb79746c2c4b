import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser, openApp, type OpenOptions } from "../../harness";

// SwiftShader names itself as a software renderer and Chromium refuses it to a context that asks to fail on
// a major performance caveat; this makes it pass for a hardware one, to show the shader form.
const PASS_FOR_HARDWARE = `
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, attributes) {
    return getContext.call(this, kind, { ...attributes, failIfMajorPerformanceCaveat: false });
  };
  const getParameter = WebGLRenderingContext.prototype.getParameter;
  WebGLRenderingContext.prototype.getParameter = function (name) {
    return name === 0x9246 || name === 0x1f01 ? "Test GPU" : getParameter.call(this, name);
  };
`;

// Reads every frame the backdrop draws back from its canvas, right after the draw, and keeps the count of
// pure-black texels per frame.
const READ_EVERY_FRAME = `
  window.__blackTexels = [];
  const drawElements = WebGLRenderingContext.prototype.drawElements;
  WebGLRenderingContext.prototype.drawElements = function (...args) {
    drawElements.apply(this, args);
    const pixels = new Uint8Array(this.drawingBufferWidth * this.drawingBufferHeight * 4);
    this.readPixels(0, 0, this.drawingBufferWidth, this.drawingBufferHeight, this.RGBA, this.UNSIGNED_BYTE, pixels);
    let black = 0;
    for (let i = 0; i < pixels.length; i += 4) if ((pixels[i] | pixels[i + 1] | pixels[i + 2]) === 0) black++;
    window.__blackTexels.push(black);
  };
`;

// A renderer that goes wrong: every fortieth column of the gradient comes out black. It notes whether the
// program built, so that a plain gradient is known to come from the specks.
const SPECKLED_RENDERER = `
  window.__linked = [];
  const linkProgram = WebGLRenderingContext.prototype.linkProgram;
  WebGLRenderingContext.prototype.linkProgram = function (program) {
    linkProgram.call(this, program);
    window.__linked.push(this.getProgramParameter(program, this.LINK_STATUS));
  };
  const shaderSource = WebGLRenderingContext.prototype.shaderSource;
  WebGLRenderingContext.prototype.shaderSource = function (shader, source) {
    const specks = "if (mod(floor(gl_FragCoord.x), 40.0) == 0.0) gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);";
    const end = source.lastIndexOf("}");
    const speckled = source.includes("gl_FragColor") ? source.slice(0, end) + specks + source.slice(end) : source;
    return shaderSource.call(this, shader, speckled);
  };
`;

async function backdropOf(browser: Browser, options: OpenOptions) {
  const app = await openApp(browser, options);
  await app.page.locator('[data-step="api-key"]').waitFor();
  const layer = app.page.locator("[data-backdrop]");
  return { app, layer };
}

describe("the sign-in backdrop without WebGL", () => {
  let browser: Browser;
  beforeAll(async () => {
    browser = await launchBrowser();
  });
  afterAll(async () => {
    await browser?.close();
  });

  it("shows the plain gradient over the whole window and logs nothing", async () => {
    const { app, layer } = await backdropOf(browser, {});
    try {
      expect(await layer.getAttribute("data-backdrop")).toBe("plain");
      expect(await layer.locator("canvas").count()).toBe(0);
      expect(await layer.boundingBox()).toEqual({ x: 0, y: 0, width: 1100, height: 700 });
      expect(await layer.evaluate((e) => getComputedStyle(e).pointerEvents)).toBe("none");
      expect(app.errors).toEqual([]);
    } finally {
      await app.close();
    }
  });
});

describe("the sign-in backdrop with WebGL", () => {
  let browser: Browser;
  beforeAll(async () => {
    browser = await launchBrowser({ softwareWebGl: "swiftshader" });
  });
  afterAll(async () => {
    await browser?.close();
  });

  it("keeps the plain gradient on a software renderer", async () => {
    const { app, layer } = await backdropOf(browser, {});
    try {
      expect(await layer.getAttribute("data-backdrop")).toBe("plain");
      expect(await layer.locator("canvas").count()).toBe(0);
      expect(app.errors).toEqual([]);
    } finally {
      await app.close();
    }
  });

  it("draws the shader gradient, still under reduced motion, on a full-size canvas", async () => {
    const { app, layer } = await backdropOf(browser, {
      colorScheme: "dark",
      reducedMotion: "reduce",
      beforeLoad: PASS_FOR_HARDWARE,
    });
    try {
      await app.page.locator('[data-backdrop="shader"] canvas').waitFor();
      const canvas = layer.locator("canvas");
      expect(await canvas.boundingBox()).toEqual({ x: 0, y: 0, width: 1100, height: 700 });
      expect(await canvas.evaluate((c) => getComputedStyle(c).pointerEvents)).toBe("none");
      await app.screenshot("onboarding-sign-in-shader-backdrop");
      expect(app.errors).toEqual([]);
    } finally {
      await app.close();
    }
  });

  it("keeps the plain gradient on a renderer that draws black specks", async () => {
    const { app, layer } = await backdropOf(browser, {
      colorScheme: "dark",
      reducedMotion: "reduce",
      // The frames are not read back here: that would make them too slow, which keeps the plain gradient too.
      beforeLoad: PASS_FOR_HARDWARE + SPECKLED_RENDERER,
    });
    try {
      await app.page.waitForFunction(
        () => (window as unknown as { __linked: boolean[] }).__linked.length > 0,
      );
      expect(await app.page.evaluate(() => (window as unknown as { __linked: boolean[] }).__linked)).toEqual([
        true,
      ]);
      // Past the point where the shader shows on this renderer without the specks.
      await app.page.waitForTimeout(2_000);
      expect(await layer.getAttribute("data-backdrop")).toBe("plain");
      expect(await layer.locator("canvas").count()).toBe(0);
    } finally {
      await app.close();
    }
  });
});

describe("the sign-in backdrop on Mesa's software renderer", () => {
  let browser: Browser;
  beforeAll(async () => {
    browser = await launchBrowser({ softwareWebGl: "llvmpipe" });
  });
  afterAll(async () => {
    await browser?.close();
  });

  it("draws no black speck in any frame it tries", async () => {
    const { app } = await backdropOf(browser, {
      colorScheme: "dark",
      beforeLoad: PASS_FOR_HARDWARE + READ_EVERY_FRAME,
    });
    try {
      await app.page.waitForFunction(
        () => (window as unknown as { __blackTexels: number[] }).__blackTexels.length >= 3,
      );
      const black = await app.page.evaluate(
        () => (window as unknown as { __blackTexels: number[] }).__blackTexels,
      );
      expect(black.filter((count) => count > 0)).toEqual([]);
      expect(app.errors).toEqual([]);
    } finally {
      await app.close();
    }
  });
});
