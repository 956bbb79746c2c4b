import type { ReactNode } from "react";
import type { IconProps } from "../../components/icons";

// The coin card's own drawings, for what the shared icon set lacks: market figures and the marks of the sites
// a token links to. Strokes on a 24-unit grid in the current text colour; the brand marks are filled.
function Drawing({
  size = 16,
  className,
  filled = false,
  children,
}: IconProps & { filled?: boolean; children: ReactNode }) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill={filled ? "currentColor" : "none"}
      stroke={filled ? "none" : "currentColor"}
      strokeWidth={2}
      strokeLinecap="round"
      strokeLinejoin="round"
      className={className}
      aria-hidden
    >
      {children}
    </svg>
  );
}

export const CartIcon = (props: IconProps) => (
  <Drawing {...props}>
    <circle cx="9" cy="20" r="1.5" />
    <circle cx="18" cy="20" r="1.5" />
    <path d="M2 3h3l2.6 11.4a2 2 0 0 0 2 1.6h7.8a2 2 0 0 0 2-1.5L21 7H6" />
  </Drawing>
);

export const DollarIcon = (props: IconProps) => (
  <Drawing {...props}>
    <path d="M12 2v20M17 5.5H9.5a3.5 3.5 0 0 0 0 7h5a3.5 3.5 0 0 1 0 7H6" />
  </Drawing>
);

export const DropletsIcon = (props: IconProps) => (
  <Drawing {...props}>
    <path d="M7 16.3c2.2 0 4-1.8 4-4 0-1.2-.6-2.3-1.8-3.3S7.2 6.6 7 5.3c-.2 1.3-1 2.6-2.2 3.7S3 11.1 3 12.3c0 2.2 1.8 4 4 4Z" />
    <path d="M12.6 6.6A11 11 0 0 0 14 3c.5 2.5 2 4.9 4 6.5s3 3.5 3 5.5a7 7 0 0 1-12.2 4.7" />
  </Drawing>
);

export const LayersIcon = (props: IconProps) => (
  <Drawing {...props}>
    <path d="m12 2 10 5-10 5L2 7Z" />
    <path d="m2 12 10 5 10-5M2 17l10 5 10-5" />
  </Drawing>
);

export const GlobeIcon = (props: IconProps) => (
  <Drawing {...props}>
    <circle cx="12" cy="12" r="10" />
    <path d="M2 12h20M12 2a15 15 0 0 1 0 20M12 2a15 15 0 0 0 0 20" />
  </Drawing>
);

export const TrendUpIcon = (props: IconProps) => (
  <Drawing {...props}>
    <path d="m22 7-8.5 8.5-5-5L2 17M16 7h6v6" />
  </Drawing>
);

export const TrendDownIcon = (props: IconProps) => (
  <Drawing {...props}>
    <path d="m22 17-8.5-8.5-5 5L2 7M16 17h6v-6" />
  </Drawing>
);

export const XLogo = (props: IconProps) => (
  <Drawing {...props} filled>
    <path d="M3 3h5.2l4.3 5.9L17.6 3h2.6l-6.5 7.6L21 21h-5.2l-4.7-6.4L5.6 21H3l7-8.1Z" />
  </Drawing>
);

export const TelegramLogo = (props: IconProps) => (
  <Drawing {...props} filled>
    <path d="M21.5 3.6 2.9 10.8c-1.2.5-1.2 1.3 0 1.6l4.7 1.5 1.8 5.6c.2.6.5.8 1 .8.4 0 .6-.2.9-.5l2.3-2.2 4.8 3.5c.9.5 1.5.2 1.7-.8l3.1-14.7c.3-1.3-.5-1.9-1.7-1.3ZM9.6 14.2l8.6-7.3c.4-.3 0-.5-.5-.2L7.3 13.2" />
  </Drawing>
);

export const DiscordLogo = (props: IconProps) => (
  <Drawing {...props} filled>
    <path d="M19.3 5.3A17 17 0 0 0 15 4l-.6 1.2a15 15 0 0 0-4.8 0L9 4a17 17 0 0 0-4.3 1.3C2 9.4 1.3 13.3 1.6 17.2A17 17 0 0 0 6.9 20l1.1-1.8c-.6-.2-1.2-.5-1.7-.9l.4-.3a12 12 0 0 0 10.6 0l.4.3c-.5.4-1.1.7-1.7.9l1.1 1.8a17 17 0 0 0 5.3-2.8c.4-4.5-.7-8.4-3.1-11.9ZM8.7 14.8c-1 0-1.9-1-1.9-2.2s.8-2.2 1.9-2.2 1.9 1 1.9 2.2-.8 2.2-1.9 2.2Zm6.6 0c-1 0-1.9-1-1.9-2.2s.8-2.2 1.9-2.2 1.9 1 1.9 2.2-.8 2.2-1.9 2.2Z" />
  </Drawing>
);

export const GitHubLogo = (props: IconProps) => (
  <Drawing {...props} filled>
    <path d="M12 1.5a10.5 10.5 0 0 0-3.3 20.5c.5.1.7-.2.7-.5v-1.8c-2.9.6-3.5-1.4-3.5-1.4-.5-1.2-1.2-1.5-1.2-1.5-1-.7 0-.7 0-.7 1 .1 1.6 1.1 1.6 1.1.9 1.6 2.5 1.1 3.1.9.1-.7.4-1.1.7-1.4-2.3-.3-4.8-1.2-4.8-5.2 0-1.1.4-2.1 1.1-2.8-.1-.3-.5-1.3.1-2.8 0 0 .9-.3 2.9 1.1a10 10 0 0 1 5.3 0c2-1.4 2.9-1.1 2.9-1.1.6 1.5.2 2.5.1 2.8.7.7 1.1 1.7 1.1 2.8 0 4-2.5 4.9-4.8 5.2.4.3.7 1 .7 1.9v2.9c0 .3.2.6.7.5A10.5 10.5 0 0 0 12 1.5Z" />
  </Drawing>
);

export const InstagramLogo = (props: IconProps) => (
  <Drawing {...props}>
    <rect x="3" y="3" width="18" height="18" rx="5" />
    <circle cx="12" cy="12" r="4" />
    <path d="M17.5 6.5h.01" />
  </Drawing>
);

export const TikTokLogo = (props: IconProps) => (
  <Drawing {...props} filled>
    <path d="M16.6 2h-3.4v13.4a2.9 2.9 0 1 1-2.9-2.9c.3 0 .6 0 .9.1V9.2a6.3 6.3 0 1 0 5.4 6.2V8.8a8 8 0 0 0 4.6 1.5V6.9a4.6 4.6 0 0 1-4.6-4.9Z" />
  </Drawing>
);

export const YouTubeLogo = (props: IconProps) => (
  <Drawing {...props} filled>
    <path d="M22.5 7.2a2.9 2.9 0 0 0-2-2C18.7 4.7 12 4.7 12 4.7s-6.7 0-8.5.5a2.9 2.9 0 0 0-2 2C1 9 1 12 1 12s0 3 .5 4.8a2.9 2.9 0 0 0 2 2c1.8.5 8.5.5 8.5.5s6.7 0 8.5-.5a2.9 2.9 0 0 0 2-2C23 15 23 12 23 12s0-3-.5-4.8ZM9.8 15.3V8.7l5.7 3.3Z" />
  </Drawing>
);

export const TruthSocialLogo = (props: IconProps) => (
  <Drawing {...props} filled>
    <path d="M3 5h12v3.6h-4V19H7V8.6H3ZM16.5 15.4h4.5V19h-4.5Z" />
  </Drawing>
);
