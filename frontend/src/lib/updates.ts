import { invokePlugin } from "../bridge/invoke";
import { recordError } from "./errorLog";
import { failureText } from "./failure";

// What a look at the update feed found. A check that could not be made carries its reason in `failure`, so
// that a view can tell "nothing newer" from "could not tell".
export interface UpdateCheck {
  available: boolean;
  version?: string;
  date?: string;
  body?: string;
  failure?: string;
}

// Asks the desktop's updater once; never rejects.
export async function checkForUpdate(): Promise<UpdateCheck> {
  try {
    const offer = await invokePlugin("plugin:updater|check");
    if (!offer) return { available: false };
    const found: UpdateCheck = { available: true, version: offer.version };
    if (offer.date !== undefined) found.date = offer.date;
    if (offer.body !== undefined) found.body = offer.body;
    return found;
  } catch (failure) {
    return { available: false, failure: failureText(failure) };
  }
}

// Checks afresh, downloads, verifies and installs what is offered, then relaunches the app. A failure rejects
// with its text and is recorded; the installed program is then the one that was there before.
export async function installUpdate(): Promise<void> {
  try {
    const offer = await invokePlugin("plugin:updater|check");
    if (!offer) throw new Error("No update available");
    await invokePlugin("plugin:updater|download_and_install", { rid: offer.rid });
    await invokePlugin("plugin:process|restart");
  } catch (failure) {
    const text = failureText(failure);
    recordError("updater", `Update failed: ${text}`, failure);
    throw new Error(text);
  }
}

export const UP_TO_DATE_MS = 3_000;
export const FIRST_LOOK_DELAY_MS = 5_000;
