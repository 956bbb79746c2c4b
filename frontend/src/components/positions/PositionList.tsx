import { memo, useMemo, useState } from "react";
import { useTranslation } from "../../i18n/react";
import { cn } from "../../lib/cn";
import { formatAge, tokenImageUrl } from "../../lib/display/format";
import {
  isProfitNonNegative,
  pnlPercentText,
  positionKey,
  positionSortKeys,
  positionTicker,
  positionTitle,
  profitText,
  sortPositions,
  sparklinePoints,
  type PositionRecord,
  type PositionSortKey,
} from "../../lib/positions";
import { PeopleIcon } from "../icons";
import { PlatformBadge } from "../PlatformBadge";
import { useRowWindow } from "./useRowWindow";

function RowAvatar({ position }: { position: PositionRecord }) {
  const [failed, setFailed] = useState(false);
  return (
    <span className="relative size-9 shrink-0">
      <span className="flex size-9 items-center justify-center overflow-hidden rounded-[10px] bg-surface-2">
        {failed ? (
          <span dir="ltr" className="text-[9px] text-foreground/20">
            {position.mint.slice(0, 2)}
          </span>
        ) : (
          <img
            src={tokenImageUrl(position.mint)}
            alt=""
            draggable={false}
            className="size-full object-cover"
            onError={() => setFailed(true)}
          />
        )}
      </span>
      <PlatformBadge
        marketType={position.market_type}
        launchPlatform={position.launch_platform}
        className="absolute -end-0.5 -bottom-0.5"
      />
    </span>
  );
}

// Drawn again only when its history or its colour changes, not when another row's figures move.
const Sparkline = memo(function Sparkline({
  history,
  up,
}: {
  history: PositionRecord["pnl_history"];
  up: boolean;
}) {
  const points = useMemo(() => sparklinePoints(history), [history]);
  if (!points) return null;
  return (
    <svg width="40" height="16" viewBox="0 0 40 16" className="shrink-0" aria-hidden="true" data-sparkline="">
      <polyline
        points={points}
        fill="none"
        strokeOpacity="0.4"
        strokeWidth="1.2"
        strokeLinecap="round"
        strokeLinejoin="round"
        stroke={up ? "var(--positive)" : "var(--negative)"}
      />
    </svg>
  );
});

export function PositionListItem({
  position,
  selected,
  onSelect,
  age = formatAge(position.opened_at_ms, "compact"),
}: {
  position: PositionRecord;
  selected: boolean;
  onSelect: (id: PositionRecord["position_id"]) => void;
  // The compact age as of the list's redraw; a row alone reckons it itself.
  age?: string;
}) {
  const up = isProfitNonNegative(position);
  return (
    <button
      type="button"
      data-no-drag=""
      data-position-id={positionKey(position.position_id)}
      aria-pressed={selected}
      onClick={() => onSelect(position.position_id)}
      className={cn(
        "flex w-full items-center gap-3 px-4 py-3 text-start transition-colors duration-100",
        selected ? "bg-primary/6 dark:bg-primary/10" : "hover:bg-foreground/3",
      )}
    >
      <RowAvatar position={position} />
      <span className="min-w-0 flex-1">
        <span className="flex items-center gap-1">
          <span dir="auto" className="truncate text-[13px] font-semibold">
            {positionTitle(position)}
          </span>
          {position.watched && (
            <span className="shrink-0 text-[#54a2ff]" data-watched="">
              <PeopleIcon size={11} />
            </span>
          )}
        </span>
        <span className="flex items-center gap-1 truncate">
          <span dir="ltr" className="truncate text-[11px] text-foreground/35">
            {positionTicker(position)}
          </span>
          {age && (
            <>
              <span className="text-[8px] text-foreground/15">·</span>
              <span dir="ltr" className="text-[11px] text-foreground/25">
                {age}
              </span>
            </>
          )}
        </span>
      </span>
      <Sparkline history={position.pnl_history} up={up} />
      <span
        dir="ltr"
        className={cn("min-w-16 shrink-0 text-end", up ? "text-positive" : "text-negative")}
        data-profit=""
      >
        <span className="block text-[13px] font-semibold tabular-nums">{profitText(position)}</span>
        <span className={cn("block text-[11px]", up ? "text-positive/50" : "text-negative/50")}>
          {pnlPercentText(position)}
        </span>
      </span>
    </button>
  );
}

