import type { Browser } from "playwright-core";
import { ONBOARDED_STORAGE, configReply, ok } from "../support/fixtures";
import { openApp, type AppPage, type OpenOptions } from "./harness";

export const WALLET = "7xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZRuJosgAsU";

// The backend of an onboarded user with one wallet and a stream that connects, without positions.
export function dashboardFixtures(config: object = {}): Record<string, string> {
  const settings = configReply({ api_key: "k1", wallet_pubkeys: [WALLET], ...config });
  return {
    load_config: settings,
    get_config: settings,
    has_wallet: ok(true),
    unlock_wallet: ok({ unlocked: [WALLET], still_locked: [] }),
    get_wallet_pubkey: ok(WALLET),
    get_sol_balance: ok(2_500_000_000),
    connect_stream: ok(null),
    disconnect_stream: ok(null),
    get_positions: ok([]),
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
    fixtures: { ...dashboardFixtures(options.config), ...options.fixtures },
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
