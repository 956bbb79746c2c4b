import type { AppConfig } from "../../bridge/contract";

// What a settings card gets from the page: the page's copy of the settings, and the changes it may make to
// it. `change` replaces some keys and saves the whole copy (then runs the follow-up); `edit` replaces them
// without saving, while a field is being typed in; `save` sends a copy as it is.
export interface CardProps {
  config: AppConfig;
  change: (members: Partial<AppConfig>, followUp?: () => unknown) => void;
  edit: (members: Partial<AppConfig>) => void;
  save: (next: AppConfig, followUp?: () => unknown) => void;
}
