import { act, fireEvent, render } from "@testing-library/react";
import { I18nProvider } from "../../../../src/i18n/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { TokenSearchResult } from "../../../../src/bridge/contract";
import { CoinCard } from "../../../../src/features/search/CoinCard";
import { COIN_QUOTE_DELAY_MS } from "../../../../src/features/search/CoinSwapDialog";
import { startI18n } from "../../../../src/i18n";
import type { PortfolioToken } from "../../../../src/lib/portfolio";
import { installFakeBridge, NEVER_ANSWER, type FakeFixtures } from "../../../support/fakeBridge";
import { configReply, ok, refuse } from "../../../support/fixtures";

const MINT = "DLmmQ2ChCdvY7pSv6qDnZJxnK5N5PqR4bEk6qT1mAycS";

function coin(extra: Partial<TokenSearchResult> = {}): TokenSearchResult {
  return {
    mint: MINT,
    name: "Cat",
    symbol: "CAT",
    price_usd: 1,
    price_change_24h: null,
    market_cap: null,
    volume_24h: null,
    liquidity_usd: null,
    image_url: null,
    dex_id: null,
    labels: [],
    quindarex_supported: false,
    website: null,
    socials: [],
    ...extra,
  };
}

function held(amount: string, decimals: number): PortfolioToken {
  return {
    mint: MINT,
    name: "Cat",
    symbol: "CAT",
    decimals,
    logo_uri: null,
    amount,
    price_usd: 1,
    price_change_24h: null,
    value_usd: 12.5,
    market_cap: null,
    volume_24h: null,
    liquidity_usd: null,
    dex_id: null,
    quindarex_supported: true,
    is_armed: true,
  };
}

async function show(token: TokenSearchResult, fixtures: FakeFixtures, portfolio: PortfolioToken[] = []) {
  const shell = installFakeBridge(window, { get_token_prices: ok([]), log_error: ok(null), ...fixtures });
  const sold: string[] = [];
  const view = render(
    <I18nProvider i18n={startI18n().i18n}>
      <CoinCard coin={token} portfolio={portfolio} onBack={() => {}} onSell={(mint) => sold.push(mint)} />
    </I18nProvider>,
  );
  await act(async () => {});
  // The whole document: the swap dialog is drawn in the body, outside the card's container.
  const $ = (selector: string) => view.baseElement.querySelector<HTMLElement>(selector);
  const args = (name: string) => shell.calls.filter((c) => c.name === name).map((c) => JSON.parse(c.args));
  return { shell, view, $, args, sold };
}

const settle = () => act(async () => {});

afterEach(() => vi.useRealTimers());

describe("the coin card", () => {
  it("offers the default amounts and 4000 bps while the settings are unknown, and shows a refusal", async () => {
    const card = await show(coin({ quindarex_supported: true }), {
      get_config: NEVER_ANSWER,
      quick_buy: refuse("Wallet not unlocked"),
    });
    const amounts = [...card.view.container.querySelectorAll("[data-quick-amount]")].map(
      (b) => b.textContent,
    );
    expect(amounts).toEqual(["0.1 SOL", "0.25 SOL", "0.5 SOL", "1 SOL"]);
    fireEvent.click(card.$('[data-quick-amount="0.5"]')!);
    expect(card.$("[data-building]")).not.toBeNull();
    expect(card.$('[data-quick-amount="1"]')!.hasAttribute("disabled")).toBe(true);
    await settle();
    expect(card.args("quick_buy")).toEqual([{ mint: MINT, amount: 0.5, input: "SOL", slippageBps: 4000 }]);
    expect(card.$('[data-buy-result="error"]')!.textContent).toBe("Wallet not unlocked");
    expect(card.$('[data-quick-amount="1"]')!.hasAttribute("disabled")).toBe(false);
    // No price record: no pair row and no FDV tile.
    expect(card.view.container.textContent).not.toContain("FDV");
  });

  it("buys a typed amount with Enter when the settings offer no amounts, and sells what is held", async () => {
    const card = await show(
      coin({ quindarex_supported: true, dex_id: "pumpswap" }),
      {
        get_config: configReply({ quick_buy_amounts_sol: [], slippage_bps: 900 }),
        quick_buy: ok({ signature: "Sig1" }),
      },
      [held("1234500000", 6)],
    );
    expect(card.view.container.querySelectorAll("[data-quick-amount]")).toHaveLength(0);
    fireEvent.click(card.$("[data-custom-toggle]")!);
    const field = card.$("[data-custom-amount]") as HTMLInputElement;
    expect(document.activeElement).toBe(field);
    fireEvent.change(field, { target: { value: "1.2.3" } });
    expect(field.value).toBe("");
    fireEvent.change(field, { target: { value: "a.5" } });
    expect(field.value).toBe(".5");
    fireEvent.keyDown(field, { key: "Enter" });
    await settle();
    expect(card.args("quick_buy")).toEqual([{ mint: MINT, amount: 0.5, input: "SOL", slippageBps: 900 }]);
    expect(card.$('[data-buy-result="success"]')).not.toBeNull();
    expect(card.$("[data-held-amount]")!.textContent).toBe("1.23K CAT");
    fireEvent.click(card.$("[data-sell]")!);
    expect(card.sold).toEqual([MINT]);
  });

  it.each<[string, Partial<TokenSearchResult>, string | null, string]>([
    ["no market", { dex_id: null }, "unsupported", "--"],
    ["an unfollowed market", { dex_id: "orca" }, "unsupported", "Orca"],
    ["a risky market", { dex_id: "meteora-dlmm" }, "risky", "Meteora DLMM"],
    [
      "a risky market it follows",
      { dex_id: "raydium-clmm", quindarex_supported: true },
      "risky",
      "Raydium CLMM",
    ],
    ["a followed market", { dex_id: "pumpswap", quindarex_supported: true }, null, "PumpSwap"],
  ])("warns of a token on %s as it should", async (_, extra, notice, market) => {
    const card = await show(coin(extra), { get_config: NEVER_ANSWER });
    const notices = [...card.view.container.querySelectorAll<HTMLElement>("[data-notice]")];
    expect(notices.map((n) => n.dataset.notice)).toEqual(notice ? [notice] : []);
    if (notice) expect(notices[0]!.textContent).toContain(market);
    expect(card.view.container.textContent).toContain(market);
    expect(card.$("[data-coin-buy]") === null).toBe(extra.quindarex_supported === true);
  });

  it("opens the swap with nothing to pay from when no wallet is configured", async () => {
    vi.useFakeTimers();
    const card = await show(coin(), {
      get_config: NEVER_ANSWER,
      get_wallet_pubkey: ok(null),
      get_token_metadata: ok([]),
      search_tokens: ok([]),
      get_swap_quote: ok({ outAmount: "5000000" }),
    });
    fireEvent.click(card.$("[data-coin-swap]")!);
    await settle();
    const field = card.$("[data-coin-swap-amount]") as HTMLInputElement;
    fireEvent.change(field, { target: { value: "1" } });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(COIN_QUOTE_DELAY_MS);
    });
    // Neither list knows the token: the output shows no amount at a guessed scale.
    expect(card.$("[data-coin-quote-out]")!.textContent).toBe("~? CAT");
    const button = card.$("[data-coin-swap-button]")!;
    expect(button.textContent).toBe("Swap");
    fireEvent.click(button);
    await settle();
    expect(card.args("execute_swap")).toEqual([]);
    expect(card.$('[data-coin-swap-stage="form"]')).not.toBeNull();
  });
});
