import { useState } from "react";
import { SOL_MINT } from "../bridge/constants";
import { tokenImageUrl } from "../lib/display/format";

// A token's picture; an image that fails to load gives way for good to the symbol's first two letters.
export function TokenAvatar({ mint, symbol, size = 56 }: { mint: string; symbol: string; size?: number }) {
  const [failed, setFailed] = useState(false);
  const box = { width: size, height: size };
  if (mint === SOL_MINT) {
    return <img src="/solana.svg" alt="SOL" draggable={false} className="rounded-xl" style={box} />;
  }
  if (failed) {
    return (
      <span
        dir="auto"
        style={box}
        className="inline-flex items-center justify-center rounded-xl bg-foreground/5 text-[16px] font-semibold"
      >
        {symbol.slice(0, 2).toUpperCase()}
      </span>
    );
  }
  return (
    <img
      src={tokenImageUrl(mint)}
      alt={symbol}
      draggable={false}
      style={box}
      className="rounded-xl bg-foreground/5 object-cover"
      onError={() => setFailed(true)}
    />
  );
}
