import { useEffect, useRef, useState } from "react";
import { useTranslation } from "../../i18n/react";
import type { TokenAccountInfo } from "../../bridge/contract";
import { CheckIcon, ExternalLinkIcon, SpinnerIcon, WalletIcon } from "../../components/icons";
import { Button } from "../../components/ui/Button";
import { Card, CardContent, CardHeader, CardTitle } from "../../components/ui/Card";
import { Input } from "../../components/ui/Input";
import { Label } from "../../components/ui/Label";
import { Separator } from "../../components/ui/Separator";
import {
  BASE58_ADDRESS_PATTERN,
  cleanAmountInput,
  formatBaseUnits,
  maxSolText,
  maxTokenText,
  parseBaseUnits,
  SOL_DOMAIN_PATTERN,
  solBalanceText,
  toBigInt,
} from "../../lib/amounts";
import { FrontendBus } from "../../lib/bus";
import { cn } from "../../lib/cn";
import { recordError } from "../../lib/errorLog";
import { explorerTxUrl } from "../../lib/notifications";
import { openUrl } from "../../lib/opener";
import { resolveSolDomain } from "../../lib/solDomain";
import { failureText, walletApi } from "./api";
import { DetailRow, EmptyState, ErrorBox, MenuButton, MenuItem, TokenGlyph, WalletChooser } from "./parts";
import { initialWallet } from "./selection";
import { useBalances } from "./useBalances";

export const DOMAIN_LOOKUP_DELAY_MS = 400;

type Asset = { type: "sol" } | { type: "token"; token: TokenAccountInfo };

// What the confirmation step shows, taken whole when the user reviews it: Send sends exactly this.
interface Review {
  wallet: string;
  asset: Asset;
  symbol: string;
  decimals: number;
  destination: string;
  domain: string | null;
  amountText: string;
  units: bigint;
}

type Step =
  { step: "form" } | { step: "confirm" } | { step: "sending" } | { step: "success"; signature: string };

interface Lookup {
  address: string | null;
  resolving: boolean;
  notFound: boolean;
}

const symbolOf = (asset: Asset) =>
  asset.type === "sol" ? "SOL" : (asset.token.symbol ?? asset.token.mint.slice(0, 6));

