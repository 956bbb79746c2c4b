import type { TokenSearchResult } from "../../bridge/contract";

export const SEARCH_DELAY_MS = 300;

// What the title strip's search shows: the box's text as typed, the last answer, whether a search is scheduled
// or under way, and the token whose coin card is open.
export interface SearchState {
  searchQuery: string;
  searchResults: TokenSearchResult[];
  searching: boolean;
  selectedCoin: TokenSearchResult | null;
}

export const INITIAL_SEARCH: SearchState = {
  searchQuery: "",
  searchResults: [],
  searching: false,
  selectedCoin: null,
};

// The token search of the dashboard: one search 300 ms after the last edit, with the trimmed text. Every edit
// and every close starts a new round, and an answer counts only in the round it was asked in, so an answer
// for an older query, or one that comes after the search was left, never replaces what the box now says.
export class TokenSearch {
  private timer: ReturnType<typeof setTimeout> | undefined;
  private round = 0;

  constructor(
    private readonly search: (query: string) => Promise<TokenSearchResult[]>,
    private readonly write: (change: Partial<SearchState>) => void,
  ) {}

  change(text: string): void {
    const query = text.trim();
    clearTimeout(this.timer);
    const round = ++this.round;
    // Typing closes an open coin card; emptying the box keeps it.
    const card: Partial<SearchState> = query === "" ? {} : { selectedCoin: null };
    if (query === "") {
      this.write({ ...card, searchQuery: text, searchResults: [], searching: false });
      return;
    }
    this.write({ ...card, searchQuery: text, searching: true });
    this.timer = setTimeout(() => {
      const keep = (results: TokenSearchResult[]) => {
        if (round === this.round) this.write({ searchResults: results, searching: false });
      };
      // A failed search reads as no tokens found; its text is not shown.
      this.search(query).then(
        (answer) => keep(Array.isArray(answer) ? answer : []),
        () => keep([]),
      );
    }, SEARCH_DELAY_MS);
  }

  select(coin: TokenSearchResult | null): void {
    this.write({ selectedCoin: coin });
  }

  // Leaves the search altogether: the card, the query, the results and any search still to come.
  clear(): void {
    this.stop();
    this.write({ ...INITIAL_SEARCH });
  }

  stop(): void {
    clearTimeout(this.timer);
    this.round++;
  }
}
