import { useState, type ReactNode } from "react";
import { SOL_MINT } from "../bridge/constants";
import { cn } from "../lib/cn";
import { tokenImageUrl } from "../lib/display/format";

// A token's picture, the maker's image of its mint unless another address is given; without a picture, or
// once it fails to load, the symbol's first two letters stand in its place, never the web view's broken image.
export function TokenAvatar({
  mint,
  symbol,
  size = 56,
  src,
  className = "rounded-xl",
  placeholder,
}: {
  mint: string;
  symbol: string;
  size?: number;
  // The picture's address; null for a token known to have none.
  src?: string | null;
  // The shape: the corners of the square, or a circle.
  className?: string;
  // What stands in for a missing picture where a list draws its own mark; the letters otherwise.
  placeholder?: ReactNode;
}) {
  const picture = src === undefined ? tokenImageUrl(mint) : src;
  const [failed, setFailed] = useState<string | null>(null);
  const box = { width: size, height: size };
  if (mint === SOL_MINT) {
    return (
      <img src="/solana.svg" alt="SOL" draggable={false} className={cn("shrink-0", className)} style={box} />
    );
  }
  if (!picture || failed === picture) {
    if (placeholder) return placeholder;
    return (
      <span
        dir="ltr"
        data-avatar-letters=""
        style={{ ...box, fontSize: Math.max(8, Math.round(size * 0.29)) }}
        className={cn(
          "inline-flex shrink-0 items-center justify-center bg-foreground/5 font-semibold",
          className,
        )}
      >
        {symbol.slice(0, 2).toUpperCase()}
      </span>
    );
  }
  return (
    <img
      src={picture}
      alt={symbol}
      draggable={false}
      style={box}
      className={cn("shrink-0 bg-foreground/5 object-cover", className)}
      onError={() => setFailed(picture)}
    />
  );
}
