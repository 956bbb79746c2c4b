import type { Int64, StrategyConfig } from "../../bridge/contract";
import { positionKey } from "../../lib/positions";

// The strategies applied to single positions during this run of the page. They live only here and at the
// service; nothing saves them and a reconnect does not send them again.
export class PositionStrategyOverrides {
  private readonly entries = new Map<string, StrategyConfig>();

  get(id: Int64): StrategyConfig | undefined {
    return this.entries.get(positionKey(id));
  }

  has(id: Int64): boolean {
    return this.entries.has(positionKey(id));
  }

  set(id: Int64, strategy: StrategyConfig): void {
    this.entries.set(positionKey(id), { ...strategy });
  }

  delete(id: Int64): void {
    this.entries.delete(positionKey(id));
  }
}
