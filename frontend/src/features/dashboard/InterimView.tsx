import { useTranslation } from "../../i18n/react";
import { CrossIcon } from "../../components/icons";

// Stands in for a view that a later version brings; it only says which view it is.
export function InterimView({ name, onClose }: { name: string; onClose?: () => void }) {
  const { t } = useTranslation();
  return (
    <div
      className="relative flex h-full flex-col items-center justify-center gap-2 px-6 text-center"
      data-interim-view={name}
    >
      {onClose && (
        <button
          type="button"
          aria-label={t("interim.close")}
          onClick={onClose}
          className="absolute end-3 top-2 rounded-md p-1 opacity-50 hover:bg-foreground/5 hover:opacity-100"
        >
          <CrossIcon size={14} />
        </button>
      )}
      <h2 dir="auto" className="text-lg font-semibold">
        {name}
      </h2>
      <p dir="auto" className="max-w-sm text-[13px] text-muted-foreground">
        {t("interim.viewStandIn", { view: name })}
      </p>
    </div>
  );
}
