// Base units per whole unit of each quote asset: lamports for SOL, micro-units for USD1.
export const QUOTE_ASSET_UNITS = { SOL: 1_000_000_000, USD1: 1_000_000 } as const;

export type QuoteAsset = keyof typeof QUOTE_ASSET_UNITS;

// The wrapped-SOL mint stands for SOL wherever an interface call needs a mint address.
export const SOL_MINT = "So11111111111111111111111111111111111111112";
