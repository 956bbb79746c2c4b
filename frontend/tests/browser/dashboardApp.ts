import type { Browser } from "playwright-core";
import { ONBOARDED_STORAGE, ok } from "../support/fixtures";
import { WALLET, dashboardFixtures } from "../support/positions";
import { openApp, type AppPage, type OpenOptions } from "./harness";

export { WALLET };

// The backend of an onboarded user with one wallet and a stream that connects, without positions or activity.
export function dashboardViewFixtures(config: object = {}): Record<string, string> {
  return {
    ...dashboardFixtures([], config),
    load_activity_log: ok([]),
    fetch_history: ok({ trades: [] }),
    save_activity_log: ok(null),
  };
}

// Opens the app, unlocks it and waits for the connected dashboard; then shows the given sidebar view.
export async function openDashboardView(
  browser: Browser,
  view: string,
  options: OpenOptions & { config?: object } = {},
): Promise<AppPage> {
  const app = await openApp(browser, {
    storage: ONBOARDED_STORAGE,
    ...options,
    fixtures: { ...dashboardViewFixtures(options.config), ...options.fixtures },
  });
  const field = app.page.locator('input[type="password"]');
  await field.fill("correct horse");
  await field.press("Enter");
  await app.page.waitForSelector('[data-screen="dashboard"][data-connected="true"]');
  await app.page.locator(`[data-view="${view}"]`).click();
  await app.page.waitForSelector(`[data-screen="dashboard"][data-active-view="${view}"]`);
  return app;
}

export const emitJson = (app: AppPage, event: string, payload: unknown) =>
  app.emit(event, JSON.stringify(payload));

export const toastWith = (app: AppPage, text: string) =>
  app.page.locator('[role="status"][data-toast-type]', { hasText: text }).first().waitFor();
