import { describe, expect, it } from "vitest";
import { FrontendBusChannel } from "../../../src/lib/bus";

describe("FrontendBus", () => {
  it("delivers synchronously in subscription order and stops after a removal", () => {
    const bus = new FrontendBusChannel();
    const seen: string[] = [];
    bus.subscribe("currency-changed", ({ payload }) => seen.push(`a:${payload}`));
    const removeB = bus.subscribe("currency-changed", ({ payload }) => seen.push(`b:${payload}`));
    bus.subscribe("currency-changed", ({ payload }) => seen.push(`c:${payload}`));
    bus.publish("currency-changed", "eur");
    expect(seen).toEqual(["a:eur", "b:eur", "c:eur"]);
    removeB();
    removeB();
    bus.publish("currency-changed", "gbp");
    expect(seen.slice(3)).toEqual(["a:gbp", "c:gbp"]);
  });

  it("keeps one copy of a handler subscribed twice", () => {
    const bus = new FrontendBusChannel();
    let count = 0;
    const handler = () => count++;
    bus.subscribe("show-usd1-changed", handler);
    const remove = bus.subscribe("show-usd1-changed", handler);
    bus.publish("show-usd1-changed", true);
    expect(count).toBe(1);
    remove();
    bus.publish("show-usd1-changed", true);
    expect(count).toBe(1);
  });

  it("lets a handler remove itself without disturbing the others", () => {
    const bus = new FrontendBusChannel();
    const seen: string[] = [];
    const removeSelf: () => void = bus.subscribe("toast", () => {
      seen.push("self");
      removeSelf();
    });
    bus.subscribe("toast", () => seen.push("other"));
    bus.publish("toast", { type: "info", message: "x" });
    bus.publish("toast", { type: "info", message: "y" });
    expect(seen).toEqual(["self", "other", "other"]);
  });

  it("stops delivery at a throwing handler and hands the failure to the publisher", () => {
    const bus = new FrontendBusChannel();
    const seen: string[] = [];
    bus.subscribe("wallet-changed", () => seen.push("first"));
    bus.subscribe("wallet-changed", () => {
      throw new Error("boom");
    });
    bus.subscribe("wallet-changed", () => seen.push("third"));
    expect(() => bus.publish("wallet-changed", { pubkeys: [] })).toThrow("boom");
    expect(seen).toEqual(["first"]);
  });

  it("keeps nothing for a topic nobody listens to", () => {
    const bus = new FrontendBusChannel();
    bus.publish("toast", { type: "error", message: "lost" });
    const seen: unknown[] = [];
    bus.subscribe("toast", ({ payload }) => seen.push(payload));
    expect(seen).toEqual([]);
  });
});
