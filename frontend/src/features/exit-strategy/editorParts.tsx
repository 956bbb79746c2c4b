import { Fragment, type ReactNode } from "react";
import { CommitNumberField } from "../../components/CommitNumberField";
import { Card, CardContent, CardHeader } from "../../components/ui/Card";
import { Label } from "../../components/ui/Label";
import { Separator } from "../../components/ui/Separator";
import { Skeleton } from "../../components/ui/Skeleton";

// One rule of the editor: its label and description, its field, and the switch that turns it on.
export function Section({
  id,
  label,
  description,
  field,
  toggle,
}: {
  id?: string;
  label: string;
  description: string;
  field?: ReactNode;
  toggle: ReactNode;
}) {
  return (
    <div className="flex items-center justify-between gap-4" data-section={id}>
      <div className="flex min-w-0 flex-col gap-2">
        <Label htmlFor={id}>{label}</Label>
        {field}
        <p className="text-[11px] text-muted-foreground">{description}</p>
      </div>
      {toggle}
    </div>
  );
}

// A percentage field that commits when it is left, with a "%" after it.
export function PercentField({
  id,
  value,
  step,
  min,
  disabled,
  onCommit,
}: {
  id: string;
  value: number;
  step: number;
  min: number;
  disabled: boolean;
  onCommit: (value: number) => void;
}) {
  return (
    <div className="relative w-32">
      <CommitNumberField
        id={id}
        value={value}
        step={step}
        min={min}
        disabled={disabled}
        onCommit={onCommit}
        data-no-drag=""
        className="h-9 w-full rounded-md border border-border bg-background/40 ps-3 pe-7 font-mono text-sm outline-none focus-visible:ring-2 focus-visible:ring-ring/60 disabled:pointer-events-none disabled:opacity-50"
      />
      <span className="pointer-events-none absolute end-3 top-1/2 -translate-y-1/2 text-sm text-muted-foreground">
        %
      </span>
    </div>
  );
}

// The editor's shape while the settings are read.
export function EditorSkeleton() {
  return (
    <Card data-strategy-skeleton="">
      <CardHeader>
        <Skeleton className="h-5 w-28" />
        <Skeleton className="h-3.5 w-72" />
      </CardHeader>
      <CardContent className="flex flex-col gap-4">
        {[0, 1, 2, 3, 4].map((row) => (
          <Fragment key={row}>
            {row > 0 && <Separator />}
            <div className="flex items-center justify-between">
              <div className="flex flex-col gap-2">
                <Skeleton className="h-3.5 w-28" />
                <Skeleton className="h-9 w-32 rounded-lg" />
                <Skeleton className="h-3 w-52" />
              </div>
              <Skeleton className="h-5 w-9 rounded-full" />
            </div>
          </Fragment>
        ))}
      </CardContent>
    </Card>
  );
}
