import type { Int64 } from "../../bridge/contract";
import { fixed } from "../../lib/display/format";

// A lamport amount in SOL: one decimal from 100 SOL up, two from 10, else four; only a negative gets a sign.
export function formatSolUnits(amount: Int64): string {
  const sol = Number(amount) / 1_000_000_000;
  const size = Math.abs(sol);
  return fixed(sol, size >= 100 ? 1 : size >= 10 ? 2 : 4);
}

export function signedSol(amount: Int64): string {
  return `${Number(amount) >= 0 ? "+" : ""}${formatSolUnits(amount)}`;
}

export function formatHoldTime(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds));
  if (s < 60) return `${s}s`;
  if (s < 3600) return `${Math.floor(s / 60)}m ${s % 60}s`;
  return `${Math.floor(s / 3600)}h ${Math.floor((s % 3600) / 60)}m`;
}
