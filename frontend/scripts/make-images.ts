// Draws the logos, the application mark and the page icon from the SVG artwork below, with Debian's
// Chromium. Run by hand when the artwork changes (npx vite-node scripts/make-images.ts); the results are
// committed.
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { launchChromium } from "../tests/support/chromium";

const out = new URL("../public/", import.meta.url).pathname;

// The rising line: a zigzag that climbs to the right, green fading to white.
function mark(x: number, y: number, w: number, h: number, id: string): string {
  const p = (fx: number, fy: number) => `${x + fx * w},${y + fy * h}`;
  return `
    <defs><linearGradient id="${id}" x1="0" y1="1" x2="1" y2="0">
      <stop offset="0" stop-color="#16a34a"/><stop offset="0.55" stop-color="#4ade80"/>
      <stop offset="1" stop-color="#ffffff"/></linearGradient></defs>
    <polyline points="${p(0.04, 0.86)} ${p(0.3, 0.56)} ${p(0.47, 0.7)} ${p(0.72, 0.34)} ${p(0.82, 0.44)} ${p(0.96, 0.12)}"
      fill="none" stroke="url(#${id})" stroke-width="${h * 0.11}" stroke-linecap="round" stroke-linejoin="round"/>`;
}

function logo(width: number, textColour: string): string {
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="366" viewBox="0 0 ${width} 366">
    ${mark(10, 23, 330, 320, "g")}
    <text x="380" y="250" font-family="DejaVu Sans, sans-serif" font-weight="700" font-size="180"
      textLength="1190" lengthAdjust="spacingAndGlyphs"
      fill="${textColour}">QUINDAREX</text></svg>`;
}

function icon(size: number): string {
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${size}" height="${size}" viewBox="0 0 512 512">
    <rect x="16" y="16" width="480" height="480" rx="108" fill="#141419"/>
    ${mark(96, 116, 320, 280, "i")}</svg>`;
}

// An ICO file whose entries are PNG images, as every current engine reads them.
function ico(pngs: { size: number; data: Buffer }[]): Buffer {
  const header = Buffer.alloc(6 + 16 * pngs.length);
  header.writeUInt16LE(0, 0);
  header.writeUInt16LE(1, 2);
  header.writeUInt16LE(pngs.length, 4);
  let offset = header.length;
  pngs.forEach(({ size, data }, i) => {
    const at = 6 + 16 * i;
    header.writeUInt8(size >= 256 ? 0 : size, at);
    header.writeUInt8(size >= 256 ? 0 : size, at + 1);
    header.writeUInt16LE(1, at + 4);
    header.writeUInt16LE(32, at + 6);
    header.writeUInt32LE(data.length, at + 8);
    header.writeUInt32LE(offset, at + 12);
    offset += data.length;
  });
  return Buffer.concat([header, ...pngs.map((p) => p.data)]);
}

const browser = await launchChromium();
try {
  const page = await browser.newPage();
  async function render(svg: string, width: number, height: number): Promise<Buffer> {
    await page.setViewportSize({ width, height });
    await page.setContent(`<html><body style="margin:0;background:transparent">${svg}</body></html>`);
    return page.screenshot({ omitBackground: true, clip: { x: 0, y: 0, width, height } });
  }
  writeFileSync(join(out, "logo-light.png"), await render(logo(1602, "#18181b"), 1602, 366));
  writeFileSync(join(out, "logo-dark.png"), await render(logo(1603, "#ffffff"), 1603, 366));
  writeFileSync(join(out, "icon.png"), await render(icon(512), 512, 512));
  const sizes = [16, 32, 48, 256];
  const pngs: { size: number; data: Buffer }[] = [];
  for (const size of sizes) pngs.push({ size, data: await render(icon(size), size, size) });
  writeFileSync(join(out, "favicon.ico"), ico(pngs));
} finally {
  await browser.close();
}
