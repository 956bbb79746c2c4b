import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { NEVER_ANSWER, type FakeFixtures } from "../../support/fakeBridge";
import { ONBOARDED_STORAGE, configReply, ok } from "../../support/fixtures";
import { launchBrowser, openApp, type AppPage } from "../harness";

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

const SCHEMES = ["light", "dark"] as const;

describe("drag regions", () => {
  it("moves the window from the 40-pixel strip, and a no-drag button inside a drag area keeps its click", async () => {
    const app = await openApp(browser, { fixtures: { get_error_log: NEVER_ANSWER } });
    try {
      await app.page.mouse.click(500, 20);
      await app.page.evaluate(() => {
        const strip = document.querySelector("[data-drag-region]")!;
        const button = document.createElement("button");
        button.setAttribute("data-no-drag", "");
        button.textContent = "inside";
        button.onclick = () => button.setAttribute("data-clicked", "yes");
        strip.appendChild(button);
      });
      await app.page.getByRole("button", { name: "inside" }).click();
      expect(await app.page.getByRole("button", { name: "inside" }).getAttribute("data-clicked")).toBe("yes");
      await app.page.mouse.click(500, 300);
      await app.page.mouse.click(500, 20, { button: "right" });
      const names = (await app.calls())
        .map((c) => c.name)
        .filter((n) => n === "plugin:window|start_dragging");
      expect(names).toHaveLength(1);
    } finally {
      await app.close();
    }
  });
});

// The theme's --background, as the engine writes it.
const BACKGROUND = { light: [255, 255, 255], dark: [40, 43, 51] } as const;
const CORNERS: [number, number][] = [
  [4, 4],
  [1095, 4],
  [4, 695],
  [1095, 695],
];
const RETURNING = { load_config: configReply({ api_key: "k1" }), has_wallet: ok(true) };

// Each screen, reached as a user reaches it, and whether its corners show the page or the sign-in backdrop.
const SCREENS: [string, FakeFixtures, (app: AppPage) => Promise<void>, "page" | "backdrop"][] = [
  ["the loading screen", { get_error_log: NEVER_ANSWER }, () => Promise.resolve(), "page"],
  ["the sign-in step", {}, (app) => app.page.getByRole("button", { name: "Sign In" }).waitFor(), "backdrop"],
  [
    "the wallet step",
    { load_config: configReply({ api_key: "k1" }), has_wallet: ok(false) },
    (app) => app.page.locator('[data-step="wallet"]').waitFor(),
    "page",
  ],
  [
    "the unlock screen",
    RETURNING,
    (app) => app.page.getByPlaceholder("Enter your passphrase").waitFor(),
    "backdrop",
  ],
  [
    "the dashboard",
    { ...RETURNING, unlock_wallet: ok({ unlocked: ["WalletA"], still_locked: [] }) },
    async (app) => {
      await app.page.getByPlaceholder("Enter your passphrase").fill("correct horse");
      await app.page.getByPlaceholder("Enter your passphrase").press("Enter");
      await app.page.waitForSelector('[data-screen="dashboard"]');
    },
    "page",
  ],
];

describe.each(SCHEMES)("the page background in the %s appearance", (scheme) => {
  it.each(SCREENS)("is painted under %s", async (name, fixtures, reach, corners) => {
    const app = await openApp(browser, { colorScheme: scheme, fixtures, storage: ONBOARDED_STORAGE });
    try {
      await reach(app);
      const painted = await app.page.evaluate(() =>
        [document.documentElement, document.body].map((element) => {
          const style = getComputedStyle(element);
          return [style.backgroundColor, style.colorScheme, element.getBoundingClientRect().height];
        }),
      );
      const [r, g, b] = BACKGROUND[scheme];
      const colour = `rgb(${r}, ${g}, ${b})`;
      expect(painted).toEqual([
        [colour, scheme, 700],
        [colour, scheme, 700],
      ]);
      const seen = await app.pixels(CORNERS);
      if (corners === "page") {
        expect(seen).toEqual(CORNERS.map(() => BACKGROUND[scheme]));
      } else {
        // The backdrop is dark in both appearances and lies over the page's background, never under it.
        for (const pixel of seen) expect(Math.max(...pixel), `${name} ${pixel}`).toBeLessThan(110);
      }
      await app.screenshot(`background-${name.replace(/^the /, "").replace(/ /g, "-")}-${scheme}`);
    } finally {
      await app.close();
    }
  });
});

