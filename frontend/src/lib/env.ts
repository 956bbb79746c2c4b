// Build settings, given to the build as environment variables (frontend/CMakeLists.txt passes them on).
export const WEB_APP_ORIGIN: string = import.meta.env.VITE_WEB_APP_ORIGIN || "https://app.quindarex.io";
// Empty in tests and CI: the crash-report client is then never started.
export const CRASH_REPORT_DSN: string = import.meta.env.VITE_CRASH_REPORT_DSN ?? "";
export const BUILD_APP_VERSION: string = import.meta.env.VITE_APP_VERSION ?? "";
// The page's own peers. The price service's origin is the one the content security policy admits; the
// token-image host serves "/coin-image/<mint>" and is reached as an image only, which the policy allows.
export const PRICE_API_ORIGIN: string = import.meta.env.VITE_PRICE_API_ORIGIN || "https://api.coingecko.com";
export const TOKEN_IMAGE_ORIGIN: string =
  import.meta.env.VITE_TOKEN_IMAGE_ORIGIN || "https://images.quindarex.io";
// The name service's resolver proxy, answering "/resolve/<label>"; the content security policy admits it.
export const SNS_RESOLVER_ORIGIN: string =
  import.meta.env.VITE_SNS_RESOLVER_ORIGIN || "https://sns-sdk-proxy.bonfida.workers.dev";
// The market-data site whose token pages the coin card links to, opened in the system's browser.
export const DEXSCREENER_ORIGIN: string =
  import.meta.env.VITE_DEXSCREENER_ORIGIN || "https://dexscreener.com";
