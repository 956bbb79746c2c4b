import { memo, useState, type ReactNode } from "react";
import { useTranslation } from "../../i18n/react";
import { CheckIcon, CopyIcon, ExternalLinkIcon } from "../../components/icons";
import { PlatformBadge } from "../../components/PlatformBadge";
import { useTimedFlag } from "../../components/useTimedMark";
import {
  REASON_KEYS,
  assetOf,
  formatActivityAmount,
  groupedInteger,
  wholePercent,
  formatProfitPercent,
  reasonWords,
  unitOf,
  unitsToFixed,
  type ActivityLogEntry,
} from "../../lib/activity";
import { copyText } from "../../lib/clipboard";
import { cn } from "../../lib/cn";
import { displayLocale } from "../../lib/locale";
import { platformIcon, shortAddress, tokenImageUrl } from "../../lib/display/format";
import { openExplorer } from "./exportActivity";
import { rowDate } from "./rowDates";

export const ACTIVITY_GRID = "100px 40px 28px minmax(0,1fr) 56px 76px 100px 28px";

const SIDES: Record<string, { key: string; className: string }> = {
  buy: { key: "activityLog.buy", className: "text-positive" },
  sell: { key: "activityLog.sell", className: "text-negative" },
  exit_signal: { key: "activityLog.exit", className: "text-negative" },
  send: { key: "activityLog.send", className: "text-accent-cyan" },
  receive: { key: "activityLog.recv", className: "text-positive" },
  swap: { key: "activityLog.swap", className: "text-accent-purple" },
};

// The keys of the trigger's names in the detail; other codes are written in words.
const TRIGGER_NAMES: Record<string, string> = {
  target_profit: "activityLog.reasonTarget",
  stop_loss: "activityLog.reasonStopLoss",
  trailing_stop: "activityLog.reasonTrailing",
  graduation: "activityLog.reasonGraduation",
  deadline: "activityLog.reasonDeadline",
};

const grouped = (value: unknown, language: string) => groupedInteger(value, displayLocale(language));

function present(value: unknown): boolean {
  return value !== undefined && value !== null;
}

function positive(value: unknown): boolean {
  return present(value) && Number(value) > 0;
}

