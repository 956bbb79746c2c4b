export interface WhatsNewSlide {
  title: string;
  notes: string[];
  media?: string;
  mediaType?: string;
}

export interface WhatsNewRelease {
  version: string;
  slides: WhatsNewSlide[];
}

export const WHATS_NEW_SEEN_KEY = "quindarex_whats_new_seen";

export const WHATS_NEW_RELEASES: WhatsNewRelease[] = [
  {
    version: "1.0.0",
    slides: [
      {
        title: "Welcome to Quindarex",
        notes: [
          "Automated Solana exit strategies that protect your profits.",
          "Supports pump.fun, pumpswap, Raydium, and Meteora markets.",
          "Real-time position monitoring with instant notifications.",
        ],
      },
      {
        title: "Your Wallet, Your Keys",
        notes: [
          "Built-in encrypted wallet with biometric unlock.",
          "Send, receive, and swap tokens without leaving the app.",
          "Portfolio tracking with live price data.",
        ],
      },
      {
        title: "Stay in Control",
        notes: [
          "Customize your exit strategy with trailing stops and take-profit levels.",
          "Activity log tracks every action in real time.",
          "Auto-updates keep you on the latest version.",
        ],
      },
    ],
  },
];
