import { create } from "qrcode";

export const QR_BOX_PX = 200;
// Light modules around the code, as scanners need them to find its edge.
const QUIET_ZONE = 2;

// The address as a real QR Code a phone wallet can scan: an SVG of 200 by 200 with a white rounded
// background and one dark path of the modules.
export function renderAddressQrSvg(address: string): string {
  const { modules } = create(address, { errorCorrectionLevel: "M" });
  const count = modules.size + QUIET_ZONE * 2;
  const s = QR_BOX_PX / count;
  const squares: string[] = [];
  for (let r = 0; r < modules.size; r++) {
    for (let c = 0; c < modules.size; c++) {
      if (!modules.get(r, c)) continue;
      const x = (c + QUIET_ZONE) * s;
      const y = (r + QUIET_ZONE) * s;
      squares.push(`M${x.toFixed(3)} ${y.toFixed(3)}h${s.toFixed(3)}v${s.toFixed(3)}h-${s.toFixed(3)}z`);
    }
  }
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${QR_BOX_PX} ${QR_BOX_PX}" width="${QR_BOX_PX}" ` +
    `height="${QR_BOX_PX}" shape-rendering="crispEdges"><rect width="${QR_BOX_PX}" height="${QR_BOX_PX}" rx="8" ` +
    `fill="#ffffff"/><path fill="#000000" d="${squares.join("")}"/></svg>`
  );
}
