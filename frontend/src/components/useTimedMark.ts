import { useEffect, useRef, useState } from "react";

// A mark that shows for a while after something happened (a copy, say) and then clears; a new mark starts the
// time again. The timer ends with the component.
export function useTimedMark<T>(durationMs: number): [T | null, (mark: T) => void] {
  const [mark, setMark] = useState<T | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const show = (next: T) => {
    setMark(next);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setMark(null), durationMs);
  };
  return [mark, show];
}

// The same, when there is only one thing to mark.
export function useTimedFlag(durationMs: number): [boolean, () => void] {
  const [mark, show] = useTimedMark<true>(durationMs);
  return [mark !== null, () => show(true)];
}
