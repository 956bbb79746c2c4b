// The backend's error-log scrubbing, applied in the page too: interface messages embed backend error texts,
// and those can carry an RPC URL with its key or a pasted secret.
const KEYWORDS = [
  "x-api-key",
  "api_key",
  "apikey",
  "api-key",
  "secret",
  "password",
  "passphrase",
  "private_key",
  "privatekey",
  "mnemonic",
  "seed_phrase",
  "bearer",
] as const;

const REDACTED = "[REDACTED]";
const REDACTED_KEY = "[REDACTED_KEY]";
const VALUE_END = new Set(["\n", " ", '"', ",", "}"]);

function foldAscii(text: string): string {
  return text.replace(/[A-Z]/g, (c) => c.toLowerCase());
}

function separatorAt(text: string, p: number): number {
  if (text.startsWith('":"', p)) return 3;
  if (text.startsWith('": "', p)) return 4;
  if (text.startsWith(": ", p)) return 2;
  if (text[p] === ":" || text[p] === "=") return 1;
  return 0;
}

function redactKeyword(input: string, keyword: string): string {
  let text = input;
  let from = 0;
  for (;;) {
    // Only ASCII letters fold, so positions in the folded copy are positions in the text.
    const at = foldAscii(text).indexOf(keyword, from);
    if (at < 0) return text;
    const p = at + keyword.length;
    if (p === text.length) return text;
    const sep = separatorAt(text, p);
    if (sep === 0) {
      // From the next character: "seed_phrase" can begin inside an occurrence of itself
      // ("seed_phraseed_phrase=..."), and that second occurrence carries the value.
      from = at + 1;
      continue;
    }
    const start = p + sep;
    if (start === text.length) return text;
    let end = start;
    while (end < text.length && !VALUE_END.has(text[end]!)) end++;
    if (end > start) {
      text = text.slice(0, start) + REDACTED + text.slice(end);
      from = start + REDACTED.length;
    } else {
      from = start;
    }
  }
}

export function scrubMessage(message: string): string {
  let text = message;
  for (const keyword of KEYWORDS) text = redactKeyword(text, keyword);
  // Base58 secret keys and signatures run 64 to 90 characters; public keys are shorter and stay.
  return text.replace(/[1-9A-HJ-NP-Za-km-z]+/g, (run) =>
    run.length >= 64 && run.length <= 90 ? REDACTED_KEY : run,
  );
}
