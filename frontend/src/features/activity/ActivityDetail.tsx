import { type ReactNode } from "react";
import { useTranslation } from "../../i18n/react";
import { CheckIcon, CopyIcon, ExternalLinkIcon } from "../../components/icons";
import { useTimedFlag } from "../../components/useTimedMark";
import {
  assetOf,
  groupedInteger,
  wholePercent,
  formatProfitPercent,
  reasonWords,
  unitOf,
  unitsToFixed,
  type ActivityLogEntry,
} from "../../lib/activity";
import { copyText } from "../../lib/clipboard";
import { displayLocale } from "../../lib/locale";
import { openExplorer } from "./exportActivity";

// The keys of the trigger's names in the detail; other codes are written in words.
const TRIGGER_NAMES: Record<string, string> = {
  target_profit: "activityLog.reasonTarget",
  stop_loss: "activityLog.reasonStopLoss",
  trailing_stop: "activityLog.reasonTrailing",
  graduation: "activityLog.reasonGraduation",
  deadline: "activityLog.reasonDeadline",
};

const grouped = (value: unknown, language: string) => groupedInteger(value, displayLocale(language));

export function present(value: unknown): boolean {
  return value !== undefined && value !== null;
}

function positive(value: unknown): boolean {
  return present(value) && Number(value) > 0;
}

function CopyButton({ value }: { value: string }) {
  const { t } = useTranslation();
  const [copied, markCopied] = useTimedFlag(1500);
  return (
    <button
      type="button"
      data-no-drag=""
      title={t("activityLog.copy")}
      onClick={(event) => {
        event.stopPropagation();
        void copyText(value);
        markCopied();
      }}
      className="shrink-0 rounded p-0.5 text-muted-foreground hover:text-foreground"
    >
      {copied ? <CheckIcon size={11} className="text-positive" /> : <CopyIcon size={11} />}
    </button>
  );
}

function Mono({ value, copy, link }: { value: string; copy?: boolean; link?: boolean }) {
  const { t } = useTranslation();
  const long = value.length > 20;
  return (
    <span className="flex min-w-0 items-center gap-1">
      <span dir="ltr" className="truncate font-mono" title={long ? value : undefined}>
        {long ? `${value.slice(0, 8)}...${value.slice(-6)}` : value}
      </span>
      {copy && <CopyButton value={value} />}
      {link && (
        <button
          type="button"
          data-no-drag=""
          title={t("activityLog.openInSolscan")}
          onClick={(event) => {
            event.stopPropagation();
            openExplorer(value);
          }}
          className="shrink-0 rounded p-0.5 text-muted-foreground hover:text-foreground"
        >
          <ExternalLinkIcon size={11} />
        </button>
      )}
    </span>
  );
}

export function ActivityDetailItem({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex min-w-0 flex-col gap-0.5" data-detail={label}>
      <span className="text-[10px] text-muted-foreground uppercase">{label}</span>
      <span className="min-w-0 text-[11px]">{children}</span>
    </div>
  );
}

// An open row's details: every member the entry holds, with its addresses to copy or to look up.
export function ActivityDetail({ entry }: { entry: ActivityLogEntry }) {
  const { t, i18n } = useTranslation();
  const unit = unitOf(entry);
  const asset = assetOf(entry);
  const profit = entry.profitUnits;
  const sellShare = wholePercent(entry.sellTokens, entry.positionTokens);
  return (
    <div
      className="grid grid-cols-2 gap-x-4 gap-y-2 border-t border-border/50 bg-foreground/3 px-3 py-3"
      data-activity-detail=""
      onClick={(event) => event.stopPropagation()}
    >
      <ActivityDetailItem label={t("activityLog.detailMint")}>
        <Mono value={String(entry.mint)} copy />
      </ActivityDetailItem>
      {entry.walletPubkey && (
        <ActivityDetailItem label={t("activityLog.detailWallet")}>
          <Mono value={entry.walletPubkey} copy />
        </ActivityDetailItem>
      )}
      {positive(entry.entryQuoteUnits) && (
        <ActivityDetailItem label={t("activityLog.detailEntry")}>
          <span dir="ltr">{`${unitsToFixed(entry.entryQuoteUnits, unit, 4)} ${asset}`}</span>
        </ActivityDetailItem>
      )}
      {present(profit) && (
        <ActivityDetailItem label={t("activityLog.detailPnl")}>
          <span dir="ltr" className={Number(profit) >= 0 ? "text-positive" : "text-negative"}>
            {`${Number(profit) >= 0 ? "+" : ""}${unitsToFixed(profit!, unit, 4)} ${asset} (${formatProfitPercent(
              profit!,
              entry.entryQuoteUnits ?? 0,
            )})`}
          </span>
        </ActivityDetailItem>
      )}
      {positive(entry.tokens) && (
        <ActivityDetailItem label={t("activityLog.detailTokens")}>
          {grouped(entry.tokens, i18n.language)}
        </ActivityDetailItem>
      )}
      {positive(entry.positionTokens) && (
        <ActivityDetailItem label={t("activityLog.detailPositionTokens")}>
          {grouped(entry.positionTokens, i18n.language)}
        </ActivityDetailItem>
      )}
      {positive(entry.sellTokens) && (
        <ActivityDetailItem label={t("activityLog.detailSellTokens")}>
          <span dir="ltr">{`${grouped(entry.sellTokens, i18n.language)} (${sellShare}%)`}</span>
        </ActivityDetailItem>
      )}
      {present(entry.levelIndex) && (
        <ActivityDetailItem label={t("activityLog.detailTpLevel")}>
          {Number(entry.levelIndex) + 1}
        </ActivityDetailItem>
      )}
      {entry.reason && (
        <ActivityDetailItem label={t("activityLog.detailReason")}>
          {TRIGGER_NAMES[entry.reason] ? t(TRIGGER_NAMES[entry.reason]!) : reasonWords(entry.reason)}
        </ActivityDetailItem>
      )}
      {entry.mirrorSource && (
        <ActivityDetailItem label={t("activityLog.detailMirrorSource")}>
          <Mono value={entry.mirrorSource} copy />
        </ActivityDetailItem>
      )}
      {entry.transferAmount && (
        <ActivityDetailItem label={t("activityLog.detailAmount")}>
          <span dir="ltr">{`${entry.transferAmount} ${entry.tokenSymbol ?? ""}`.trim()}</span>
        </ActivityDetailItem>
      )}
      {entry.txSignature && (
        <ActivityDetailItem label={t("activityLog.detailSignature")}>
          <Mono value={entry.txSignature} copy link />
        </ActivityDetailItem>
      )}
    </div>
  );
}
