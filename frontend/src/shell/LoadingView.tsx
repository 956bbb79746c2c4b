// Drawn exactly as the static loading screen of index.html, so the hand-over shows no change.
export function LoadingView() {
  return (
    <div className="flex h-screen flex-col" data-screen="loading">
      <div className="h-10 shrink-0" data-drag-region="" />
      <div className="flex h-[calc(100vh-40px)] items-center justify-center">
        <div className="flex flex-col items-center gap-3">
          <picture>
            <source srcSet="/logo-dark.png" media="(prefers-color-scheme: dark)" />
            <img src="/logo-light.png" alt="Quindarex" className="h-8 w-auto" />
          </picture>
          <div className="flex gap-1">
            <span className="pulse-dot size-1.5 rounded-full bg-accent-purple" />
            <span className="pulse-dot size-1.5 rounded-full bg-accent-purple [animation-delay:0.2s]" />
            <span className="pulse-dot size-1.5 rounded-full bg-accent-cyan [animation-delay:0.4s]" />
          </div>
        </div>
      </div>
    </div>
  );
}
