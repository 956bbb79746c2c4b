import { useEffect, useState } from "react";
import { cn } from "../lib/cn";
import { getAppVersion } from "./appVersion";
import { WHATS_NEW_RELEASES, WHATS_NEW_SEEN_KEY, type WhatsNewRelease } from "./whatsNewReleases";

const FADE_MS = 200;

async function dueRelease(): Promise<WhatsNewRelease | null> {
  const version = await getAppVersion();
  if (localStorage.getItem(WHATS_NEW_SEEN_KEY) === version) return null;
  return WHATS_NEW_RELEASES.find((r) => r.version === version) ?? null;
}

// The release notes of this version, once; "Get Started" on the last slide is the only way out.
export function WhatsNewDialog() {
  const [release, setRelease] = useState<WhatsNewRelease | null>(null);
  const [visible, setVisible] = useState(false);
  const [closing, setClosing] = useState(false);
  const [slide, setSlide] = useState(0);

  useEffect(() => {
    let cancelled = false;
    dueRelease().then(
      (due) => {
        if (cancelled || !due) return;
        setRelease(due);
        requestAnimationFrame(() => {
          if (!cancelled) setVisible(true);
        });
      },
      () => {},
    );
    return () => {
      cancelled = true;
    };
  }, []);

  useEffect(() => {
    if (!closing || !release) return;
    const timer = setTimeout(() => {
      try {
        localStorage.setItem(WHATS_NEW_SEEN_KEY, release.version);
      } catch {
        // The notes may show again next time; nothing else depends on the marker.
      }
      setRelease(null);
    }, FADE_MS);
    return () => clearTimeout(timer);
  }, [closing, release]);

  if (!release) return null;
  const current = release.slides[slide]!;
  const last = slide === release.slides.length - 1;
  const shown = visible && !closing;

  return (
    <div
      role="dialog"
      aria-modal="true"
      aria-label="What's New"
      className={cn(
        "fixed inset-0 z-[200] flex items-center justify-center bg-black/50 backdrop-blur-[8px] transition-opacity duration-200",
        shown ? "opacity-100" : "opacity-0",
      )}
    >
      <div
        className={cn(
          "flex max-h-[85vh] w-[480px] flex-col overflow-hidden rounded-2xl bg-card text-card-foreground shadow-[0_32px_64px_-16px_rgba(0,0,0,0.4),0_0_0_1px_rgba(255,255,255,0.06)] transition-[opacity,transform] duration-200",
          visible && "whats-new-enter",
          closing && "scale-95 opacity-0",
        )}
      >
        {current.media ? (
          <div className="relative aspect-video w-full">
            {current.mediaType === "video" ? (
              <video className="size-full object-cover" src={current.media} autoPlay loop muted playsInline />
            ) : (
              <img className="size-full object-cover" src={current.media} alt="" />
            )}
            <div className="absolute inset-x-0 bottom-0 h-16 bg-gradient-to-b from-transparent to-card" />
          </div>
        ) : (
          <div className="relative flex h-[140px] flex-col items-center justify-center bg-[radial-gradient(ellipse_80%_60%_at_30%_40%,rgba(0,122,255,0.15),transparent),radial-gradient(ellipse_60%_50%_at_70%_60%,rgba(88,86,214,0.12),transparent)]">
            <span dir="auto" className="text-[11px] font-semibold tracking-widest text-primary uppercase">
              What&apos;s New
            </span>
            <span className="text-[28px] font-bold">v{release.version}</span>
            <div className="absolute inset-x-0 bottom-0 h-12 bg-gradient-to-b from-transparent to-card" />
          </div>
        )}
        <div key={slide} className="whats-new-slide-enter px-8 pt-4">
          <h3 dir="auto" className="mb-4 text-[20px] font-semibold">
            {current.title}
          </h3>
          <ul className="flex flex-col gap-3">
            {current.notes.map((note, i) => (
              <li
                key={note}
                className="whats-new-note-enter flex items-start gap-3"
                style={{ animationDelay: `${i * 60}ms` }}
              >
                <span className="mt-1.5 size-1.5 shrink-0 rounded-full bg-primary" />
                <span dir="auto" className="text-[13px] text-muted-foreground">
                  {note}
                </span>
              </li>
            ))}
          </ul>
        </div>
        <div className="flex items-center justify-between px-8 py-6">
          <div className="flex items-center gap-1.5">
            {release.slides.length > 1 &&
              release.slides.map((s, i) => (
                <button
                  key={s.title}
                  type="button"
                  aria-label={`Slide ${i + 1}`}
                  onClick={() => setSlide(i)}
                  className={cn(
                    "h-1.5 rounded-full transition-all",
                    i === slide ? "w-[18px] bg-primary" : "w-1.5 bg-muted-foreground/30",
                  )}
                />
              ))}
          </div>
          <div className="flex gap-2">
            {slide > 0 && (
              <button
                dir="auto"
                type="button"
                className="rounded-md border border-border px-4 py-2 text-sm"
                onClick={() => setSlide((s) => Math.max(0, s - 1))}
              >
                Back
              </button>
            )}
            <button
              dir="auto"
              type="button"
              className="rounded-md bg-primary px-4 py-2 text-sm text-white"
              onClick={() => (last ? setClosing(true) : setSlide((s) => s + 1))}
            >
              {last ? "Get Started" : "Continue"}
            </button>
          </div>
        </div>
      </div>
    </div>
  );
}
