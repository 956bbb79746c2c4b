import type { ReactNode } from "react";
import { ExternalLinkIcon } from "../../components/icons";
import { dexLabel } from "../../lib/display/format";
import { isWebAddress, openInBrowser } from "../../lib/opener";
import {
  DiscordLogo,
  GitHubLogo,
  GlobeIcon,
  InstagramLogo,
  TelegramLogo,
  TikTokLogo,
  TruthSocialLogo,
  XLogo,
  YouTubeLogo,
} from "./icons";

interface Badge {
  picture: string;
  ring: string;
}

// The market's badge, by the start of its id; other markets have none here.
export function dexBadge(dexId: string | null | undefined): Badge | null {
  if (!dexId) return null;
  if (dexId.startsWith("pump")) return { picture: "/pump.svg", ring: "#53D38E" };
  if (dexId.startsWith("meteora")) return { picture: "/meteora.svg", ring: "#FF2189" };
  if (dexId.startsWith("raydium")) return { picture: "/launchlab.svg", ring: "#4BBCCF" };
  return null;
}

export type SiteKind = "github" | "instagram" | "tiktok" | "youtube" | "truthsocial" | "website";

const SITES: [SiteKind, string, RegExp][] = [
  ["github", "GitHub", /github\.com/i],
  ["instagram", "Instagram", /instagram\.com/i],
  ["tiktok", "TikTok", /tiktok\.com/i],
  ["youtube", "YouTube", /youtube\.com|youtu\.be/i],
  ["truthsocial", "Truth Social", /truthsocial\.com/i],
];

// What a website address is, by the first site whose domain appears anywhere in it.
export function websiteKind(url: string): { kind: SiteKind; title: string } {
  const found = SITES.find(([, , domain]) => domain.test(url));
  return found ? { kind: found[0], title: found[1] } : { kind: "website", title: "Website" };
}

const SITE_ICONS: Record<SiteKind, ReactNode> = {
  github: <GitHubLogo size={13} />,
  instagram: <InstagramLogo size={13} />,
  tiktok: <TikTokLogo size={13} />,
  youtube: <YouTubeLogo size={13} />,
  truthsocial: <TruthSocialLogo size={13} />,
  website: <GlobeIcon size={13} />,
};

function socialIcon(type: string): ReactNode {
  if (type === "twitter") return <XLogo size={12} />;
  if (type === "telegram") return <TelegramLogo size={13} />;
  if (type === "discord") return <DiscordLogo size={13} />;
  return <ExternalLinkIcon size={12} />;
}

function LinkButton({ url, title, children }: { url: string; title: string; children: ReactNode }) {
  return (
    <button
      type="button"
      data-no-drag=""
      data-coin-link={title}
      title={title}
      aria-label={title}
      onClick={() => openInBrowser(url)}
      className="flex size-[26px] items-center justify-center rounded-full bg-foreground/10 text-foreground/70 hover:bg-foreground/15 hover:text-foreground"
    >
      {children}
    </button>
  );
}

// The token's market badge and the links its launcher gave. Only web addresses are offered: anything else a
// launcher wrote there is left out.
export function CoinLinks({
  website,
  socials,
  dexId,
}: {
  website: string | null;
  socials: { type: string; url: string }[];
  dexId: string | null;
}) {
  const badge = dexBadge(dexId);
  const site = website && isWebAddress(website) ? website : null;
  const links = socials.filter((social) => isWebAddress(social.url));
  if (!badge && !site && links.length === 0) return null;
  return (
    <div className="flex flex-wrap items-center gap-1.5" data-coin-links="">
      {badge && (
        <span
          title={dexLabel(dexId)}
          data-dex-badge={dexId ?? ""}
          className="flex size-[26px] items-center justify-center rounded-full"
          style={{ boxShadow: `inset 0 0 0 1.5px ${badge.ring}` }}
        >
          <img src={badge.picture} alt="" draggable={false} className="size-3.5" />
        </span>
      )}
      {site && (
        <LinkButton url={site} title={websiteKind(site).title}>
          {SITE_ICONS[websiteKind(site).kind]}
        </LinkButton>
      )}
      {links.map((social, index) => (
        <LinkButton key={`${index}-${social.url}`} url={social.url} title={social.type}>
          {socialIcon(social.type)}
        </LinkButton>
      ))}
    </div>
  );
}
