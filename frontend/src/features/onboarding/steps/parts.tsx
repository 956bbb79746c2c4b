export const primary =
  "flex h-10 w-full items-center justify-center gap-2 rounded-lg bg-gradient-to-r from-accent-purple to-accent-cyan text-sm font-semibold text-white disabled:opacity-40";
// Fields sit in labels drawn in the muted colour; what is typed in them is drawn in the foreground colour.
export const field =
  "w-full rounded-lg border border-border bg-background/60 px-3 py-2 text-sm text-foreground outline-none placeholder:text-muted-foreground focus:border-accent-purple";
// Variants of the field, each written out whole with the utilities it replaces left out, so that no class list
// of the launch screens holds two utilities for one property (nothing there has to merge class lists).
// A confirmation that does not match: the destructive border in place of the usual one.
export const mismatchedField =
  "w-full rounded-lg border bg-background/60 px-3 py-2 text-sm text-foreground outline-none placeholder:text-muted-foreground focus:border-accent-purple border-destructive";
// The strategy step's narrow percentage field.
export const narrowField =
  "rounded-lg border border-border bg-background/60 px-3 text-sm text-foreground outline-none placeholder:text-muted-foreground focus:border-accent-purple w-20 py-1";
export const monoField = `${field} font-mono`;

export function errorText(failure: unknown): string {
  return failure instanceof Error ? `Error: ${failure.message}` : String(failure);
}

// What a step that saves gets from the card around it: one action at a time, its failure in the card's alert.
export interface StepActions {
  busy: boolean;
  run: (action: () => Promise<void>) => Promise<void>;
}

export function Check() {
  return (
    <div className="mx-auto flex size-14 items-center justify-center rounded-full bg-[rgba(48,209,88,0.2)]">
      <svg width="28" height="28" viewBox="0 0 24 24" fill="none" aria-hidden="true">
        <path
          className="check-draw"
          d="M5 12.5l4.5 4.5L19 7.5"
          stroke="#30D158"
          strokeWidth="2.5"
          strokeLinecap="round"
        />
      </svg>
    </div>
  );
}
