import type { CommandArgs, CommandName, CommandResult } from "./contract";
import { callNative } from "./native";

type Call<C extends CommandName> = CommandArgs<C> extends undefined ? [] : [args: CommandArgs<C>];

// Calls one backend command; a refusal rejects with the backend's error text unchanged.
export function invoke<C extends CommandName>(name: C, ...args: Call<C>): Promise<CommandResult<C>> {
  return callNative(name, args[0] as Record<string, unknown> | undefined) as Promise<CommandResult<C>>;
}

// Operations of the desktop shell itself, keyed "plugin:<plugin>|<operation>".
export interface PluginCalls {
  "plugin:event|listen": [{ event: string; target: ListenTarget; handler: number }, number];
  "plugin:event|unlisten": [{ event: string; eventId: number }, null];
  "plugin:deep-link|get_current": [undefined, string[] | null];
  "plugin:opener|open_url": [{ url: string }, null];
  "plugin:app|version": [undefined, string];
  "plugin:window|start_dragging": [undefined, null];
  // The update feed's offer when it names a newer version, else null; the install names the offer by its id.
  "plugin:updater|check": [undefined, UpdateOffer | null];
  "plugin:updater|download_and_install": [{ rid: number }, null];
  "plugin:process|restart": [undefined, null];
}

export interface UpdateOffer {
  rid: number;
  currentVersion: string;
  version: string;
  date?: string;
  body?: string;
}

export type ListenTarget = { kind: "Any" } | { kind: "AnyLabel"; label: string };

type PluginName = keyof PluginCalls;
type PluginCall<P extends PluginName> = PluginCalls[P][0] extends undefined ? [] : [args: PluginCalls[P][0]];

export function invokePlugin<P extends PluginName>(
  name: P,
  ...args: PluginCall<P>
): Promise<PluginCalls[P][1]> {
  return callNative(name, args[0] as Record<string, unknown> | undefined) as Promise<PluginCalls[P][1]>;
}
