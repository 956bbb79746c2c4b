import { memo, useState } from "react";
import { useTranslation } from "../../i18n/react";
import { ExternalLinkIcon } from "../../components/icons";
import { PlatformBadge } from "../../components/PlatformBadge";
import {
  REASON_KEYS,
  assetOf,
  formatActivityAmount,
  formatProfitPercent,
  reasonWords,
  unitOf,
  type ActivityLogEntry,
} from "../../lib/activity";
import { cn } from "../../lib/cn";
import { platformIcon, shortAddress, tokenImageUrl } from "../../lib/display/format";
import { openExplorer } from "./exportActivity";
import { ActivityDetail, present } from "./ActivityDetail";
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
