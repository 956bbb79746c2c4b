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
      await app.context.close();
    }
  });
});

describe("the sign-in backdrop with WebGL", () => {
  let browser: Browser;
  beforeAll(async () => {
    browser = await launchBrowser({ softwareWebGl: true });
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
      await app.context.close();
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
      await app.context.close();
    }
  });
});
