import type { ReactNode } from "react";
import { SpinnerIcon } from "../../../components/icons";
import { Button } from "../../../components/ui/Button";
import { Card, CardContent, CardHeader, CardTitle } from "../../../components/ui/Card";
import { ErrorBox } from "../parts";

// The last look before a transfer: its details, the backend's refusal if the last try failed, and the two
// buttons, both held while the transfer is under way.
export function ConfirmCard({
  name,
  title,
  children,
  error,
  sending,
  cancelLabel,
  confirmLabel,
  busyLabel,
  onCancel,
  onConfirm,
}: {
  name: string;
  title: string;
  children: ReactNode;
  error: string | null;
  sending: boolean;
  cancelLabel: string;
  confirmLabel: string;
  busyLabel: string;
  onCancel: () => void;
  onConfirm: () => void;
}) {
  return (
    <Card {...{ [`data-${name}-step`]: "confirm" }}>
      <CardHeader>
        <CardTitle>{title}</CardTitle>
      </CardHeader>
      <CardContent className="flex flex-col gap-3">
        {children}
        <ErrorBox text={error} />
        <div className="flex gap-2">
          <Button variant="outline" className="flex-1" disabled={sending} onClick={onCancel}>
            {cancelLabel}
          </Button>
          <Button
            className="flex-1"
            disabled={sending}
            onClick={onConfirm}
            {...{ [`data-${name}-button`]: "" }}
          >
            {sending && <SpinnerIcon />}
            {sending ? busyLabel : confirmLabel}
          </Button>
        </div>
      </CardContent>
    </Card>
  );
}