describe.each(SCHEMES)("the static pages in the %s appearance", (scheme) => {
  it("shows the loading screen with the logo for the appearance and three lagging dots", async () => {
    const app = await openApp(browser, { colorScheme: scheme, fixtures: { get_error_log: NEVER_ANSWER } });
    try {
      const logo = app.page.locator('img[alt="Quindarex"]');
      await logo.evaluate((img: HTMLImageElement) => img.decode());
      expect(await logo.evaluate((img: HTMLImageElement) => new URL(img.currentSrc).pathname)).toBe(
        scheme === "dark" ? "/logo-dark.png" : "/logo-light.png",
      );
      expect((await logo.boundingBox())!.height).toBe(32);
      const dots = await app.page.locator(".pulse-dot").evaluateAll((els) =>
        els.map((el) => {
          const style = getComputedStyle(el);
          return [style.animationName, style.animationDelay, style.width, style.height];
        }),
      );
      expect(dots).toEqual([
        ["pulse-dot", "0s", "6px", "6px"],
        ["pulse-dot", "0.2s", "6px", "6px"],
        ["pulse-dot", "0.4s", "6px", "6px"],
      ]);
      const strip = await app.page.locator("[data-drag-region]").boundingBox();
      expect(strip).toMatchObject({ y: 0, height: 40 });
      await app.screenshot(`loading-${scheme}`);
      expect(app.errors).toEqual([]);
    } finally {
      await app.close();
    }
  });

  it("shows the not-found page", async () => {
    const app = await openApp(browser, { colorScheme: scheme, path: "/404.html" });
    try {
      const colours = await app.page.evaluate(() => {
        const body = getComputedStyle(document.body);
        const h1 = getComputedStyle(document.querySelector("h1")!);
        return [body.color, body.backgroundColor, h1.borderRightColor, document.title];
      });
      expect(colours).toEqual(
        scheme === "dark"
          ? [
              "rgb(255, 255, 255)",
              "rgb(0, 0, 0)",
              "rgba(255, 255, 255, 0.3)",
              "404: This page could not be found.",
            ]
          : [
              "rgb(0, 0, 0)",
              "rgb(255, 255, 255)",
              "rgba(0, 0, 0, 0.3)",
              "404: This page could not be found.",
            ],
      );
      expect(await app.page.locator("h2").textContent()).toBe("This page could not be found.");
      await app.screenshot(`not-found-${scheme}`);
    } finally {
      await app.close();
    }
  });

  it("replaces the page with the error view when rendering fails, and renders again on Try again", async () => {
    // The shell's first effect subscribes to unhandled rejections; making that throw is a failure no view catches.
    const app = await openApp(browser, {
      colorScheme: scheme,
      beforeLoad: `
        const add = window.addEventListener.bind(window);
        window.__breakShell = true;
        window.addEventListener = (type, ...rest) => {
          if (type === "unhandledrejection" && window.__breakShell) throw new Error("render failure for the test");
          return add(type, ...rest);
        };`,
    });
    try {
      await app.page.getByRole("heading", { name: "Something went wrong" }).waitFor();
      // Try again is the view's one way on: a filled button in the primary colour.
      expect(
        await app.page
          .getByRole("button", { name: "Try again" })
          .evaluate((button) => [getComputedStyle(button).backgroundColor, getComputedStyle(button).color]),
      ).toEqual([scheme === "dark" ? "rgb(10, 132, 255)" : "rgb(0, 122, 255)", "rgb(255, 255, 255)"]);
      await app.screenshot(`error-view-${scheme}`);
      await app.page.evaluate(() => {
        (window as unknown as { __breakShell: boolean }).__breakShell = false;
      });
      await app.page.getByRole("button", { name: "Try again" }).click();
      await app.page.waitForSelector('[data-screen="onboarding"]');
      expect(app.outside).toEqual([]);
    } finally {
      await app.close();
    }
  });
});
