import { useState } from "react";
import { recordError } from "../../../lib/errorLog";
import { failureText } from "../api";

// A transfer's steps: the form, its confirmation, the wait for the backend, and the sent transaction.
export type Step =
  { step: "form" } | { step: "confirm" } | { step: "sending" } | { step: "success"; signature: string };

export interface TransactionSteps {
  step: Step;
  error: string | null;
  review: () => void;
  back: () => void;
  // Back to an empty form after a sent transaction.
  restart: () => void;
  // Sends once: the answer's signature leads to the sent card, a failure back to the confirmation with its text.
  submit: (send: () => Promise<{ signature: string }>, sent: (signature: string) => void) => Promise<void>;
}

export function useTransactionSteps(source: string, failurePrefix: string): TransactionSteps {
  const [step, setStep] = useState<Step>({ step: "form" });
  const [error, setError] = useState<string | null>(null);
  return {
    step,
    error,
    review: () => setStep({ step: "confirm" }),
    back: () => setStep({ step: "form" }),
    restart: () => {
      setError(null);
      setStep({ step: "form" });
    },
    submit: async (send, sent) => {
      setStep({ step: "sending" });
      setError(null);
      try {
        const answer = await send();
        sent(answer.signature);
        setStep({ step: "success", signature: answer.signature });
      } catch (failure) {
        const text = failureText(failure);
        recordError(source, `${failurePrefix}: ${text}`, failure);
        setError(text);
        setStep({ step: "confirm" });
      }
    },
  };
}
