import { useTranslation } from "../../i18n/react";
import type { TokenSearchResult } from "../../bridge/contract";
import { RefreshIcon } from "../../components/icons";
import { formatResultMoney, formatResultPrice } from "./format";
import { DayChange, SearchResultAvatar, SupportedMark } from "./parts";

function Figure({ caption, value, width }: { caption: string; value: string; width: number }) {
  return (
    <span className="flex shrink-0 flex-col items-end" style={{ width }} data-figure={caption}>
      <span dir="ltr" className="text-[9px] text-muted-foreground uppercase">
        {caption}
      </span>
      <span dir="ltr" className="text-[12px] font-medium tabular-nums">
        {value}
      </span>
    </span>
  );
}

function ResultRow({ result, onSelect }: { result: TokenSearchResult; onSelect: () => void }) {
  return (
    <button
      type="button"
      data-no-drag=""
      data-result-row={result.mint}
      onClick={onSelect}
      className="flex h-14 w-full items-center gap-3 px-3 text-start hover:bg-foreground/5"
    >
      <SearchResultAvatar mint={result.mint} symbol={result.symbol} />
      <span className="flex min-w-0 flex-1 flex-col">
        <span className="flex min-w-0 items-center gap-1.5">
          <span dir="auto" data-result-symbol="" className="truncate text-[13px] font-semibold">
            {result.symbol}
          </span>
          <span dir="auto" data-result-name="" className="truncate text-[11px] text-muted-foreground">
            {result.name}
          </span>
          <SupportedMark supported={result.quindarex_supported} />
        </span>
        <span dir="ltr" className="truncate text-start font-mono text-[10px] text-muted-foreground">
          {result.mint}
        </span>
      </span>
      <Figure caption="MC" value={formatResultMoney(result.market_cap)} width={70} />
      <Figure caption="Liq" value={formatResultMoney(result.liquidity_usd)} width={60} />
      <span className="flex w-20 shrink-0 flex-col items-end">
        <span dir="ltr" data-result-price="" className="text-[12px] font-medium tabular-nums">
          {formatResultPrice(result.price_usd)}
        </span>
        <DayChange value={result.price_change_24h} className="text-[10px] tabular-nums" />
      </span>
    </button>
  );
}

// The tokens that match the title strip's query, in the order the backend answered them.
export function SearchResults({
  results,
  searching,
  query,
  onSelect,
}: {
  results: TokenSearchResult[];
  searching: boolean;
  query: string;
  onSelect: (result: TokenSearchResult) => void;
}) {
  const { t } = useTranslation();
  const header = searching
    ? t("search.searching")
    : results.length > 0
      ? `${results.length} ${t(results.length === 1 ? "search.result" : "search.results")}`
      : "";
  return (
    <div
      className="flex min-h-0 flex-1 flex-col overflow-y-auto"
      data-search-results=""
      data-searching={searching ? "true" : "false"}
    >
      <div className="mx-auto flex w-full max-w-[672px] flex-col gap-2 px-4 py-4">
        <p data-results-header="" className="h-4 text-[11px] tracking-wide text-muted-foreground uppercase">
          {header}
        </p>
        {searching && results.length === 0 && (
          <div className="flex flex-col items-center justify-center gap-2 py-24 text-sm text-muted-foreground">
            <RefreshIcon size={20} className="animate-spin" />
            {t("search.searching")}
          </div>
        )}
        {!searching && results.length === 0 && query.trim() !== "" && (
          <div data-no-results="" className="flex flex-col items-center gap-1 py-24 text-center">
            <p className="text-sm font-semibold">{t("search.noResults")}</p>
            <p className="text-xs text-muted-foreground">{t("search.tryDifferent")}</p>
          </div>
        )}
        {results.length > 0 && (
          <div className="divide-y divide-border overflow-hidden rounded-xl border border-border bg-card/60">
            {results.map((result) => (
              <ResultRow key={result.mint} result={result} onSelect={() => onSelect(result)} />
            ))}
          </div>
        )}
      </div>
    </div>
  );
}