function EmptyState({ isConnected }: { isConnected: boolean }) {
  const { t } = useTranslation();
  return (
    <div
      className="flex h-full flex-col items-center justify-center gap-2 text-center"
      data-empty-positions=""
    >
      {isConnected ? (
        <>
          <span className="mb-1 flex gap-1.5" aria-hidden="true">
            <span className="pulse-dot size-1.5 rounded-full bg-foreground/20" />
            <span className="pulse-dot size-1.5 rounded-full bg-foreground/20 [animation-delay:0.3s]" />
            <span className="pulse-dot size-1.5 rounded-full bg-foreground/20 [animation-delay:0.6s]" />
          </span>
          <p dir="auto" className="text-[13px] text-muted-foreground">
            {t("positions.waitingForPositions")}
          </p>
          <p dir="auto" className="text-[11px] opacity-25">
            {t("positions.positionsAppearHere")}
          </p>
        </>
      ) : (
        <p dir="auto" className="text-[13px] text-muted-foreground">
          {t("positions.noPositions")}
        </p>
      )}
    </div>
  );
}

// One row of the list, drawn again only when its own record, selection or age text changes.
const ListRow = memo(function ListRow({
  position,
  selected,
  onSelect,
  age,
  place,
  total,
}: {
  position: PositionRecord;
  selected: boolean;
  onSelect: (id: PositionRecord["position_id"]) => void;
  age: string;
  place?: number;
  total?: number;
}) {
  // A row's figures change many times a second: contained, their new widths are laid out within the row alone.
  return (
    <div role="listitem" aria-posinset={place} aria-setsize={total} className="[contain:layout_style]">
      <PositionListItem position={position} selected={selected} onSelect={onSelect} age={age} />
    </div>
  );
});

export function PositionList({
  positions,
  selectedId,
  onSelect,
  isConnected = true,
}: {
  positions: readonly PositionRecord[];
  selectedId?: string | null;
  onSelect: (id: PositionRecord["position_id"]) => void;
  isConnected?: boolean;
}) {
  const { t } = useTranslation();
  const [sortKey, setSortKey] = useState<PositionSortKey>("time");
  const sorted = useMemo(() => sortPositions(positions, sortKey), [positions, sortKey]);
  const [attachList, shown] = useRowWindow(sorted.length);
  if (positions.length === 0) return <EmptyState isConnected={isConnected} />;
  const windowed = shown.end - shown.start < sorted.length;
  return (
    <div className="flex h-full min-h-0 flex-col">
      <div className="shrink-0 px-4 pt-2 pb-1" data-drag-region="">
        <div className="flex gap-1" data-no-drag="" role="group">
          {positionSortKeys.map(({ key, labelKey }) => (
            <button
              key={key}
              type="button"
              data-sort-key={key}
              aria-pressed={key === sortKey}
              onClick={() => setSortKey(key)}
              className={cn(
                "rounded-[6px] px-2 py-0.5 text-[11px]",
                key === sortKey
                  ? "bg-foreground/6 font-semibold text-foreground"
                  : "text-foreground/30 hover:text-foreground/50",
              )}
            >
              {t(labelKey)}
            </button>
          ))}
        </div>
      </div>
      <div
        ref={attachList}
        className="min-h-0 flex-1 overflow-y-auto"
        role="list"
        style={windowed ? { paddingTop: shown.before, paddingBottom: shown.after } : undefined}
      >
        {sorted.slice(shown.start, shown.end).map((position, i) => {
          const key = positionKey(position.position_id);
          return (
            <ListRow
              key={key}
              position={position}
              selected={selectedId === key}
              onSelect={onSelect}
              age={formatAge(position.opened_at_ms, "compact")}
              place={windowed ? shown.start + i + 1 : undefined}
              total={windowed ? sorted.length : undefined}
            />
          );
        })}
      </div>
    </div>
  );
}
