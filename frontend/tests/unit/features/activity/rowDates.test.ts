import { describe, expect, it } from "vitest";
import { rowDate } from "../../../../src/features/activity/rowDates";
import { SUPPORTED_LANGUAGES } from "../../../../src/i18n/languages";

describe("the activity row's date", () => {
  it("reads as the date and time of each language, as the browser writes them", () => {
    const times = [Date.UTC(2026, 0, 2, 3, 4, 5), Date.UTC(2025, 11, 31, 23, 59, 59), 0];
    for (const language of [...SUPPORTED_LANGUAGES.map((l) => l.code), "en_US", "pt-BR"]) {
      for (const time of times) {
        const when = new Date(time);
        const locale = language === "en_US" ? "en-US" : language;
        expect(rowDate(time, language), `${language} ${time}`).toEqual({
          date: when.toLocaleDateString(locale, { month: "short", day: "numeric" }),
          time: when.toLocaleTimeString(locale, {
            hour: "2-digit",
            minute: "2-digit",
            second: "2-digit",
            hour12: false,
          }),
        });
      }
    }
    expect(rowDate(Number.NaN, "en")).toEqual({ date: "Invalid Date", time: "Invalid Date" });
  });
});
