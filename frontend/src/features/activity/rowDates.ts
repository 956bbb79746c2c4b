import { displayLocale } from "../../lib/locale";

interface RowDateFormats {
  date: Intl.DateTimeFormat;
  time: Intl.DateTimeFormat;
}

// Making a formatter costs far more than using one: one pair per language serves every row.
const formats = new Map<string, RowDateFormats>();

function formatsOf(language: string): RowDateFormats {
  let found = formats.get(language);
  if (!found) {
    const locale = displayLocale(language);
    found = {
      date: new Intl.DateTimeFormat(locale, { month: "short", day: "numeric" }),
      time: new Intl.DateTimeFormat(locale, {
        hour: "2-digit",
        minute: "2-digit",
        second: "2-digit",
        hour12: false,
      }),
    };
    formats.set(language, found);
  }
  return found;
}

// A row's local date (short month and day) and its local time of day on the 24-hour clock.
export function rowDate(timestamp: number, language: string): { date: string; time: string } {
  const when = new Date(timestamp);
  if (Number.isNaN(when.getTime())) return { date: "Invalid Date", time: "Invalid Date" };
  const { date, time } = formatsOf(language);
  return { date: date.format(when), time: time.format(when) };
}
