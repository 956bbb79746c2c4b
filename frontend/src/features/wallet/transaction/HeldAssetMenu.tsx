import type { ReactNode } from "react";
import type { TokenAccountInfo } from "../../../bridge/contract";
import { solBalanceText } from "../../../lib/amounts";
import { HeldTokenLine, MenuButton, MenuItem, TokenGlyph } from "../parts";

// A menu of what the wallet holds: SOL first, then each token with its balance. `null` stands for SOL.
export function HeldAssetMenu({
  name,
  open,
  onOpenChange,
  button,
  lamports,
  tokens,
  selected,
  onPick,
}: {
  name: string;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  button: ReactNode;
  lamports: bigint;
  tokens: readonly TokenAccountInfo[];
  selected: string | null;
  onPick: (token: TokenAccountInfo | null) => void;
}) {
  const pick = (token: TokenAccountInfo | null) => {
    onPick(token);
    onOpenChange(false);
  };
  return (
    <MenuButton name={name} open={open} onOpenChange={onOpenChange} button={button}>
      <MenuItem selected={selected === null} onSelect={() => pick(null)}>
        <TokenGlyph sol />
        <span dir="auto" className="font-semibold">
          SOL
        </span>
        <span dir="ltr" className="ms-auto font-mono text-xs text-muted-foreground">
          {solBalanceText(lamports)}
        </span>
      </MenuItem>
      {tokens.map((token) => (
        <MenuItem key={token.mint} selected={selected === token.mint} onSelect={() => pick(token)}>
          <HeldTokenLine token={token} />
        </MenuItem>
      ))}
    </MenuButton>
  );
}
