import { Button } from "../../../components/ui/Button";
import { Input } from "../../../components/ui/Input";
import { Label } from "../../../components/ui/Label";
import { cleanAmountInput } from "../../../lib/amounts";
import { cn } from "../../../lib/cn";

// The amount of a transfer: typed as a decimal (anything else is not taken), or the whole balance at a press of
// Max; marked when it is no amount the wallet can send, and said when it is more than the balance.
export function AmountField({
  id,
  label,
  maxLabel,
  onMax,
  amount,
  onAmount,
  invalid,
  overBalanceText,
}: {
  id: string;
  label: string;
  maxLabel: string;
  onMax: () => void;
  amount: string;
  onAmount: (amount: string) => void;
  invalid: boolean;
  // The text under the field while the amount is more than the balance, else null.
  overBalanceText: string | null;
}) {
  return (
    <div className="flex flex-col gap-1.5">
      <div className="flex items-center justify-between">
        <Label htmlFor={id}>{label}</Label>
        <Button variant="link" size="sm" className="h-auto px-0" data-max="" onClick={onMax}>
          {maxLabel}
        </Button>
      </div>
      <Input
        id={id}
        dir="ltr"
        inputMode="decimal"
        placeholder="0.00"
        value={amount}
        autoComplete="off"
        onChange={(event) => {
          const kept = cleanAmountInput(event.target.value);
          if (kept !== null) onAmount(kept);
        }}
        className={cn(invalid && "border-[#FF453A]")}
        aria-invalid={invalid}
      />
      {overBalanceText !== null && <p className="text-xs text-[#FF453A]">{overBalanceText}</p>}
    </div>
  );
}
