import { useTranslation } from "../../i18n/react";
import { SOL_MINT } from "../../bridge/constants";
import type { SwapToken as SearchResult, TokenAccountInfo } from "../../bridge/contract";
import { MagnifierIcon, SpinnerIcon } from "../../components/icons";
import { TokenAvatar } from "../../components/TokenAvatar";
import { shortAddress } from "../../lib/display/format";
import { HeldTokenLine, MenuButton, MenuItem, TokenGlyph } from "./parts";
import { SOL_TOKEN, swapTokenOf, type SwapToken } from "./swapToken";

// The token to receive: with an empty search, SOL and what the wallet holds (the token paid with left out);
// else the search's answer for the text on screen.
export function ReceiveTokenMenu({
  open,
  onOpenChange,
  receive,
  pay,
  tokens,
  search,
  onSearch,
  found,
  onChoose,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  receive: SwapToken | null;
  pay: SwapToken;
  tokens: readonly TokenAccountInfo[];
  search: string;
  onSearch: (text: string) => void;
  found: { answer: SearchResult[] | undefined; pending: boolean };
  onChoose: (token: SwapToken) => void;
}) {
  const { t } = useTranslation();
  const results = found.answer ?? [];
  return (
    <MenuButton
      name="receive"
      open={open}
      onOpenChange={onOpenChange}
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
          onChange={(event) => onSearch(event.target.value)}
          className="h-8 w-full bg-transparent text-sm outline-none"
        />
      </div>
      {search.trim() === "" ? (
        <>
          {pay.mint !== SOL_MINT && (
            <MenuItem onSelect={() => onChoose(SOL_TOKEN)}>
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
                  onChoose(swapTokenOf(token));
                }}
              >
                <HeldTokenLine token={token} />
              </MenuItem>
            ))}
          <p className="px-2 py-1.5 text-xs text-muted-foreground">{t("walletSwap.searchForMore")}</p>
        </>
      ) : found.pending ? (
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
                onChoose({
                  mint: result.address,
                  symbol: result.symbol,
                  name: result.name,
                  decimals: result.decimals,
                  logo: result.logoURI,
                });
                onSearch("");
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
  );
}
