import { Skeleton } from "../../components/ui/Skeleton";

// The page's shape while the settings are read: two cards of rows.
export function SettingsSkeleton() {
  const card = (rows: number, button: boolean) => (
    <div className="flex flex-col gap-4 rounded-xl border border-border p-5">
      <Skeleton className="h-4 w-40" />
      <Skeleton className="h-3 w-64" />
      {Array.from({ length: rows }, (_, i) => (
        <div key={i} className="flex items-center justify-between gap-4 border-t border-border pt-4">
          <div className="flex flex-col gap-2">
            <Skeleton className="h-3 w-32" />
            <Skeleton className="h-3 w-52" />
          </div>
          <Skeleton className={button && i === rows - 1 ? "h-8 w-20" : "h-5 w-9 rounded-full"} />
        </div>
      ))}
    </div>
  );
  return (
    <div data-settings-skeleton="" className="flex flex-col gap-6">
      {card(4, false)}
      {card(2, true)}
    </div>
  );
}
