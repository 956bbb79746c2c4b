import { shellApi } from "./api";

export const DRAG_ATTRIBUTE = "data-drag-region";

// The window has no title bar: a left press on an element that itself carries the drag attribute moves the
// window. An ancestor's attribute does not count, so buttons inside a drag strip keep their clicks.
export function isDragRegion(target: EventTarget | null): boolean {
  if (!(target instanceof Element) || !target.hasAttribute(DRAG_ATTRIBUTE)) return false;
  return target.getAttribute(DRAG_ATTRIBUTE) !== "false";
}

export function installDragRegions(doc: Document = document): () => void {
  const onMouseDown = (event: MouseEvent) => {
    if (event.button !== 0 || !isDragRegion(event.target)) return;
    event.preventDefault();
    shellApi.startDragging().catch(() => {});
  };
  doc.addEventListener("mousedown", onMouseDown);
  return () => doc.removeEventListener("mousedown", onMouseDown);
}
