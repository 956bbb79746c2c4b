import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { LoadingView } from "../../../src/shell/LoadingView";

describe("the loading view", () => {
  it("draws exactly the static loading screen of the home page", () => {
    const html = readFileSync(resolve(process.cwd(), "index.html"), "utf8");
    const root = /<div id="root">([\s\S]*?)<\/div>\s*<\/body>/.exec(html)![1]!;
    const parse = (markup: string) => {
      const host = document.createElement("div");
      host.innerHTML = markup;
      return host.innerHTML;
    };
    expect(parse(renderToStaticMarkup(<LoadingView />))).toBe(parse(root));
  });
});
