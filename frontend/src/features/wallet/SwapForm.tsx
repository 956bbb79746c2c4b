import { useEffect, useMemo, useRef, useState } from "react";
import { useTranslation } from "../../i18n/react";
import { SOL_MINT } from "../../bridge/constants";
import type { SwapToken as SearchResult } from "../../bridge/contract";
import {
  CheckIcon,
  ExternalLinkIcon,
  MagnifierIcon,
  SpinnerIcon,
  SwapArrowsIcon,
  WalletIcon,
} from "../../components/icons";
import { TokenAvatar } from "../../components/TokenAvatar";
import { Button } from "../../components/ui/Button";
import { Card, CardContent, CardHeader, CardTitle } from "../../components/ui/Card";
import { Input } from "../../components/ui/Input";
import { Label } from "../../components/ui/Label";
import { Separator } from "../../components/ui/Separator";
import {
  cleanAmountInput,
  formatBaseUnits,
  maxSolText,
  maxTokenText,
  parseBaseUnits,
  solBalanceText,
  toBigInt,
} from "../../lib/amounts";
import { FrontendBus } from "../../lib/bus";
import { cn } from "../../lib/cn";
import { fixed, shortAddress } from "../../lib/display/format";
import { recordError } from "../../lib/errorLog";
import { explorerTxUrl } from "../../lib/notifications";
import { openUrl } from "../../lib/opener";
import { failureText, walletApi } from "./api";
import { DetailRow, EmptyState, ErrorBox, MenuButton, MenuItem, TokenGlyph, WalletChooser } from "./parts";
import {
  NO_QUOTE,
  QuoteScheduler,
  quoteOutAmount,
  quotePriceImpact,
  quoteRoute,
  sameRequest,
  type Quote,
  type QuoteRequest,
  type QuoteState,
} from "../../lib/swapQuote";
import { initialWallet } from "./selection";
import { useBalances } from "./useBalances";

export const SEARCH_DELAY_MS = 300;

interface SwapToken {
  mint: string;
  symbol: string;
  name: string;
  decimals: number;
  logo?: string | null;
}

const SOL_TOKEN: SwapToken = { mint: SOL_MINT, symbol: "SOL", name: "Solana", decimals: 9 };

type Step =
  { step: "form" } | { step: "confirm" } | { step: "sending" } | { step: "success"; signature: string };

// The whole base units of a quote's output, given as integer or decimal text.
function outUnits(text: string): bigint {
  return toBigInt(text.split(".")[0] ?? "");
}

function PriceImpactRow({ label, impact }: { label: string; impact: string }) {
  if (impact === "") return null;
  const value = Number(impact);
  return (
    <DetailRow label={label}>
      <span className={cn(value > 1 && "font-bold text-[#FF453A]")} data-price-impact="">
        {fixed(value, 2)}%
      </span>
    </DetailRow>
  );
}

