import { createContext, useContext, useEffect, useRef, useState, type ReactNode } from "react";
import { cn } from "../lib/cn";

const TooltipDelay = createContext(400);
const TooltipVisible = createContext(false);

export type TooltipSide = "top" | "bottom" | "left" | "right";

// Shows its content after the pointer has rested on it for the delay; leaving hides it at once. Tooltips
// inside take the same delay.
export function Tooltip({ delay, children }: { delay?: number; children: ReactNode }) {
  const inherited = useContext(TooltipDelay);
  const wait = delay ?? inherited;
  const [visible, setVisible] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  return (
    <TooltipDelay.Provider value={wait}>
      <TooltipVisible.Provider value={visible}>
        <span
          className="relative inline-flex"
          data-tooltip-visible={visible ? "true" : undefined}
          onPointerEnter={() => {
            clearTimeout(timer.current);
            timer.current = setTimeout(() => setVisible(true), wait);
          }}
          onPointerLeave={() => {
            clearTimeout(timer.current);
            setVisible(false);
          }}
        >
          {children}
        </span>
      </TooltipVisible.Provider>
    </TooltipDelay.Provider>
  );
}

export function TooltipTrigger({ children }: { children: ReactNode }) {
  return <span className="inline-flex">{children}</span>;
}

const PLACE: Record<TooltipSide, string> = {
  top: "bottom-full left-1/2 mb-1.5 -translate-x-1/2",
  bottom: "top-full left-1/2 mt-1.5 -translate-x-1/2",
  left: "right-full top-1/2 mr-1.5 -translate-y-1/2",
  right: "left-full top-1/2 ml-1.5 -translate-y-1/2",
};

export function TooltipContent({ side = "top", children }: { side?: TooltipSide; children: ReactNode }) {
  const visible = useContext(TooltipVisible);
  return (
    <span
      role="tooltip"
      aria-hidden={!visible}
      className={cn(
        "pointer-events-none absolute z-50 rounded-[6px] px-2 py-1 text-[11px] leading-none font-normal whitespace-nowrap shadow-md backdrop-blur-md",
        "bg-black/80 text-white/90 dark:bg-white/90 dark:text-black/80",
        "transition-[opacity,scale] duration-100 ease-out",
        visible ? "scale-100 opacity-100" : "scale-95 opacity-0",
        PLACE[side],
      )}
    >
      {children}
    </span>
  );
}
