import { isInteger, isSafeNumber, parse, stringify } from "lossless-json";

// Token amounts and other unsigned 64-bit values exceed 2^53, where a JavaScript number stops being exact.
// Such integers are read as bigint and written back as plain JSON digits; everything else stays a number.
function readNumber(text: string): number | bigint {
  return isInteger(text) && !isSafeNumber(text) ? BigInt(text) : Number(text);
}

export function parseExact(text: string): unknown {
  return parse(text, null, readNumber);
}

// Like JSON.stringify, with bigint written as its exact digits; undefined members are left out.
export function stringifyExact(value: unknown): string {
  const text = stringify(value);
  if (text === undefined) throw new TypeError("Value cannot be written as JSON");
  return text;
}
