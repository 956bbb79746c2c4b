import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useDebouncedAnswer } from "../../../../src/features/wallet/transaction/useDebouncedAnswer";

afterEach(() => {
  vi.useRealTimers();
});

describe("useDebouncedAnswer", () => {
  it("asks once the text rests, and never shows an answer that came for an earlier text", async () => {
    vi.useFakeTimers();
    const answers = new Map<string, (value: string) => void>();
    const ask = vi.fn((query: string) => new Promise<string>((resolve) => answers.set(query, resolve)));
    const { result, rerender } = renderHook(
      ({ query, active }) => useDebouncedAnswer(query, active, 300, ask),
      {
        initialProps: { query: "a.sol", active: true },
      },
    );
    expect(result.current).toEqual({ answer: undefined, pending: true });
    rerender({ query: "ab.sol", active: true });
    act(() => vi.advanceTimersByTime(299));
    expect(ask).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(ask.mock.calls).toEqual([["ab.sol"]]);

    // The user types on before the answer comes: it belongs to a text no longer on screen.
    rerender({ query: "abc.sol", active: true });
    await act(async () => answers.get("ab.sol")!("address of ab"));
    expect(result.current).toEqual({ answer: undefined, pending: true });

    act(() => vi.advanceTimersByTime(300));
    await act(async () => answers.get("abc.sol")!("address of abc"));
    expect(result.current).toEqual({ answer: "address of abc", pending: false });

    // An inactive text asks nothing and waits for nothing.
    rerender({ query: "not a domain", active: false });
    act(() => vi.advanceTimersByTime(1000));
    expect(ask).toHaveBeenCalledTimes(2);
    expect(result.current).toEqual({ answer: undefined, pending: false });
  });
});
