import { useTranslation } from "react-i18next";

// Stands in for a screen that a later version brings; it only says which screen it is.
export function InterimScreen({ screen }: { screen: "dashboard" }) {
  const { t } = useTranslation();
  const name = t(`interim.${screen}`);
  return (
    <div className="flex h-screen flex-col" data-screen={screen}>
      <div className="h-10 shrink-0" data-drag-region="" />
      <main className="step-enter flex flex-1 flex-col items-center justify-center gap-4 px-6 text-center">
        <h1 dir="auto" className="text-2xl font-semibold">
          {name}
        </h1>
        <p dir="auto" className="max-w-md text-sm text-muted-foreground">
          {t("interim.standIn", { screen: name })}
        </p>
      </main>
    </div>
  );
}
