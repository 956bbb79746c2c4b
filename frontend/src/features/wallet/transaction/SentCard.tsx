import type { ReactNode } from "react";
import { CheckIcon, ExternalLinkIcon } from "../../../components/icons";
import { Button } from "../../../components/ui/Button";
import { Card, CardContent } from "../../../components/ui/Card";
import { explorerTxUrl } from "../../../lib/notifications";
import { openUrl } from "../../../lib/opener";

// The sent transaction: what was sent, its signature with a link to the explorer, and a way back to the form.
export function SentCard({
  name,
  title,
  summary,
  explorerLabel,
  signature,
  againLabel,
  onAgain,
}: {
  name: string;
  title: string;
  summary: ReactNode;
  explorerLabel: string;
  signature: string;
  againLabel: string;
  onAgain: () => void;
}) {
  return (
    <Card {...{ [`data-${name}-step`]: "success" }}>
      <CardContent className="flex flex-col items-center gap-3 pt-6 text-center">
        <span className="flex size-12 items-center justify-center rounded-full bg-[#30D158]/15 text-[#30D158]">
          <CheckIcon size={24} />
        </span>
        <p className="text-base font-semibold">{title}</p>
        <p className="text-sm text-muted-foreground">{summary}</p>
        <button
          type="button"
          data-no-drag=""
          className="flex items-center gap-1 text-sm text-primary hover:underline"
          onClick={() => void openUrl(explorerTxUrl(signature)).catch(() => {})}
        >
          {explorerLabel}
          <ExternalLinkIcon size={12} />
        </button>
        <p
          dir="ltr"
          className="font-mono text-[10px] break-all text-muted-foreground select-text"
          data-signature=""
        >
          {signature}
        </p>
        <Button variant="secondary" onClick={onAgain}>
          {againLabel}
        </Button>
      </CardContent>
    </Card>
  );
}
