import { useEffect, useState } from "react";
import { readSettings } from "../../lib/settings";
import { FrontendBus } from "../../lib/bus";
import { startSolPriceFeed, type SolPrice } from "../../lib/currency";

export interface DisplayCurrency {
  code: string;
  showUsd1: boolean;
  // The rates of the current currency; none until its first good answer.
  price: SolPrice | null;
}

// The settings' display currency and USD1 row, read once and followed on the bus, with the SOL price in that
// currency. Rates are kept with the currency they were asked for: after a change the figure waits for the
// new currency's answer instead of showing the old rate under the new symbol.
export function useDisplayCurrency(): DisplayCurrency {
  const [code, setCode] = useState<string | null>(null);
  const [showUsd1, setShowUsd1] = useState(false);
  const [priced, setPriced] = useState<{ code: string; price: SolPrice } | null>(null);

  useEffect(() => {
    let live = true;
    readSettings().then(
      (config) => {
        if (!live) return;
        setCode((current) => current ?? (typeof config?.currency === "string" ? config.currency : "usd"));
        setShowUsd1(config?.show_usd1 === true);
      },
      () => {
        if (live) setCode((current) => current ?? "usd");
      },
    );
    const dropCurrency = FrontendBus.subscribe("currency-changed", ({ payload }) => setCode(String(payload)));
    const dropUsd1 = FrontendBus.subscribe("show-usd1-changed", ({ payload }) =>
      setShowUsd1(payload === true),
    );
    return () => {
      live = false;
      dropCurrency();
      dropUsd1();
    };
  }, []);

  useEffect(() => {
    if (code === null) return;
    return startSolPriceFeed(code, (price) => setPriced({ code, price }));
  }, [code]);

  const shown = code ?? "usd";
  return { code: shown, showUsd1, price: priced && priced.code === shown ? priced.price : null };
}
