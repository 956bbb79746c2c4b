import { useState } from "react";
import { useTranslation } from "../../i18n/react";
import type { TokenAccountInfo } from "../../bridge/contract";
import { SpinnerIcon, WalletIcon } from "../../components/icons";
import { Button } from "../../components/ui/Button";
import { Card, CardContent } from "../../components/ui/Card";
import { Input } from "../../components/ui/Input";
import { Label } from "../../components/ui/Label";
import { Separator } from "../../components/ui/Separator";
import {
  BASE58_ADDRESS_PATTERN,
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
import { resolveSolDomain } from "../../lib/solDomain";
import { walletApi } from "./api";
import { DetailRow, EmptyState, TokenGlyph, WalletChooser } from "./parts";
import { initialWallet } from "./selection";
import { AmountField } from "./transaction/AmountField";
import { ConfirmCard } from "./transaction/ConfirmCard";
import { HeldAssetMenu } from "./transaction/HeldAssetMenu";
import { SentCard } from "./transaction/SentCard";
import { useDebouncedAnswer } from "./transaction/useDebouncedAnswer";
import { useTransactionSteps } from "./transaction/useTransactionSteps";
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
  const steps = useTransactionSteps("send", "Send transaction failed");
  const step = steps.step;
  const [review, setReview] = useState<Review | null>(null);
  const [menu, setMenu] = useState<"wallet" | "asset" | null>(null);
  const isDomain = SOL_DOMAIN_PATTERN.test(recipient);
  const domain = useDebouncedAnswer(recipient, isDomain, DOMAIN_LOOKUP_DELAY_MS, resolveSolDomain);
  const lookup: Lookup = {
    address: domain.answer ?? null,
    resolving: domain.pending,
    notFound: domain.answer === null,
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

  const send = (what: Review) =>
    steps.submit(
      () =>
        what.asset.type === "sol"
          ? walletApi.sendSol(what.wallet, what.destination, what.units)
          : walletApi.sendToken(
              what.wallet,
              what.destination,
              what.asset.token.mint,
              what.units,
              what.asset.token.decimals,
            ),
      (signature) =>
        FrontendBus.publish("wallet-transfer", {
          type: "send",
          walletPubkey: what.wallet,
          amount: what.amountText,
          symbol: what.symbol,
          mint: what.asset.type === "sol" ? "SOL" : what.asset.token.mint,
          txSignature: signature,
        }),
    );

  if (step.step === "success" && review) {
    return (
      <SentCard
        name="send"
        title={t("walletSend.transactionSent")}
        summary={t("walletSend.sentSuccessfully", { amount: review.amountText, symbol: review.symbol })}
        explorerLabel={t("walletSend.viewOnSolscan")}
        signature={step.signature}
        againLabel={t("walletSend.sendAnother")}
        onAgain={() => {
          setRecipient("");
          setAmount("");
          steps.restart();
        }}
      />
    );
  }

  if ((step.step === "confirm" || step.step === "sending") && review) {
    return (
      <ConfirmCard
        name="send"
        title={t("walletSend.confirmTransaction")}
        error={steps.error}
        sending={step.step === "sending"}
        cancelLabel={t("walletSend.cancel")}
        confirmLabel={t("walletSend.send")}
        busyLabel={t("walletSend.sending")}
        onCancel={steps.back}
        onConfirm={() => void send(review)}
      >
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
      </ConfirmCard>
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
          <HeldAssetMenu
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
            lamports={lamports}
            tokens={tokens}
            selected={asset.type === "sol" ? null : asset.token.mint}
            onPick={(token) => {
              setAsset(token ? { type: "token", token } : { type: "sol" });
              setAmount("");
            }}
          />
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
        <AmountField
          id="send-amount"
          label={t("walletSend.amount")}
          maxLabel={t("walletSend.max")}
          onMax={() =>
            setAmount(asset.type === "sol" ? maxSolText(lamports) : maxTokenText(balanceUnits, decimals))
          }
          amount={amount}
          onAmount={setAmount}
          invalid={amount !== "" && !amountValid}
          overBalanceText={
            units !== null && units > balanceUnits ? t("walletSend.insufficientBalance") : null
          }
        />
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
            steps.review();
          }}
        >
          {t("walletSend.reviewSend")}
        </Button>
      </CardContent>
    </Card>
  );
}
