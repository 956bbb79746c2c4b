import { useEffect, useMemo, useState } from "react";
import { useTranslation } from "../../i18n/react";
import { SOL_MINT } from "../../bridge/constants";
import type { SwapToken as SearchResult } from "../../bridge/contract";
import { SwapArrowsIcon, WalletIcon } from "../../components/icons";
import { Button } from "../../components/ui/Button";
import { Card, CardContent } from "../../components/ui/Card";
import { Label } from "../../components/ui/Label";
import { Separator } from "../../components/ui/Separator";
import {
  formatBaseUnits,
  maxSolText,
  maxTokenText,
  parseBaseUnits,
  solBalanceText,
  toBigInt,
} from "../../lib/amounts";
import { FrontendBus } from "../../lib/bus";
import { fixed } from "../../lib/display/format";
import { recordError } from "../../lib/errorLog";
import { failureText, walletApi } from "./api";
import { DetailRow, EmptyState, TokenGlyph, WalletChooser } from "./parts";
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
import { ReceiveTokenMenu } from "./ReceiveTokenMenu";
import { PriceImpactRow, QuoteBox, outUnits } from "./SwapQuote";
import { SOL_TOKEN, swapTokenOf, type SwapToken } from "./swapToken";
import { AmountField } from "./transaction/AmountField";
import { ConfirmCard } from "./transaction/ConfirmCard";
import { HeldAssetMenu } from "./transaction/HeldAssetMenu";
import { SentCard } from "./transaction/SentCard";
import { useDebouncedAnswer } from "./transaction/useDebouncedAnswer";
import { useTransactionSteps } from "./transaction/useTransactionSteps";
import { useBalances } from "./useBalances";

export const SEARCH_DELAY_MS = 300;

// Every answer is a list; a failed search finds nothing.
const searchTokens = (query: string): Promise<SearchResult[]> =>
  walletApi.searchTokens(query).then(
    (answer) => (Array.isArray(answer) ? answer : []),
    () => [],
  );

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
  const steps = useTransactionSteps("swap", "Swap execution failed");
  const step = steps.step;
  const [quoteState, setQuoteState] = useState<QuoteState>(NO_QUOTE);
  const [search, setSearch] = useState("");
  const [applied, setApplied] = useState<string | undefined>(undefined);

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
    return entry ? swapTokenOf(entry) : null;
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
  const found = useDebouncedAnswer(query, query !== "", SEARCH_DELAY_MS, searchTokens);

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

  const execute = (what: Quote, receiving: SwapToken) =>
    steps.submit(
      () => walletApi.executeSwap(wallet, what),
      (signature) =>
        FrontendBus.publish("wallet-transfer", {
          type: "swap",
          walletPubkey: wallet,
          amount,
          symbol: `${pay.symbol} -> ${receiving.symbol}`,
          mint: receiving.mint,
          txSignature: signature,
        }),
    );

  if (step.step === "success" && receive) {
    return (
      <SentCard
        name="swap"
        title={t("walletSwap.swapComplete")}
        summary={t("walletSwap.swappedFor", {
          amount,
          inputSymbol: pay.symbol,
          outAmount: outText,
          outputSymbol: receive.symbol,
        })}
        explorerLabel={t("walletSwap.viewOnSolscan")}
        signature={step.signature}
        againLabel={t("walletSwap.swapAgain")}
        onAgain={() => {
          setAmount("");
          setQuoteState(NO_QUOTE);
          steps.restart();
        }}
      />
    );
  }

  if ((step.step === "confirm" || step.step === "sending") && quote && receive) {
    return (
      <ConfirmCard
        name="swap"
        title={t("walletSwap.confirmSwap")}
        error={steps.error}
        sending={step.step === "sending"}
        cancelLabel={t("walletSwap.cancel")}
        confirmLabel={t("walletSwap.swap")}
        busyLabel={t("walletSwap.swapping")}
        onCancel={steps.back}
        onConfirm={() => void execute(quote, receive)}
      >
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
      </ConfirmCard>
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
          <HeldAssetMenu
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
            lamports={lamports}
            tokens={tokens}
            selected={pay.mint === SOL_MINT ? null : pay.mint}
            onPick={(token) => {
              const chosen = token ? fromBalance(token.mint) : SOL_TOKEN;
              if (chosen) setPay(chosen);
              setAmount("");
            }}
          />
        </div>
        <AmountField
          id="swap-amount"
          label={t("walletSwap.amount")}
          maxLabel={t("walletSwap.max")}
          onMax={() => {
            if (pay.mint === SOL_MINT) setAmount(maxSolText(lamports));
            else if (held) setAmount(maxTokenText(payUnits, pay.decimals));
          }}
          amount={amount}
          onAmount={setAmount}
          invalid={amount !== "" && !amountValid}
          overBalanceText={units !== null && units > payUnits ? t("walletSwap.insufficientBalance") : null}
        />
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
          <ReceiveTokenMenu
            open={menu === "receive"}
            onOpenChange={(open) => {
              setMenu(open ? "receive" : null);
              if (open) setSearch("");
            }}
            receive={receive}
            pay={pay}
            tokens={tokens}
            search={search}
            onSearch={setSearch}
            found={found}
            onChoose={chooseReceive}
          />
        </div>
        <QuoteBox
          fetching={fetching}
          shown={quote !== null && receive !== null}
          outText={outText}
          symbol={receive?.symbol ?? ""}
          impact={impact}
          route={route}
        />
        <Button
          disabled={!amountValid || !receive || !quote || fetching || balancesLoading}
          onClick={steps.review}
          data-review-swap=""
        >
          {mainLabel}
        </Button>
      </CardContent>
    </Card>
  );
}