export function SendForm({ wallets, activeWallets }: { wallets: string[]; activeWallets: string[] }) {
  const { t } = useTranslation();
  const [wallet, setWallet] = useState(() => initialWallet(wallets, activeWallets));
  const { balances, loading: balancesLoading } = useBalances(wallet, "send");
  const [asset, setAsset] = useState<Asset>({ type: "sol" });
  const [recipient, setRecipient] = useState("");
  const [amount, setAmount] = useState("");
  const [step, setStep] = useState<Step>({ step: "form" });
  const [review, setReview] = useState<Review | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [answered, setAnswered] = useState<{ text: string; address: string | null } | null>(null);
  const [menu, setMenu] = useState<"wallet" | "asset" | null>(null);
  const currentRecipient = useRef(recipient);
  const isDomain = SOL_DOMAIN_PATTERN.test(recipient);

  // An answer is kept only for the text it was asked for, so the destination belongs to the text on screen.
  useEffect(() => {
    currentRecipient.current = recipient;
    if (!isDomain) return;
    const asked = recipient;
    const timer = setTimeout(() => {
      void resolveSolDomain(asked).then((address) => {
        if (currentRecipient.current === asked) setAnswered({ text: asked, address });
      });
    }, DOMAIN_LOOKUP_DELAY_MS);
    return () => clearTimeout(timer);
  }, [recipient, isDomain]);
  const answerFits = isDomain && answered?.text === recipient;
  const lookup: Lookup = {
    address: answerFits ? answered.address : null,
    resolving: isDomain && !answerFits,
    notFound: answerFits && answered.address === null,
  };

  if (wallets.length === 0) {
    return (
      <EmptyState
        icon={<WalletIcon size={28} />}
        title={t("walletSend.noWalletsFound")}
        hint={t("walletSend.addWalletManage")}
      />
    );
  }

  const lamports = toBigInt(balances?.sol_lamports ?? 0);
  const symbol = symbolOf(asset);
  const decimals = asset.type === "sol" ? 9 : asset.token.decimals;
  const balanceUnits = asset.type === "sol" ? lamports : toBigInt(asset.token.amount);
  const balanceText =
    asset.type === "sol" ? solBalanceText(lamports) : formatBaseUnits(balanceUnits, asset.token.decimals);
  const recipientValid = BASE58_ADDRESS_PATTERN.test(recipient) || (isDomain && lookup.address !== null);
  const destination = isDomain && lookup.address ? lookup.address : recipient;
  const units = parseBaseUnits(amount, decimals);
  const amountValid = units !== null && units > 0n && units <= balanceUnits;
  const reviewable = recipientValid && amountValid && !lookup.resolving;
  const recipientBad =
    (recipient !== "" && !isDomain && !BASE58_ADDRESS_PATTERN.test(recipient)) ||
    (isDomain && lookup.notFound);

  const send = async (what: Review) => {
    setStep({ step: "sending" });
    setError(null);
    try {
      const answer =
        what.asset.type === "sol"
          ? await walletApi.sendSol(what.wallet, what.destination, what.units)
          : await walletApi.sendToken(
              what.wallet,
              what.destination,
              what.asset.token.mint,
              what.units,
              what.asset.token.decimals,
            );
      FrontendBus.publish("wallet-transfer", {
        type: "send",
        walletPubkey: what.wallet,
        amount: what.amountText,
        symbol: what.symbol,
        mint: what.asset.type === "sol" ? "SOL" : what.asset.token.mint,
        txSignature: answer.signature,
      });
      setStep({ step: "success", signature: answer.signature });
    } catch (failure) {
      const text = failureText(failure);
      recordError("send", `Send transaction failed: ${text}`, failure);
      setError(text);
      setStep({ step: "confirm" });
    }
  };

  if (step.step === "success" && review) {
    return (
      <Card data-send-step="success">
        <CardContent className="flex flex-col items-center gap-3 pt-6 text-center">
          <span className="flex size-12 items-center justify-center rounded-full bg-[#30D158]/15 text-[#30D158]">
            <CheckIcon size={24} />
          </span>
          <p className="text-base font-semibold">{t("walletSend.transactionSent")}</p>
          <p className="text-sm text-muted-foreground">
            {t("walletSend.sentSuccessfully", { amount: review.amountText, symbol: review.symbol })}
          </p>
          <button
            type="button"
            data-no-drag=""
            className="flex items-center gap-1 text-sm text-primary hover:underline"
            onClick={() => void openUrl(explorerTxUrl(step.signature)).catch(() => {})}
          >
            {t("walletSend.viewOnSolscan")}
            <ExternalLinkIcon size={12} />
          </button>
          <p
            dir="ltr"
            className="font-mono text-[10px] break-all text-muted-foreground select-text"
            data-signature=""
          >
            {step.signature}
          </p>
          <Button
            variant="secondary"
            onClick={() => {
              setRecipient("");
              setAmount("");
              setError(null);
              setStep({ step: "form" });
            }}
          >
            {t("walletSend.sendAnother")}
          </Button>
        </CardContent>
      </Card>
    );
  }

  if ((step.step === "confirm" || step.step === "sending") && review) {
    const sending = step.step === "sending";
    return (
      <Card data-send-step="confirm">
        <CardHeader>
          <CardTitle>{t("walletSend.confirmTransaction")}</CardTitle>
        </CardHeader>
        <CardContent className="flex flex-col gap-3">
          <DetailRow label={t("walletSend.asset")}>{review.symbol}</DetailRow>
          <DetailRow label={t("walletSend.amount")}>
            <span dir="ltr" className="font-mono">
              {review.amountText}
            </span>
          </DetailRow>
          <Separator />
          <DetailRow label={t("walletSend.from")}>
            <span dir="ltr" className="font-mono text-xs">
              {review.wallet}
            </span>
          </DetailRow>
          <DetailRow label={t("walletSend.to")}>
            {review.domain && (
              <span className="block font-semibold text-accent-cyan" data-confirm-domain="">
                {review.domain}
              </span>
            )}
            <span dir="ltr" className="block font-mono text-xs" data-confirm-destination="">
              {review.destination}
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
              {t("walletSend.cancel")}
            </Button>
            <Button
              className="flex-1"
              disabled={sending}
              onClick={() => void send(review)}
              data-send-button=""
            >
              {sending && <SpinnerIcon />}
              {sending ? t("walletSend.sending") : t("walletSend.send")}
            </Button>
          </div>
        </CardContent>
      </Card>
    );
  }

  const tokens = balances?.tokens ?? [];
  return (
    <Card data-send-step="form">
      <CardContent className="flex flex-col gap-4 pt-5">
        {wallets.length > 1 && (
          <div className="flex flex-col gap-1.5">
            <Label>{t("walletSend.from")}</Label>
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
          <Label>{t("walletSend.asset")}</Label>
          <MenuButton
            name="asset"
            open={menu === "asset"}
            onOpenChange={(open) => setMenu(open ? "asset" : null)}
            button={
              <>
                <TokenGlyph sol={asset.type === "sol"} />
                <span dir="auto" className="font-semibold">
                  {symbol}
                </span>
                <span dir="ltr" className="font-mono text-xs text-muted-foreground" data-balance="">
                  {balanceText}
                </span>
              </>
            }
          >
            <MenuItem
              selected={asset.type === "sol"}
              onSelect={() => {
                setAsset({ type: "sol" });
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
                selected={asset.type === "token" && asset.token.mint === token.mint}
                onSelect={() => {
                  setAsset({ type: "token", token });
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
          <Label htmlFor="send-recipient">{t("walletSend.recipientAddress")}</Label>
          <Input
            id="send-recipient"
            // The placeholder follows the page's direction; an address runs left to right.
            dir={recipient ? "ltr" : undefined}
            value={recipient}
            placeholder={t("walletSend.solanaAddressOrDomain")}
            spellCheck={false}
            autoComplete="off"
            onChange={(event) => setRecipient(event.target.value.trim())}
            className={cn(recipientBad && "border-[#FF453A]")}
            aria-invalid={recipientBad}
          />
          {lookup.resolving && (
            <p className="flex items-center gap-1.5 text-xs text-muted-foreground" data-resolving="">
              <SpinnerIcon size={12} />
              {t("walletSend.resolving")}
            </p>
          )}
          {isDomain && lookup.address && (
            <p dir="ltr" className="font-mono text-xs break-all text-[#30D158]" data-resolved="">
              {lookup.address}
            </p>
          )}
          {isDomain && lookup.notFound && (
            <p className="text-xs text-[#FF453A]">{t("walletSend.domainNotFound")}</p>
          )}
          {recipient !== "" && !isDomain && !BASE58_ADDRESS_PATTERN.test(recipient) && (
            <p className="text-xs text-[#FF453A]">{t("walletSend.invalidAddress")}</p>
          )}
        </div>
        <div className="flex flex-col gap-1.5">
          <div className="flex items-center justify-between">
            <Label htmlFor="send-amount">{t("walletSend.amount")}</Label>
            <Button
              variant="link"
              size="sm"
              className="h-auto px-0"
              data-max=""
              onClick={() =>
                setAmount(asset.type === "sol" ? maxSolText(lamports) : maxTokenText(balanceUnits, decimals))
              }
            >
              {t("walletSend.max")}
            </Button>
          </div>
          <Input
            id="send-amount"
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
            aria-invalid={amount !== "" && !amountValid}
          />
          {units !== null && units > balanceUnits && (
            <p className="text-xs text-[#FF453A]">{t("walletSend.insufficientBalance")}</p>
          )}
        </div>
        <Button
          disabled={!reviewable || balancesLoading}
          data-review-send=""
          onClick={() => {
            if (units === null) return;
            setReview({
              wallet,
              asset,
              symbol,
              decimals,
              destination,
              domain: isDomain ? recipient : null,
              amountText: amount,
              units,
            });
            setStep({ step: "confirm" });
          }}
        >
          {t("walletSend.reviewSend")}
        </Button>
      </CardContent>
    </Card>
  );
}
