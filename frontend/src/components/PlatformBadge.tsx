import { platformColor, platformIcon } from "../lib/display/format";

// The launch platform's or venue's mark in a black circle ringed in its colour; nothing without a known one.
export function PlatformBadge({
  marketType,
  launchPlatform,
  size = 15,
  iconSize = 9,
  ring = 1,
  className,
}: {
  marketType?: string;
  launchPlatform?: string;
  size?: number;
  iconSize?: number;
  ring?: number;
  className?: string;
}) {
  const icon = platformIcon(marketType, launchPlatform);
  if (!icon) return null;
  return (
    <span
      data-platform-icon={icon}
      className={`inline-flex items-center justify-center rounded-full bg-black ${className ?? ""}`}
      style={{
        width: size,
        height: size,
        boxShadow: `0 0 0 ${ring}px ${platformColor(marketType, launchPlatform)}`,
      }}
    >
      <img src={icon} alt="" draggable={false} style={{ width: iconSize, height: iconSize }} />
    </span>
  );
}
