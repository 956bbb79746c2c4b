import { useEffect, useRef, useSyncExternalStore } from "react";
import type { ShaderGradient } from "./shaderGradient";

const REDUCED_MOTION = "(prefers-reduced-motion: reduce)";
const START_DELAY_MS = 500;

// The shader is a chunk of its own, out of the first script: the screen shows the plain gradient first in any
// case, and the chunk is fetched as the backdrop mounts, well within the delay before the shader starts. One
// that cannot load leaves the plain gradient.
const loadShader = () => import("./shaderGradient").catch(() => null);

function subscribeReducedMotion(onChange: () => void) {
  if (typeof window.matchMedia !== "function") return () => {};
  const query = window.matchMedia(REDUCED_MOTION);
  query.addEventListener("change", onChange);
  return () => query.removeEventListener("change", onChange);
}

function prefersReducedMotion() {
  return typeof window.matchMedia === "function" && window.matchMedia(REDUCED_MOTION).matches;
}

// The backdrop of the sign-in steps and the unlock screen: an animated shader gradient on a 3D canvas over a
// plain gradient in the same colours. The plain one is all that shows where WebGL is missing, runs in software,
// is lost, draws too slowly or draws black specks; with reduced motion the shader draws one still frame. It lies
// below its parent's content, so the parent makes a stacking context of its own (isolate): without one the
// layer would sink below the page's painted background as well.
export function AnimatedBackground() {
  const host = useRef<HTMLDivElement>(null);
  const unavailable = useRef(false);
  const still = useSyncExternalStore(subscribeReducedMotion, prefersReducedMotion, () => false);

  useEffect(() => {
    const layer = host.current;
    if (!layer || unavailable.current) return;
    let gradient: ShaderGradient | null = null;
    let frame = 0;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let left = false;
    const shader = loadShader();
    const start = () => {
      timer = undefined;
      void shader.then((code) => {
        if (!code || left) return;
        // Each run makes its own canvas: a released context cannot be had again from the same one.
        gradient = code.startShaderGradient(layer, {
          still,
          onUnavailable: () => {
            unavailable.current = true;
            layer.dataset.backdrop = "plain";
          },
        });
        // Where it could not start, it would not on a later try either.
        if (gradient) layer.dataset.backdrop = "shader";
        else unavailable.current = true;
      });
    };
    // The screen shows with the plain gradient first and the shader fades in over it a moment later: building
    // it holds a software renderer up for a while, and the card should not wait for that. Frames do not run
    // in a hidden page, so one that is never shown builds nothing.
    frame = requestAnimationFrame(() => {
      frame = 0;
      timer = setTimeout(start, START_DELAY_MS);
    });
    return () => {
      left = true;
      if (frame) cancelAnimationFrame(frame);
      clearTimeout(timer);
      gradient?.stop();
      layer.dataset.backdrop = "plain";
    };
  }, [still]);

  return (
    <div
      ref={host}
      aria-hidden="true"
      data-backdrop="plain"
      className="pointer-events-none absolute inset-0 -z-10 overflow-hidden bg-[#0f0f14] bg-[radial-gradient(ellipse_80%_60%_at_20%_30%,rgba(139,92,246,0.55),transparent),radial-gradient(ellipse_70%_60%_at_80%_70%,rgba(34,211,238,0.45),transparent)]"
    />
  );
}