export function SwapForm({
  wallets,
  activeWallets,
  initialInputMint,
  slippageBps,
}: {
  wallets: string[];
  activeWallets: string[];
  initialInputMint?: string;
  slippageBps: number;
}) {
  const { t } = useTranslation();
  const [wallet, setWallet] = useState(() => initialWallet(wallets, activeWallets));
  const { balances, loading: balancesLoading } = useBalances(wallet, "swap");
  const [pay, setPay] = useState<SwapToken>(SOL_TOKEN);
  const [receive, setReceive] = useState<SwapToken | null>(null);
  const [menu, setMenu] = useState<"wallet" | "pay" | "receive" | null>(null);
  const [amount, setAmount] = useState("");
  const [step, setStep] = useState<Step>({ step: "form" });
  const [error, setError] = useState<string | null>(null);
  const [quoteState, setQuoteState] = useState<QuoteState>(NO_QUOTE);
  const [search, setSearch] = useState("");
  const [found, setFound] = useState<{ query: string; results: SearchResult[] }>({ query: "", results: [] });
  const [applied, setApplied] = useState<string | undefined>(undefined);
  const searchRound = useRef(0);

  const [scheduler] = useState(
    () =>
      new QuoteScheduler(
        (r) => walletApi.quote(r.inputMint, r.outputMint, r.amount, r.slippageBps),
        setQuoteState,
        (failure) => recordError("swap", `Quote fetch failed: ${failureText(failure)}`, failure),
      ),
  );
  useEffect(() => () => scheduler.dispose(), [scheduler]);

  const tokens = useMemo(() => balances?.tokens ?? [], [balances]);
  const lamports = toBigInt(balances?.sol_lamports ?? 0);
  const held = pay.mint === SOL_MINT ? undefined : tokens.find((token) => token.mint === pay.mint);
  const payUnits = pay.mint === SOL_MINT ? lamports : toBigInt(held?.amount);
  const payBalanceText =
    pay.mint === SOL_MINT
      ? balances
        ? solBalanceText(lamports)
        : "0"
      : formatBaseUnits(payUnits, pay.decimals);
  const units = parseBaseUnits(amount, pay.decimals);
  const amountValid = units !== null && units > 0n && units <= payUnits;

  const fromBalance = (mint: string): SwapToken | null => {
    const entry = tokens.find((token) => token.mint === mint);
    if (!entry) return null;
    return {
      mint: entry.mint,
      symbol: entry.symbol ?? entry.mint.slice(0, 6),
      name: entry.symbol ?? entry.mint.slice(0, 8),
      decimals: entry.decimals,
    };
  };

  // The Overview's swap button names the token to pay with; it applies once the balances are in.
  if (initialInputMint && !balancesLoading && initialInputMint !== applied) {
    setApplied(initialInputMint);
    if (initialInputMint === SOL_MINT) setPay(SOL_TOKEN);
    else {
      const token = fromBalance(initialInputMint);
      if (token) setPay(token);
    }
    setAmount("");
  }

  const request: QuoteRequest | null =
    receive && amountValid && units !== null
      ? { inputMint: pay.mint, outputMint: receive.mint, amount: units, slippageBps }
      : null;
  const requestKey = request ? `${request.inputMint}|${request.outputMint}|${request.amount}` : "";
  useEffect(() => {
    scheduler.set(request);
    // The key stands for the request: a new object with the same inputs asks for nothing.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [scheduler, requestKey, amount]);

  const query = search.trim();
  useEffect(() => {
    const round = ++searchRound.current;
    if (query === "") return;
    const timer = setTimeout(() => {
      const keep = (results: SearchResult[]) => {
        if (round === searchRound.current) setFound({ query, results });
      };
      walletApi.searchTokens(query).then(
        (answer) => keep(Array.isArray(answer) ? answer : []),
        () => keep([]),
      );
    }, SEARCH_DELAY_MS);
    return () => clearTimeout(timer);
  }, [query]);
  const results = found.query === query ? found.results : [];
  const searching = query !== "" && found.query !== query;

  if (wallets.length === 0) {
    return (
      <EmptyState
        icon={<WalletIcon size={28} />}
        title={t("walletSwap.noWalletsFound")}
        hint={t("walletSwap.addWalletManage")}
      />
    );
  }

  // Shown and executed only while it answers the inputs on screen.
  const quote: Quote | null = sameRequest(quoteState.request, request) ? quoteState.quote : null;
  const fetching = quoteState.fetching;
  const outText =
    quote && receive ? formatBaseUnits(outUnits(quoteOutAmount(quote)), receive.decimals ?? 6) : "";
  const impact = quote ? quotePriceImpact(quote) : "";
  const route = quote ? quoteRoute(quote) : null;

  const execute = async (what: Quote, receiving: SwapToken) => {
    setStep({ step: "sending" });
    setError(null);
    try {
      const answer = await walletApi.executeSwap(wallet, what);
      FrontendBus.publish("wallet-transfer", {
        type: "swap",
        walletPubkey: wallet,
        amount,
        symbol: `${pay.symbol} -> ${receiving.symbol}`,
        mint: receiving.mint,
        txSignature: answer.signature,
      });
      setStep({ step: "success", signature: answer.signature });
    } catch (failure) {
      const text = failureText(failure);
      recordError("swap", `Swap execution failed: ${text}`, failure);
      setError(text);
      setStep({ step: "confirm" });
    }
  };

  if (step.step === "success" && receive) {
    return (
      <Card data-swap-step="success">
        <CardContent className="flex flex-col items-center gap-3 pt-6 text-center">
          <span className="flex size-12 items-center justify-center rounded-full bg-[#30D158]/15 text-[#30D158]">
            <CheckIcon size={24} />
          </span>
          <p className="text-base font-semibold">{t("walletSwap.swapComplete")}</p>
          <p className="text-sm text-muted-foreground">
            {t("walletSwap.swappedFor", {
              amount,
              inputSymbol: pay.symbol,
              outAmount: outText,
              outputSymbol: receive.symbol,
            })}
          </p>
          <button
            type="button"
            data-no-drag=""
            className="flex items-center gap-1 text-sm text-primary hover:underline"
            onClick={() => void openUrl(explorerTxUrl(step.signature)).catch(() => {})}
          >
            {t("walletSwap.viewOnSolscan")}
            <ExternalLinkIcon size={12} />
          </button>
          <p dir="ltr" className="font-mono text-[10px] break-all text-muted-foreground select-text">
            {step.signature}
          </p>
          <Button
            variant="secondary"
            onClick={() => {
              setAmount("");
              setError(null);
              setQuoteState(NO_QUOTE);
              setStep({ step: "form" });
            }}
          >
            {t("walletSwap.swapAgain")}
          </Button>
        </CardContent>
      </Card>
    );
  }

  if ((step.step === "confirm" || step.step === "sending") && quote && receive) {
    const sending = step.step === "sending";
    return (
      <Card data-swap-step="confirm">
        <CardHeader>
          <CardTitle>{t("walletSwap.confirmSwap")}</CardTitle>
        </CardHeader>
        <CardContent className="flex flex-col gap-3">
          <DetailRow label={t("walletSwap.youPayLabel")}>
            <span dir="ltr" className="font-mono">{`${amount} ${pay.symbol}`}</span>
          </DetailRow>
          <DetailRow label={t("walletSwap.youReceiveLabel")}>
            <span dir="ltr" className="font-mono text-[#30D158]">{`~${outText} ${receive.symbol}`}</span>
          </DetailRow>
          <Separator />
          <PriceImpactRow label={t("walletSwap.priceImpact")} impact={impact} />
          {route && <DetailRow label={t("walletSwap.route")}>{route}</DetailRow>}
          <DetailRow label={t("walletSwap.slippage")}>
            <span data-slippage="">{fixed(slippageBps / 100, 1)}%</span>
          </DetailRow>
          <Separator />
          <DetailRow label={t("walletSwap.wallet")}>
            <span dir="ltr" className="font-mono text-xs">
              {wallet}
            </span>
          </DetailRow>
          <ErrorBox text={error} />
          <div className="flex gap-2">
            <Button
              variant="outline"
              className="flex-1"
              disabled={sending}
              onClick={() => setStep({ step: "form" })}
            >
              {t("walletSwap.cancel")}
            </Button>
            <Button
              className="flex-1"
              disabled={sending}
              onClick={() => void execute(quote, receive)}
              data-swap-button=""
            >
              {sending && <SpinnerIcon />}
              {sending ? t("walletSwap.swapping") : t("walletSwap.swap")}
            </Button>
          </div>
        </CardContent>
      </Card>
    );
  }

  const chooseReceive = (token: SwapToken) => {
    setReceive(token);
    setMenu(null);
  };

  let mainLabel = t("walletSwap.reviewSwap");
  if (!receive) mainLabel = t("walletSwap.selectOutputToken");
  else if (!amountValid) mainLabel = t("walletSwap.enterAmount");
  else if (fetching) mainLabel = t("walletSwap.fetchingQuoteBtn");

  return (
    <Card data-swap-step="form">
      <CardContent className="flex flex-col gap-4 pt-5">
        {wallets.length > 1 && (
          <div className="flex flex-col gap-1.5">
            <Label>{t("walletSwap.wallet")}</Label>
            <WalletChooser
              wallets={wallets}
              value={wallet}
              onChange={setWallet}
              open={menu === "wallet"}
              onOpenChange={(open) => setMenu(open ? "wallet" : null)}
            />
          </div>
        )}
        <div className="flex flex-col gap-1.5">
          <Label>{t("walletSwap.youPay")}</Label>
          <MenuButton
            name="pay"
            open={menu === "pay"}
            onOpenChange={(open) => setMenu(open ? "pay" : null)}
            button={
              <>
                <TokenGlyph sol={pay.mint === SOL_MINT} />
                <span dir="auto" className="font-semibold" data-pay-symbol="">
                  {pay.symbol}
                </span>
                <span dir="ltr" className="font-mono text-xs text-muted-foreground" data-pay-balance="">
                  {payBalanceText}
                </span>
              </>
            }
          >
            <MenuItem
              selected={pay.mint === SOL_MINT}
              onSelect={() => {
                setPay(SOL_TOKEN);
                setAmount("");
                setMenu(null);
              }}
            >
              <TokenGlyph sol />
              <span dir="auto" className="font-semibold">
                SOL
              </span>
              <span dir="ltr" className="ms-auto font-mono text-xs text-muted-foreground">
                {solBalanceText(lamports)}
              </span>
            </MenuItem>
            {tokens.map((token) => (
              <MenuItem
                key={token.mint}
                selected={pay.mint === token.mint}
                onSelect={() => {
                  const chosen = fromBalance(token.mint);
                  if (chosen) setPay(chosen);
                  setAmount("");
                  setMenu(null);
                }}
              >
                <TokenGlyph sol={false} />
                <span dir="auto" className="font-semibold">
                  {token.symbol ?? token.mint.slice(0, 6)}
                </span>
                <span dir="ltr" className="ms-auto font-mono text-xs text-muted-foreground">
                  {formatBaseUnits(toBigInt(token.amount), token.decimals)}
                </span>
              </MenuItem>
            ))}
          </MenuButton>
        </div>
        <div className="flex flex-col gap-1.5">
          <div className="flex items-center justify-between">
            <Label htmlFor="swap-amount">{t("walletSwap.amount")}</Label>
            <Button
              variant="link"
              size="sm"
              className="h-auto px-0"
              onClick={() => {
                if (pay.mint === SOL_MINT) setAmount(maxSolText(lamports));
                else if (held) setAmount(maxTokenText(payUnits, pay.decimals));
              }}
            >
              {t("walletSwap.max")}
            </Button>
          </div>
          <Input
            id="swap-amount"
            dir="ltr"
            inputMode="decimal"
            placeholder="0.00"
            value={amount}
            autoComplete="off"
            onChange={(event) => {
              const kept = cleanAmountInput(event.target.value);
              if (kept !== null) setAmount(kept);
            }}
            className={cn(amount !== "" && !amountValid && "border-[#FF453A]")}
          />
          {units !== null && units > payUnits && (
            <p className="text-xs text-[#FF453A]">{t("walletSwap.insufficientBalance")}</p>
          )}
        </div>
        <div className="flex justify-center">
          <button
            type="button"
            data-no-drag=""
            data-flip=""
            aria-label={t("walletSwap.flip")}
            disabled={!receive}
            onClick={() => {
              if (!receive) return;
              setPay(receive);
              setReceive(pay);
              setAmount("");
            }}
            className="flex size-8 items-center justify-center rounded-full border border-border bg-card hover:bg-foreground/5 disabled:pointer-events-none disabled:opacity-40"
          >
            <SwapArrowsIcon size={14} />
          </button>
        </div>
        <div className="flex flex-col gap-1.5">
          <Label>{t("walletSwap.youReceive")}</Label>
          <MenuButton
            name="receive"
            open={menu === "receive"}
            onOpenChange={(open) => {
              setMenu(open ? "receive" : null);
              if (open) setSearch("");
            }}
            button={
              receive ? (
                <>
                  <TokenGlyph sol={receive.mint === SOL_MINT} />
                  <span dir="auto" className="font-semibold" data-receive-symbol="">
                    {receive.symbol}
                  </span>
                </>
              ) : (
                <>
                  <MagnifierIcon size={14} className="text-muted-foreground" />
                  <span className="text-muted-foreground">{t("walletSwap.selectToken")}</span>
                </>
              )
            }
          >
            <div className="flex items-center gap-2 border-b border-border px-2 pb-1">
              <MagnifierIcon size={13} className="text-muted-foreground" />
              <input
                autoFocus
                data-no-drag=""
                data-token-search=""
                value={search}
                placeholder={t("walletSwap.searchTokens")}
                onChange={(event) => setSearch(event.target.value)}
                className="h-8 w-full bg-transparent text-sm outline-none"
              />
            </div>
            {search.trim() === "" ? (
              <>
                {pay.mint !== SOL_MINT && (
                  <MenuItem onSelect={() => chooseReceive(SOL_TOKEN)}>
                    <TokenGlyph sol />
                    <span dir="auto" className="font-semibold">
                      SOL
                    </span>
                    <span dir="ltr" className="text-xs text-muted-foreground">
                      Solana
                    </span>
                  </MenuItem>
                )}
                {tokens
                  .filter((token) => token.mint !== pay.mint)
                  .map((token) => (
                    <MenuItem
                      key={token.mint}
                      onSelect={() => {
                        const chosen = fromBalance(token.mint);
                        if (chosen) chooseReceive(chosen);
                      }}
                    >
                      <TokenGlyph sol={false} />
                      <span dir="auto" className="font-semibold">
                        {token.symbol ?? token.mint.slice(0, 6)}
                      </span>
                      <span dir="ltr" className="ms-auto font-mono text-xs text-muted-foreground">
                        {formatBaseUnits(toBigInt(token.amount), token.decimals)}
                      </span>
                    </MenuItem>
                  ))}
                <p className="px-2 py-1.5 text-xs text-muted-foreground">{t("walletSwap.searchForMore")}</p>
              </>
            ) : searching ? (
              <p className="flex items-center gap-1.5 px-2 py-1.5 text-xs text-muted-foreground">
                <SpinnerIcon size={12} />
                {t("walletSwap.searching")}
              </p>
            ) : results.length === 0 ? (
              <p className="px-2 py-1.5 text-xs text-muted-foreground">{t("walletSwap.noTokensFound")}</p>
            ) : (
              results
                .filter((result) => result.address !== pay.mint)
                .map((result) => (
                  <MenuItem
                    key={result.address}
                    onSelect={() => {
                      chooseReceive({
                        mint: result.address,
                        symbol: result.symbol,
                        name: result.name,
                        decimals: result.decimals,
                        logo: result.logoURI,
                      });
                      setSearch("");
                    }}
                  >
                    <TokenAvatar
                      mint={result.address}
                      symbol={result.symbol}
                      src={result.logoURI}
                      size={20}
                      className="rounded-full"
                      placeholder={<TokenGlyph sol={false} />}
                    />
                    <span dir="auto" className="font-semibold">
                      {result.symbol}
                    </span>
                    <span dir="auto" className="truncate text-xs text-muted-foreground">
                      {result.name}
                    </span>
                    <span dir="ltr" className="ms-auto font-mono text-[10px] text-muted-foreground">
                      {shortAddress(result.address, 4, 4)}
                    </span>
                  </MenuItem>
                ))
            )}
          </MenuButton>
        </div>
        {fetching && (
          <p className="flex items-center gap-1.5 text-xs text-muted-foreground" data-fetching-quote="">
            <SpinnerIcon size={12} />
            {t("walletSwap.fetchingQuote")}
          </p>
        )}
        {quote && !fetching && receive && (
          <div className="flex flex-col gap-2 rounded-lg bg-foreground/5 p-3" data-quote="">
            <DetailRow label={t("walletSwap.youReceiveLabel")}>
              <span
                dir="ltr"
                className="font-mono text-[#30D158]"
                data-quote-out=""
              >{`~${outText} ${receive.symbol}`}</span>
            </DetailRow>
            <PriceImpactRow label={t("walletSwap.priceImpact")} impact={impact} />
            {route && (
              <DetailRow label={t("walletSwap.route")}>
                <span data-route="">{route}</span>
              </DetailRow>
            )}
          </div>
        )}
        <Button
          disabled={!amountValid || !receive || !quote || fetching || balancesLoading}
          onClick={() => setStep({ step: "confirm" })}
          data-review-swap=""
        >
          {mainLabel}
        </Button>
      </CardContent>
    </Card>
  );
}