function TokenPicture({ mint }: { mint: string }) {
  const [failed, setFailed] = useState(false);
  if (failed) {
    return (
      <span
        dir="ltr"
        className="inline-flex size-[22px] shrink-0 items-center justify-center rounded-md bg-foreground/8 text-[9px] font-semibold"
      >
        {mint.slice(0, 2)}
      </span>
    );
  }
  return (
    <img
      src={tokenImageUrl(mint)}
      alt=""
      draggable={false}
      onError={() => setFailed(true)}
      className="size-[22px] shrink-0 rounded-md bg-foreground/5 object-cover"
    />
  );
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

function ActivityDetail({ entry }: { entry: ActivityLogEntry }) {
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

function Amount({ entry }: { entry: ActivityLogEntry }) {
  const unit = unitOf(entry);
  if ((entry.type === "send" || entry.type === "receive") && entry.transferAmount) {
    return (
      <span dir="ltr" className={entry.type === "send" ? "text-accent-cyan" : "text-positive"}>
        {`${entry.transferAmount} ${entry.tokenSymbol ?? ""}`.trim()}
      </span>
    );
  }
  if ((entry.type === "sell" || entry.type === "exit_signal") && present(entry.profitUnits)) {
    const up = Number(entry.profitUnits) >= 0;
    return (
      <span dir="ltr" className="flex flex-col items-end leading-tight">
        <span className={up ? "text-positive" : "text-negative"}>
          {`${up ? "+" : "-"}${formatActivityAmount(entry.profitUnits!, unit)}`}
        </span>
        <span className="text-[10px] opacity-40">
          {formatProfitPercent(entry.profitUnits!, entry.entryQuoteUnits ?? 0)}
        </span>
      </span>
    );
  }
  if (entry.type === "buy") {
    return (
      <span dir="ltr" className="opacity-50">
        {`${formatActivityAmount(entry.entryQuoteUnits ?? 0, unit)} ${assetOf(entry)}`}
      </span>
    );
  }
  return null;
}

// One row of the list; its detail's open state lives with the list, which draws only the rows on screen.
export const ActivityRow = memo(function ActivityRow({
  entry,
  odd,
  open,
  onToggle,
  rowRef,
}: {
  entry: ActivityLogEntry;
  odd: boolean;
  open: boolean;
  onToggle: (entry: ActivityLogEntry) => void;
  rowRef?: (element: HTMLElement | null) => (() => void) | undefined;
}) {
  const { t, i18n } = useTranslation();
  const side = SIDES[entry.type];
  const when = rowDate(entry.timestamp, i18n.language);
  const mint = String(entry.mint ?? "");
  const token = entry.tokenSymbol ? `$${entry.tokenSymbol}` : shortAddress(mint, 4, 4);
  const showReason = (entry.type === "sell" || entry.type === "exit_signal") && entry.reason;
  return (
    <div
      ref={rowRef}
      className={cn(odd && "bg-white/[0.03]", "rounded-md")}
      data-activity-id={entry.id}
      data-activity-type={entry.type}
    >
      <div
        role="button"
        tabIndex={0}
        aria-expanded={open}
        data-no-drag=""
        onClick={() => onToggle(entry)}
        onKeyDown={(event) => {
          if (event.key === "Enter" || event.key === " ") {
            event.preventDefault();
            onToggle(entry);
          }
        }}
        className="grid cursor-pointer items-center gap-2 px-2 py-1.5 font-mono text-[12px] hover:bg-foreground/4"
        style={{ gridTemplateColumns: ACTIVITY_GRID }}
      >
        <span className="flex flex-col leading-tight">
          <span>{when.date}</span>
          <span className="text-[10px] opacity-50" dir="ltr">
            {when.time}
          </span>
        </span>
        <span className={cn("font-semibold whitespace-nowrap", side?.className)}>
          {side ? t(side.key) : entry.type}
        </span>
        <span className="flex justify-center">
          {platformIcon(entry.marketType, entry.launchPlatform) ? (
            <PlatformBadge
              marketType={entry.marketType}
              launchPlatform={entry.launchPlatform}
              size={18}
              iconSize={10}
              ring={1.5}
            />
          ) : (
            <span className="size-[18px] rounded-full bg-foreground/10" />
          )}
        </span>
        <span className="flex min-w-0 items-center gap-1.5">
          <TokenPicture mint={mint} />
          <span dir="ltr" className="truncate">
            {token}
          </span>
          {entry.watched && (
            <span className="shrink-0 rounded bg-accent-cyan/15 px-1 text-[9px] text-accent-cyan">
              {t("activityLog.mirror")}
            </span>
          )}
        </span>
        <span dir="ltr" className="truncate text-[10px] opacity-60" title={entry.walletPubkey}>
          {entry.walletPubkey ? shortAddress(entry.walletPubkey, 4, 3, "..") : ""}
        </span>
        <span className="truncate text-end text-[11px] opacity-70">
          {showReason
            ? REASON_KEYS[entry.reason!]
              ? t(REASON_KEYS[entry.reason!]!)
              : reasonWords(entry.reason!)
            : ""}
        </span>
        <span className="text-end">
          <Amount entry={entry} />
        </span>
        <span className="flex justify-center">
          {entry.txSignature ? (
            <button
              type="button"
              data-no-drag=""
              title={t("activityLog.openInSolscan")}
              data-explorer-link=""
              onClick={(event) => {
                event.stopPropagation();
                openExplorer(entry.txSignature!);
              }}
              className="rounded p-0.5 text-muted-foreground hover:text-foreground"
            >
              <ExternalLinkIcon size={12} />
            </button>
          ) : (
            <span className="opacity-25">—</span>
          )}
        </span>
      </div>
      {open && <ActivityDetail entry={entry} />}
    </div>
  );
});
