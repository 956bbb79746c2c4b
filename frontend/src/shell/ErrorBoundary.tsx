import { Component, type ErrorInfo, type ReactNode } from "react";
import { reportRenderFailure } from "../lib/crashReports";

interface State {
  error: unknown;
  failed: boolean;
}

// The whole-page error view: a failure while rendering that no view caught replaces the page.
export class ErrorBoundary extends Component<{ children: ReactNode }, State> {
  state: State = { error: null, failed: false };
  private reported: unknown = null;

  static getDerivedStateFromError(error: unknown): State {
    return { error, failed: true };
  }

  componentDidCatch(error: unknown, _info: ErrorInfo): void {
    if (this.reported === error) return;
    this.reported = error;
    reportRenderFailure(error);
  }

  render(): ReactNode {
    if (!this.state.failed) return this.props.children;
    return (
      <div className="p-10 text-center font-[system-ui]" data-screen="error">
        <h2 dir="auto" className="text-2xl font-semibold">
          Something went wrong
        </h2>
        <button
          dir="auto"
          type="button"
          className="mt-4 rounded-md bg-primary px-4 py-2 font-semibold text-primary-foreground shadow-sm hover:bg-primary/90 focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-ring"
          onClick={() => this.setState({ error: null, failed: false })}
        >
          Try again
        </button>
      </div>
    );
  }
}
