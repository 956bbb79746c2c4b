import { useState, type InputHTMLAttributes } from "react";

type FieldProps = Omit<InputHTMLAttributes<HTMLInputElement>, "value" | "onChange" | "type"> & {
  value: number;
  onCommit: (value: number) => void;
};

function parseDecimal(text: string): number {
  const number = text.trim() === "" ? NaN : Number(text);
  return Number.isFinite(number) ? number : 0;
}

// Shows the committed value until it has the focus, keeps the typed text apart while it has, and commits the
// parsed text when it loses it.
function BlurCommitField({
  value,
  onCommit,
  clampNegative,
  ...rest
}: FieldProps & { clampNegative: boolean }) {
  const [typed, setTyped] = useState<string | null>(null);
  return (
    <input
      {...rest}
      type="number"
      value={typed ?? String(value)}
      onFocus={(e) => {
        setTyped(String(value));
        rest.onFocus?.(e);
      }}
      onChange={(e) => setTyped(e.target.value)}
      onBlur={(e) => {
        const parsed = parseDecimal(typed ?? String(value));
        setTyped(null);
        onCommit(clampNegative && parsed < 0 ? 0 : parsed);
        rest.onBlur?.(e);
      }}
    />
  );
}

// Text that is not a number commits 0; a negative number commits as typed.
export function CommitNumberField(props: FieldProps) {
  return <BlurCommitField {...props} clampNegative={false} />;
}

// Text that is not a number, and a negative number, commit 0.
export function NonNegativeNumberField(props: FieldProps) {
  return <BlurCommitField {...props} clampNegative={true} />;
}
