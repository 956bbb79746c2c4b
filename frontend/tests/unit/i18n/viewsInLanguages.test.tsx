import { act, render } from "@testing-library/react";
import type { ReactNode } from "react";
import { describe, expect, it } from "vitest";
import { StrategyStep } from "../../../src/features/onboarding/steps/StrategyStep";
import { RpcStep } from "../../../src/features/onboarding/steps/RpcStep";
import { CoinSwapDialog } from "../../../src/features/search/CoinSwapDialog";
import { createI18n } from "../../../src/i18n";
import { LANGUAGE_STORAGE_KEY } from "../../../src/i18n/languages";
import { I18nProvider } from "../../../src/i18n/react";
import en from "../../../src/i18n/locales/en.json";
import { installFakeBridge } from "../../support/fakeBridge";
import { ok } from "../../support/fixtures";

const steps = { busy: false, run: async (action: () => Promise<void>) => action(), onNext: () => {} };

// Everything a user reads or hears of the rendered view: its text and its shown attributes.
function shown(root: HTMLElement): string {
  const attributes = [...root.querySelectorAll("[placeholder], [title], [aria-label], [alt]")].flatMap((el) =>
    ["placeholder", "title", "aria-label", "alt"].map((name) => el.getAttribute(name) ?? ""),
  );
  return [root.textContent ?? "", ...attributes].join("\n");
}

async function showIn(language: string, view: ReactNode): Promise<string> {
  localStorage.setItem(LANGUAGE_STORAGE_KEY, language);
  installFakeBridge(window, { get_wallet_pubkey: ok("7xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZRuJosgAsU") });
  const i18n = await createI18n();
  const { baseElement, unmount } = render(<I18nProvider i18n={i18n}>{view}</I18nProvider>);
  await act(async () => {});
  const text = shown(baseElement);
  unmount();
  return text;
}

// The English texts of the groups these views read, longer than a symbol.
const englishOf = (...groups: string[]) =>
  groups
    .flatMap((group) => Object.values((en as Record<string, object>)[group] ?? {}) as string[])
    .filter((text) => /\p{L}{3}/u.test(text));

describe("the onboarding's strategy and RPC steps and the coin swap dialog", () => {
  for (const language of ["ja", "ar"]) {
    it(`read no English text in ${language}`, async () => {
      const english = [
        ...englishOf("onboarding", "coinSwap"),
        "Take Profit",
        "Stop Loss",
        "Save & Continue",
        "Skip for now",
        "Continue with default",
        "RPC Endpoint URL",
        "You pay",
        "Enter amount",
        "Swap SOL",
      ];
      const texts = [
        await showIn(language, <StrategyStep {...steps} />),
        await showIn(language, <RpcStep {...steps} />),
        await showIn(
          language,
          <CoinSwapDialog mint="CatMint" symbol="CAT" decimals={6} onClose={() => {}} />,
        ),
      ].join("\n");
      expect(english.filter((text) => texts.includes(text))).toEqual([]);
    });
  }
});
