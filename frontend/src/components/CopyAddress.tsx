import { copyText } from "../lib/clipboard";
import { shortAddress } from "../lib/display/format";
import { CheckIcon, CopyIcon } from "./icons";
import { useTimedFlag } from "./useTimedMark";

const COPIED_MS = 1500;

// The whole address with a copy button; the check mark shows only once the clipboard took the text.
export function CopyAddressRow({ address, label }: { address: string; label: string }) {
  const [copied, mark] = useTimedFlag(COPIED_MS);
  return (
    <button
      type="button"
      data-no-drag=""
      onClick={() => {
        void copyText(address).then((done) => {
          if (done) mark();
        });
      }}
      className="flex w-full items-center gap-2 rounded-lg px-2 py-1.5 text-start hover:bg-foreground/5"
    >
      <span className="min-w-0 flex-1">
        <span className="block text-[9px] text-muted-foreground uppercase">{label}</span>
        <span dir="ltr" className="block truncate font-mono text-[11px]">
          {address}
        </span>
      </span>
      {copied ? (
        <span className="text-[#30D158]" data-copied="">
          <CheckIcon size={12} />
        </span>
      ) : (
        <CopyIcon size={12} className="text-muted-foreground" />
      )}
    </button>
  );
}

// A short form of the address that copies the whole one on a click, without waiting for the clipboard. The
// caller hands in the hover title and the copied text in the page's language.
export function CopyAddressLine({
  address,
  title = "Copy address",
  copiedText = "Copied",
}: {
  address: string;
  title?: string;
  copiedText?: string;
}) {
  const [copied, mark] = useTimedFlag(COPIED_MS);
  return (
    <button
      type="button"
      data-no-drag=""
      title={title}
      onClick={() => {
        void copyText(address);
        mark();
      }}
      className="text-[10px] text-foreground/40 hover:text-foreground/60"
    >
      <span dir="ltr">{copied ? copiedText : shortAddress(address, 6, 4)}</span>
    </button>
  );
}
