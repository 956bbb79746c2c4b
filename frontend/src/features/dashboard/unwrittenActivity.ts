import type { ActivityLogEntry } from "../../lib/activity";

// Activity entries the page took in that no file holds yet, carried from a closed activity store to the next one.
// A lock ends the dashboard and its store; an entry that could not be written before then (the log file was
// unreadable, or the save failed) joins the log the next store loads instead of ending with it.
export class UnwrittenActivity {
  private held: { owner: object; entries: ActivityLogEntry[] }[] = [];
  private handovers: Promise<void> = Promise.resolve();

  // The closing store names what it could not write once its last save has ended.
  handOver(owner: object, unwritten: Promise<ActivityLogEntry[]>): void {
    this.handovers = this.handovers.then(async () => {
      const entries = await unwritten.catch(() => []);
      if (entries.length > 0) this.held.push({ owner, entries });
    });
  }

  // Settles once every store closed so far has handed over what it could not write.
  whenHandedOver(): Promise<void> {
    return this.handovers;
  }

  // A store opened again keeps its own list, so what it handed over is no longer held for another.
  reclaim(owner: object): void {
    this.held = this.held.filter((held) => held.owner !== owner);
  }

  // Everything held, oldest first, for the store that loads next; nothing is held afterwards.
  take(): ActivityLogEntry[] {
    return this.held.splice(0).flatMap((held) => held.entries);
  }
}

// One per page: the dashboard's stores come and go with each lock and unlock.
export const pageUnwrittenActivity = new UnwrittenActivity();
