// The page's own publish/subscribe channel between views; nothing on it reaches the backend. The topics'
// payloads are declared here, so the bus depends on none of the views that publish or subscribe.
export type ToastType = "info" | "success" | "error";

export interface ToastMessage {
  type: ToastType;
  message: string;
  link?: string;
}

export interface BusTopics {
  toast: ToastMessage;
  "wallet-changed": { pubkeys: string[] };
  "wallet-transfer": {
    type: "send" | "swap";
    walletPubkey: string;
    amount: string;
    symbol: string;
    mint: string;
    txSignature: string;
  };
  "currency-changed": string;
  "show-usd1-changed": boolean;
}

export type BusTopic = keyof BusTopics;
type Handler<T extends BusTopic> = (message: { payload: BusTopics[T] }) => void;

export class FrontendBusChannel {
  private readonly topics = new Map<string, Set<Handler<BusTopic>>>();

  subscribe<T extends BusTopic>(topic: T, handler: Handler<T>): () => void {
    let set = this.topics.get(topic);
    if (!set) {
      set = new Set();
      this.topics.set(topic, set);
    }
    const stored = handler as Handler<BusTopic>;
    set.add(stored);
    return () => {
      set.delete(stored);
    };
  }

  // Synchronous, in subscription order; a throwing handler stops the delivery and reaches the publisher.
  publish<T extends BusTopic>(topic: T, payload: BusTopics[T]): void {
    const set = this.topics.get(topic);
    if (!set) return;
    for (const handler of set) handler({ payload });
  }
}

export const FrontendBus = new FrontendBusChannel();
