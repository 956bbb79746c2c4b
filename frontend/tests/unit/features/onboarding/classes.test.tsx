import { act, fireEvent, render, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { twMerge } from "tailwind-merge";
import { describe, expect, it } from "vitest";
import { Slider } from "../../../../src/components/Slider";
import { Switch } from "../../../../src/components/Switch";
import { ToastArea } from "../../../../src/components/toast/ToastArea";
import { OnboardingScreen, type OnboardingStep } from "../../../../src/features/onboarding/OnboardingScreen";
import {
  field,
  mismatchedField,
  monoField,
  narrowField,
} from "../../../../src/features/onboarding/steps/parts";
import { createI18n } from "../../../../src/i18n";
import { I18nProvider } from "../../../../src/i18n/react";
import { showToast } from "../../../../src/lib/toast";
import { installFakeBridge } from "../../../support/fakeBridge";
import { configReply, ok } from "../../../support/fixtures";

// The launch screens join their class lists without merging them, which keeps the class merger out of the
// first script; so no list of theirs may hold two utilities for one property, and each must read as the
// merger made it.
function expectNoConflicts(where: string) {
  const elements = [...document.body.querySelectorAll<HTMLElement>("[class]")];
  expect(elements.length, where).toBeGreaterThan(0);
  for (const element of elements) {
    const classes = element.getAttribute("class")!;
    expect(twMerge(classes), `${where}: ${element.tagName}`).toBe(classes);
  }
}

async function withTexts(view: ReactNode) {
  Object.defineProperty(navigator, "languages", { value: ["en-US"], configurable: true });
  const i18n = await createI18n();
  render(<I18nProvider i18n={i18n}>{view}</I18nProvider>);
  await act(async () => {});
}

describe("the launch screens' class lists", () => {
  it.each([
    ["the mismatched confirmation", "border-destructive", mismatchedField],
    ["the narrow percentage field", "w-20 py-1", narrowField],
    ["the monospace field", "font-mono", monoField],
  ])("write %s as the merger wrote it", (_name, variant, written) => {
    expect(written).toBe(twMerge(field, variant));
  });

  it.each<OnboardingStep>(["api-key", "wallet", "rpc", "done"])(
    "hold no conflict on the %s step",
    async (step) => {
      installFakeBridge(window, { get_config: configReply(), save_config: ok(null) });
      await withTexts(<OnboardingScreen initialStep={step} onComplete={() => {}} />);
      expectNoConflicts(step);
    },
  );

  it("hold no conflict with a confirmation that does not match", async () => {
    installFakeBridge(window, { get_config: configReply(), save_config: ok(null) });
    await withTexts(<OnboardingScreen initialStep="wallet" onComplete={() => {}} />);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Generate New" })));
    fireEvent.change(screen.getByPlaceholderText("Mix of letters, numbers, or symbols"), {
      target: { value: "correct7horse" },
    });
    fireEvent.change(screen.getByPlaceholderText("Repeat your passphrase"), {
      target: { value: "correct7" },
    });
    expect(screen.getByPlaceholderText("Repeat your passphrase").className).toBe(mismatchedField);
    expectNoConflicts("mismatch");
  });

  it("hold no conflict in the toasts, the switch and the slider", async () => {
    await withTexts(
      <>
        <ToastArea />
        <Switch checked label="on" />
        <Switch label="off" />
        <Slider
          value={5}
          min={0}
          max={10}
          step={1}
          accent="red"
          label="s"
          onValueChange={() => {}}
          className="flex-1"
        />
      </>,
    );
    act(() => {
      showToast("info", "a");
      showToast("success", "b");
      showToast("error", "c");
    });
    expectNoConflicts("toasts");
  });
});
