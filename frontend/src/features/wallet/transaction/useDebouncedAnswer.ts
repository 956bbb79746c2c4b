import { useEffect, useRef, useState } from "react";

// Asks once the text has rested for the delay, and keeps an answer only for the text it was asked for, so that
// what the form shows belongs to the text on screen. Pending while an active text has no answer yet.
export function useDebouncedAnswer<T>(
  query: string,
  active: boolean,
  delayMs: number,
  ask: (query: string) => Promise<T>,
): { answer: T | undefined; pending: boolean } {
  const [answered, setAnswered] = useState<{ query: string; answer: T } | null>(null);
  const current = useRef(query);
  const asking = useRef(ask);
  useEffect(() => {
    asking.current = ask;
  });
  useEffect(() => {
    current.current = query;
    if (!active) return;
    const timer = setTimeout(() => {
      void asking.current(query).then((answer) => {
        if (current.current === query) setAnswered({ query, answer });
      });
    }, delayMs);
    return () => clearTimeout(timer);
  }, [query, active, delayMs]);
  const fits = active && answered !== null && answered.query === query;
  return { answer: fits ? answered.answer : undefined, pending: active && !fits };
}
