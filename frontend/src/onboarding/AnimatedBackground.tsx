// The backdrop of the sign-in steps and the unlock screen. This is its plain form, a slow gradient in the
// shader's colours, which is also what shows where WebGL is missing.
export function AnimatedBackground() {
  return (
    <div
      aria-hidden="true"
      className="pointer-events-none fixed inset-0 -z-10 bg-[#0f0f14] bg-[radial-gradient(ellipse_80%_60%_at_20%_30%,rgba(139,92,246,0.55),transparent),radial-gradient(ellipse_70%_60%_at_80%_70%,rgba(34,211,238,0.45),transparent)]"
    />
  );
}
