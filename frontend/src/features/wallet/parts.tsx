import { useEffect, useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";
import type { TokenAccountInfo } from "../../bridge/contract";
import { useAnchoredMenu } from "../../components/anchoredMenu";
import { ChevronDownIcon, CoinsIcon } from "../../components/icons";
import { Card, CardContent } from "../../components/ui/Card";
import { useTimedMark } from "../../components/useTimedMark";
import { formatBaseUnits, toBigInt } from "../../lib/amounts";
import { copyText } from "../../lib/clipboard";
import { cn } from "../../lib/cn";
import { shortAddress } from "../../lib/display/format";

export const COPIED_MS = 2_000;
// The menus scroll beyond this height.
const MENU_MAX_HEIGHT = 192;

// A mark that shows for 2 s after a copy; a clipboard that refuses is ignored.
export function useCopied(): [string | null, (text: string, mark?: string) => void] {
  const [copied, show] = useTimedMark<string>(COPIED_MS);
  const copy = (text: string, mark = text) => {
    void copyText(text);
    show(mark);
  };
  return [copied, copy];
}

export function EmptyState({ icon, title, hint }: { icon: ReactNode; title: string; hint: string }) {
  return (
    <Card data-empty-state="">
      <CardContent className="flex flex-col items-center gap-2 pt-5 text-center">
        <span className="text-muted-foreground">{icon}</span>
        <p className="text-sm font-semibold">{title}</p>
        <p className="text-xs text-muted-foreground">{hint}</p>
      </CardContent>
    </Card>
  );
}

export function ErrorBox({ text }: { text: string | null }) {
  if (!text) return null;
  return (
    <div
      role="alert"
      data-error-box=""
      dir="auto"
      className="rounded-lg border border-[#FF453A]/30 bg-[#FF453A]/10 px-3 py-2 text-xs break-words text-[#FF453A]"
    >
      {text}
    </div>
  );
}

export function TokenGlyph({ sol, size = 20 }: { sol: boolean; size?: number }) {
  if (sol) return <img src="/solana.svg" alt="" draggable={false} style={{ width: size, height: size }} />;
  return (
    <span
      className="inline-flex items-center justify-center rounded-full bg-foreground/10 text-muted-foreground"
      style={{ width: size, height: size }}
    >
      <CoinsIcon size={Math.round(size * 0.65)} />
    </span>
  );
}

// What a menu row shows of a held token: its glyph, its symbol (or the mint's start) and the amount held.
export function HeldTokenLine({ token }: { token: TokenAccountInfo }) {
  return (
    <>
      <TokenGlyph sol={false} />
      <span dir="auto" className="font-semibold">
        {token.symbol ?? token.mint.slice(0, 6)}
      </span>
      <span dir="ltr" className="ms-auto font-mono text-xs text-muted-foreground">
        {formatBaseUnits(toBigInt(token.amount), token.decimals)}
      </span>
    </>
  );
}

// A field-like button that opens a menu beside it. The menu is drawn in the window's own layer, so that no
// scrolling column it opens from cuts it off; it closes on a choice, on Escape and on a press elsewhere.
export function MenuButton({
  open,
  onOpenChange,
  button,
  children,
  name,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  button: ReactNode;
  children: ReactNode;
  name: string;
}) {
  const anchor = useRef<HTMLButtonElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const style = useAnchoredMenu(open, anchor, list, MENU_MAX_HEIGHT);
  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      // The menu takes this Escape: the dashboard's own stepping back waits for the next one.
      event.stopImmediatePropagation();
      onOpenChange(false);
    };
    const onPress = (event: PointerEvent) => {
      const target = event.target as Node;
      if (!anchor.current?.contains(target) && !list.current?.contains(target)) onOpenChange(false);
    };
    window.addEventListener("keydown", onKey, true);
    window.addEventListener("pointerdown", onPress, true);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      window.removeEventListener("pointerdown", onPress, true);
    };
  }, [open, onOpenChange]);
  return (
    <div data-menu={name}>
      <button
        ref={anchor}
        type="button"
        data-no-drag=""
        aria-expanded={open}
        onClick={() => onOpenChange(!open)}
        className="flex h-10 w-full items-center gap-2 rounded-md border border-border bg-background/40 px-3 text-sm hover:bg-foreground/5"
      >
        {button}
        <ChevronDownIcon size={14} className="ms-auto shrink-0 text-muted-foreground" />
      </button>
      {open &&
        createPortal(
          <div
            ref={list}
            role="listbox"
            data-menu-list={name}
            data-no-drag=""
            style={style ?? { position: "fixed", top: 0, left: 0, visibility: "hidden" }}
            className="z-[70] overflow-y-auto rounded-md border border-border bg-popover p-1 text-popover-foreground shadow-lg"
          >
            <div>{children}</div>
          </div>,
          document.body,
        )}
    </div>
  );
}

export function MenuItem({
  selected,
  onSelect,
  children,
}: {
  selected?: boolean;
  onSelect: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      role="option"
      aria-selected={selected ?? false}
      data-no-drag=""
      onClick={onSelect}
      className={cn(
        "flex w-full items-center gap-2 rounded px-2 py-1.5 text-start text-sm hover:bg-foreground/5",
        selected && "bg-foreground/10",
      )}
    >
      {children}
    </button>
  );
}

export function WalletChooser({
  wallets,
  value,
  onChange,
  open,
  onOpenChange,
}: {
  wallets: readonly string[];
  value: string;
  onChange: (pubkey: string) => void;
  open: boolean;
  onOpenChange: (open: boolean) => void;
}) {
  return (
    <MenuButton
      name="wallet"
      open={open}
      onOpenChange={onOpenChange}
      button={
        <span dir="ltr" className="font-mono text-xs">
          {shortAddress(value, 8, 6)}
        </span>
      }
    >
      {wallets.map((pubkey) => (
        <MenuItem
          key={pubkey}
          selected={pubkey === value}
          onSelect={() => {
            onChange(pubkey);
            onOpenChange(false);
          }}
        >
          <span dir="ltr" className="font-mono text-xs">
            {shortAddress(pubkey, 8, 6)}
          </span>
        </MenuItem>
      ))}
    </MenuButton>
  );
}

export function DetailRow({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex items-start justify-between gap-3 text-sm">
      <span className="shrink-0 text-muted-foreground">{label}</span>
      <span className="min-w-0 text-end break-all">{children}</span>
    </div>
  );
}
