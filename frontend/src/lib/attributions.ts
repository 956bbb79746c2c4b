// Notices the licences of bundled libraries ask the application to show its users.
export const CHART_LIBRARY_NOTICE = {
  text: "Charts by TradingView Lightweight Charts™ — Copyright (c) TradingView, Inc.",
  url: "https://www.tradingview.com/",
} as const;
