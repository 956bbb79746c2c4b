import type * as SentryBrowser from "@sentry/browser";
import type { ErrorEvent, Event } from "@sentry/browser";
import type { AppConfig } from "../bridge/contract";
import { scrubMessage } from "./scrub";

// While true, nothing at all leaves the page for the crash-report service: no error reports, no session
// updates, no traces. Until the settings have been read the client holds what it would send, so a user who
// turned reports off, or has not answered yet, never sends the page-load session either.
let disabled = false;
let gate: "pending" | "open" | "closed" = "pending";
const held: Array<() => void> = [];
const HELD_LIMIT = 50;
// The client is a chunk of its own, fetched once a DSN starts it: the first screen does not wait for it. Reports
// made before it has loaded wait on this promise and go out in the order they were made.
let client: Promise<typeof SentryBrowser | null> | null = null;

export function crashReportsDisabled(): boolean {
  return disabled;
}

// The user's answer to the crash-report question is the settings' sentry_enabled, but that member is true both
// for a yes and for a question never asked (a user who quit before the onboarding's last step). That the
// question was answered is therefore noted in the page's storage; an answer of no shows in the settings alone.
export const CRASH_REPORTS_ANSWERED_KEY = "quindarex_crash_reports_answered";

export function crashReportsAnswered(config: Pick<AppConfig, "sentry_enabled">): boolean {
  if (config.sentry_enabled === false) return true;
  try {
    return localStorage.getItem(CRASH_REPORTS_ANSWERED_KEY) === "1";
  } catch {
    return false;
  }
}

export function noteCrashReportsAnswered(): void {
  try {
    localStorage.setItem(CRASH_REPORTS_ANSWERED_KEY, "1");
  } catch {
    // Without storage the question is asked again after the next unlock.
  }
}

// Reports leave the page only once the user has said yes to them.
export function crashReportsAllowed(config: Pick<AppConfig, "sentry_enabled">): boolean {
  return crashReportsAnswered(config) && config.sentry_enabled !== false;
}

function release(): void {
  const sends = held.splice(0, held.length);
  for (const send of sends) send();
}

export function setCrashReportsDisabled(value: boolean): void {
  disabled = value;
  gate = value ? "closed" : "open";
  if (value) held.length = 0;
  else release();
}

// The start sequence has ended: a decision not taken by then leaves reports on, as the settings' default.
export function settleCrashReports(): void {
  if (gate === "pending") setCrashReportsDisabled(disabled);
}

type Transport = ReturnType<typeof SentryBrowser.makeFetchTransport>;
type SendResult = Awaited<ReturnType<Transport["send"]>>;
const SENT: SendResult = {};

export function gatedTransport(inner: Transport): Transport {
  return {
    send(envelope) {
      if (gate === "closed") return Promise.resolve(SENT);
      if (gate === "pending") {
        if (held.length < HELD_LIMIT) held.push(() => void inner.send(envelope));
        return Promise.resolve(SENT);
      }
      return inner.send(envelope);
    },
    flush: (timeout) => inner.flush(timeout),
  };
}

function scrubStrings(record: Record<string, unknown> | undefined): void {
  if (!record) return;
  for (const [key, value] of Object.entries(record)) {
    if (typeof value === "string") record[key] = scrubMessage(value);
  }
}

// Reports carry message texts that embed backend errors; they are scrubbed as the error log is.
export function scrubEvent<T extends Event>(event: T): T {
  if (event.message) event.message = scrubMessage(event.message);
  for (const exception of event.exception?.values ?? []) {
    if (exception.value) exception.value = scrubMessage(exception.value);
  }
  scrubStrings(event.extra as Record<string, unknown> | undefined);
  for (const crumb of event.breadcrumbs ?? []) {
    if (crumb.message) crumb.message = scrubMessage(crumb.message);
    scrubStrings(crumb.data);
  }
  if (event.request?.url) event.request.url = scrubMessage(event.request.url);
  return event;
}

export function filterReport(event: ErrorEvent): ErrorEvent | null {
  return disabled ? null : scrubEvent(event);
}

export interface CrashReportSettings {
  dsn: string;
  appVersion: string;
}

export function crashReportRelease(appVersion: string): string {
  return appVersion ? `quindarex-app@${appVersion}` : "dev";
}

// Started once when the page loads; an empty DSN leaves the client off entirely.
export function initCrashReports({ dsn, appVersion }: CrashReportSettings): boolean {
  if (!dsn || client) return client !== null;
  client = import("@sentry/browser").then(
    (Sentry) => {
      Sentry.init({
        dsn,
        environment: "production",
        release: crashReportRelease(appVersion),
        tracesSampleRate: 0.2,
        integrations: [Sentry.browserTracingIntegration()],
        transport: (options) => gatedTransport(Sentry.makeFetchTransport(options)),
        beforeSend: filterReport,
        beforeSendTransaction: (event) => (disabled ? null : scrubEvent(event)),
        beforeBreadcrumb: (crumb) => {
          if (crumb.message) crumb.message = scrubMessage(crumb.message);
          scrubStrings(crumb.data);
          return crumb;
        },
      });
      return Sentry;
    },
    // A client that cannot load sends nothing; the page goes on without it.
    () => null,
  );
  return true;
}

function capture(send: (Sentry: typeof SentryBrowser) => void): void {
  void client?.then((Sentry) => {
    if (!Sentry) return;
    try {
      send(Sentry);
    } catch {
      // A failing report is swallowed.
    }
  });
}

export function reportError(error: Error, source: string, message: string): void {
  if (!client || disabled) return;
  capture((Sentry) => Sentry.captureException(error, { tags: { source }, extra: { message } }));
}

export function reportRenderFailure(error: unknown): void {
  if (!client) return;
  capture((Sentry) => Sentry.captureException(error));
}
