import type { ReactNode } from "react";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "../../components/ui/Card";
import { cn } from "../../lib/cn";

export function SettingsCard({
  title,
  description,
  icon,
  children,
  name,
}: {
  title: string;
  description?: string;
  icon?: ReactNode;
  children: ReactNode;
  name: string;
}) {
  return (
    <Card data-settings-card={name}>
      <CardHeader>
        <CardTitle className="flex items-center gap-2">
          {icon}
          {title}
        </CardTitle>
        {description && <CardDescription>{description}</CardDescription>}
      </CardHeader>
      <CardContent className="flex flex-col divide-y divide-border">{children}</CardContent>
    </Card>
  );
}

// A setting: the label with its small description at the start side, the control at the end side.
export function SettingRow({
  label,
  description,
  children,
  className,
  name,
}: {
  label: ReactNode;
  description?: ReactNode;
  children?: ReactNode;
  className?: string;
  name?: string;
}) {
  return (
    <div data-setting={name} className={cn("flex items-center justify-between gap-4 py-3", className)}>
      <div className="flex min-w-0 flex-col gap-0.5">
        <span className="text-sm font-medium">{label}</span>
        {description && <span className="text-xs text-muted-foreground">{description}</span>}
      </div>
      {children}
    </div>
  );
}

export const SELECT_CLASS =
  "h-9 rounded-md border border-border bg-background px-2 text-sm outline-none focus-visible:ring-2 focus-visible:ring-ring/60";
