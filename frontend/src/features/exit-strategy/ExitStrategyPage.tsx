import { ExitStrategyEditor } from "./ExitStrategyEditor";

export function ExitStrategyPage() {
  return (
    <div className="min-h-0 flex-1 overflow-y-auto" data-view="exit-strategy">
      <div className="mx-auto max-w-[672px] p-6">
        <ExitStrategyEditor />
      </div>
    </div>
  );
}
