import { useEffect, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "../../i18n/react";
import { cn } from "../../lib/cn";
import { setDragCursor } from "./DashboardLayout";
import { readSplit, splitAt, writeSplit } from "./layoutStorage";

// The "active" view's panes: the list alone, centred, while nothing is selected; else the list, a divider the
// user drags, and the detail with at least 320 px.
export function ActiveSplit({ list, detail }: { list: ReactNode; detail: ReactNode | null }) {
  const { t } = useTranslation();
  const [split, setSplit] = useState(readSplit);
  const row = useRef<HTMLDivElement>(null);
  const dragging = useRef(false);
  const last = useRef(split);

  useEffect(() => {
    const onMove = (event: MouseEvent) => {
      if (!dragging.current || !row.current) return;
      const box = row.current.getBoundingClientRect();
      last.current = splitAt(event.clientX, box.left, box.width, document.documentElement.dir === "rtl");
      setSplit(last.current);
    };
    const onUp = () => {
      if (!dragging.current) return;
      dragging.current = false;
      setDragCursor(false);
      writeSplit(last.current);
    };
    window.addEventListener("mousemove", onMove);
    window.addEventListener("mouseup", onUp);
    return () => {
      window.removeEventListener("mousemove", onMove);
      window.removeEventListener("mouseup", onUp);
    };
  }, []);

  const open = detail !== null;
  return (
    <div ref={row} className="flex min-h-0 flex-1" data-active-split={open ? split : undefined}>
      <div
        data-list-pane=""
        className={cn(
          "min-h-0 overflow-y-auto",
          open ? "" : "mx-auto transition-[width,opacity] duration-300 ease-in-out",
        )}
        style={open ? { width: `${split}%` } : { width: "100%", maxWidth: 672 }}
      >
        {list}
      </div>
      {open && (
        <div
          role="separator"
          aria-orientation="vertical"
          aria-label={t("dashboard.resizePanes")}
          data-no-drag=""
          data-split-divider=""
          onMouseDown={(event) => {
            event.preventDefault();
            dragging.current = true;
            last.current = split;
            setDragCursor(true);
          }}
          className="group flex w-1.5 shrink-0 cursor-col-resize justify-center"
        >
          <span className="h-full w-px bg-black/6 transition-colors duration-150 group-hover:bg-black/15 dark:bg-white/8 dark:group-hover:bg-white/20" />
        </div>
      )}
      <div
        data-detail-pane=""
        className={cn(
          "min-h-0 overflow-hidden",
          !open && "transition-[width,opacity] duration-300 ease-in-out",
        )}
        style={open ? { width: `${100 - split}%`, minWidth: 320, opacity: 1 } : { width: "0%", opacity: 0 }}
      >
        {detail}
      </div>
    </div>
  );
}
