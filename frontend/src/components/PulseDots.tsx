// The three waiting dots of the sign-in and unlock screens, white at 80 % over the dark glass.
export function PulseDots() {
  return (
    <span className="inline-flex gap-1" aria-hidden="true">
      <span className="pulse-dot size-1.5 rounded-full bg-white/80" />
      <span className="pulse-dot size-1.5 rounded-full bg-white/80 [animation-delay:0.2s]" />
      <span className="pulse-dot size-1.5 rounded-full bg-white/80 [animation-delay:0.4s]" />
    </span>
  );
}
