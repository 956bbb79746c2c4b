// The text a view shows for a failed call. A refusal of the backend arrives as its own text and reads as it
// is; an exception of the page reads as its message, and where the view must tell the two apart, as "Error: "
// and its message.
export function failureText(failure: unknown, options: { markPageErrors?: boolean } = {}): string {
  if (typeof failure === "string") return failure;
  const message = failure instanceof Error ? failure.message : String(failure);
  return options.markPageErrors ? `Error: ${message}` : message;
}
