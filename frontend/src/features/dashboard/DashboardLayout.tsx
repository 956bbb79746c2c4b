import { memo, useEffect, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "../../i18n/react";
import { CrossIcon, MagnifierIcon, RefreshIcon } from "../../components/icons";
import { cn } from "../../lib/cn";
import { DashboardSidebar } from "./DashboardSidebar";
import {
  SIDEBAR_FULL_PX,
  SIDEBAR_ICON_PX,
  dragWidth,
  modeForWidth,
  readSidebarMode,
  writeSidebarMode,
  type SidebarMode,
} from "./layoutStorage";
import type { Balances, DashboardView } from "./session";

const isRightToLeft = () => document.documentElement.dir === "rtl";

// The page's pointer and text selection while one of the frame's edges is dragged.
export function setDragCursor(dragging: boolean): void {
  document.body.style.cursor = dragging ? "col-resize" : "";
  document.body.style.userSelect = dragging ? "none" : "";
}

// Drawn again only when its own props change: the frame redraws with every live update, and a controlled field
// drawn again has its attributes written anew, which restyles it on each of those frames.
const SearchBox = memo(function SearchBox({
  query,
  onChange,
  searching,
}: {
  query: string;
  onChange: (text: string) => void;
  searching: boolean;
}) {
  const { t } = useTranslation();
  return (
    <div className="relative w-[260px]" data-no-drag="">
      <span className="pointer-events-none absolute start-2 top-1/2 -translate-y-1/2 text-foreground/40">
        {searching ? <RefreshIcon size={12} className="animate-spin" /> : <MagnifierIcon size={12} />}
      </span>
      <input
        type="text"
        value={query}
        placeholder={t("sidebar.search")}
        aria-label={t("sidebar.search")}
        autoCorrect="off"
        autoComplete="off"
        autoCapitalize="off"
        spellCheck={false}
        onChange={(e) => onChange(e.target.value)}
        className="h-[26px] w-full rounded-[6px] bg-foreground/5 px-[26px] text-[12px] outline-none placeholder:text-foreground/35 focus:ring-2 focus:ring-[#007AFF]/25"
      />
      {query !== "" && (
        <button
          type="button"
          aria-label={t("dashboard.clearSearch")}
          onClick={() => onChange("")}
          className="absolute end-1.5 top-1/2 flex size-3.5 -translate-y-1/2 items-center justify-center rounded-full bg-foreground/25 text-background"
        >
          <CrossIcon size={9} strokeWidth={3} />
        </button>
      )}
    </div>
  );
});

export function DashboardLayout({
  activeView,
  onNavigate,
  balances,
  searchQuery,
  onSearchChange,
  searching,
  children,
}: {
  activeView: DashboardView;
  onNavigate: (view: DashboardView) => void;
  balances: Balances;
  searchQuery: string;
  onSearchChange: (text: string) => void;
  searching: boolean;
  children: ReactNode;
}) {
  const { t } = useTranslation();
  const [mode, setMode] = useState<SidebarMode>(readSidebarMode);
  const [drag, setDrag] = useState<number | null>(null);
  const [dragging, setDragging] = useState(false);
  const start = useRef<{ x: number; width: number; moved: number | null } | null>(null);

  // The window-wide listeners live as long as the frame; they act only while a drag runs.
  useEffect(() => {
    const onMove = (event: MouseEvent) => {
      const from = start.current;
      if (!from) return;
      from.moved = dragWidth(from.width, from.x, event.clientX, isRightToLeft());
      setDrag(from.moved);
    };
    const onUp = () => {
      const from = start.current;
      if (!from) return;
      start.current = null;
      setDragging(false);
      setDragCursor(false);
      if (from.moved !== null) {
        const next = modeForWidth(from.moved);
        setMode(next);
        writeSidebarMode(next);
      }
      setDrag(null);
    };
    window.addEventListener("mousemove", onMove);
    window.addEventListener("mouseup", onUp);
    return () => {
      window.removeEventListener("mousemove", onMove);
      window.removeEventListener("mouseup", onUp);
    };
  }, []);

  const width = drag ?? (mode === "icon" ? SIDEBAR_ICON_PX : SIDEBAR_FULL_PX);
  const iconOnly = drag !== null ? modeForWidth(drag) === "icon" : mode === "icon";

  return (
    <div className="relative flex h-screen gap-1.5 p-3" data-sidebar-provider="">
      <div className="absolute inset-x-0 top-0 h-3" data-drag-region="" />
      <aside
        className={cn(
          "relative hidden shrink-0 md:block",
          !dragging && "transition-[width] duration-200 ease-out",
        )}
        style={{ width }}
        data-sidebar=""
        data-sidebar-width={width}
      >
        <DashboardSidebar
          activeView={activeView}
          onNavigate={onNavigate}
          balances={balances}
          iconOnly={iconOnly}
        />
        <div
          role="separator"
          aria-orientation="vertical"
          aria-label={t("dashboard.resizeSidebar")}
          data-no-drag=""
          data-sidebar-handle=""
          onMouseDown={(event) => {
            event.preventDefault();
            start.current = {
              x: event.clientX,
              width: mode === "icon" ? SIDEBAR_ICON_PX : SIDEBAR_FULL_PX,
              moved: null,
            };
            setDragging(true);
            setDragCursor(true);
          }}
          className="group absolute inset-y-0 -end-[6px] z-10 flex w-1.5 cursor-col-resize justify-center"
        >
          <span className="h-full w-px bg-foreground/15 opacity-0 transition-opacity duration-150 group-hover:opacity-100" />
        </div>
      </aside>
      <main
        className="flex min-w-0 flex-1 flex-col overflow-hidden rounded-xl bg-panel-bg shadow-sm ring-1 ring-black/5 dark:ring-white/5"
        data-sidebar-inset=""
      >
        <div
          className="flex h-10 shrink-0 items-center justify-center"
          data-drag-region=""
          data-title-strip=""
        >
          <SearchBox query={searchQuery} onChange={onSearchChange} searching={searching} />
        </div>
        <div className="flex min-h-0 flex-1 flex-col">{children}</div>
      </main>
    </div>
  );
}
