import { fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it } from "vitest";
import { NumberField } from "../../../src/components/NumberField";

function Percent({ taken }: { taken: number[] }) {
  const [value, setValue] = useState(25);
  return (
    <NumberField
      label="Take Profit"
      min={5}
      max={200}
      value={value}
      onValueChange={(v) => {
        taken.push(v);
        setValue(v);
      }}
    />
  );
}

describe("NumberField", () => {
  // The texts typed in turn, what the field shows meanwhile, the values taken, and what it shows on leaving.
  it.each([
    ["cleared, then 30", ["", "3", "30"], ["", "3", "30"], [5, 30], "30"],
    ["cleared and left", [""], [""], [], "25"],
    ["beyond the range", ["99999"], ["99999"], [200], "200"],
    ["below the range", ["2"], ["2"], [5], "5"],
    ["unreadable", ["-"], [""], [], "25"],
  ])("%s", (_name, typed, shown, taken, left) => {
    const values: number[] = [];
    render(<Percent taken={values} />);
    const field = screen.getByRole<HTMLInputElement>("spinbutton", { name: "Take Profit" });
    fireEvent.focus(field);
    const seen = typed.map((text) => {
      fireEvent.change(field, { target: { value: text } });
      return field.value;
    });
    expect(seen).toEqual(shown);
    expect(values).toEqual(taken);
    fireEvent.blur(field);
    expect(field.value).toBe(left);
  });
});
