import { useState } from "react";
import { useTranslation } from "../../i18n/react";
import { CheckIcon, CopyIcon, EyeIcon, EyeOffIcon } from "../../components/icons";
import { useTimedFlag } from "../../components/useTimedMark";
import { Button } from "../../components/ui/Button";
import { Input } from "../../components/ui/Input";
import { copyText } from "../../lib/clipboard";
import type { CardProps } from "./cardProps";
import {
  ASTRALANE_REGIONS,
  COPIED_MS,
  SEND_MODES,
  maskedRpcUrl,
  sendModeDescriptionKey,
  tipLamports,
} from "./model";
import { SELECT_CLASS, SettingsCard } from "./Rows";

// The API key, the RPC address and, behind "Advanced", how transactions are sent.
export function NetworkCard({ config, change, edit, save }: CardProps) {
  const { t } = useTranslation();
  const [keyShown, setKeyShown] = useState(false);
  const [keyCopied, flagKeyCopied] = useTimedFlag(COPIED_MS);
  const [rpcFocused, setRpcFocused] = useState(false);
  const [advanced, setAdvanced] = useState(false);
  const [tipDraft, setTipDraft] = useState<string | null>(null);
  const tipShown = config.send_mode === "helius_sender" || config.send_mode === "astralane";
  const regionKnown = ASTRALANE_REGIONS.some(([value]) => value === config.astralane_region);
  return (
    <SettingsCard name="network" title={t("settings.network")} description={t("settings.networkDesc")}>
      <div className="flex flex-col gap-2 py-3" data-setting="api_key">
        <label className="text-sm font-medium" htmlFor="settings-api-key">
          {t("connectionPage.apiKey")}
        </label>
        <div className="flex items-center gap-1">
          <Input
            id="settings-api-key"
            dir="ltr"
            type={keyShown ? "text" : "password"}
            value={config.api_key ?? ""}
            onChange={(event) => edit({ api_key: event.target.value })}
            onBlur={(event) => change({ api_key: event.target.value === "" ? null : event.target.value })}
          />
          <Button
            variant="ghost"
            size="icon"
            aria-label={t("connectionPage.apiKey")}
            data-reveal-key=""
            onClick={() => setKeyShown(!keyShown)}
          >
            {keyShown ? <EyeOffIcon /> : <EyeIcon />}
          </Button>
          <Button
            variant="ghost"
            size="icon"
            data-copy-key=""
            aria-label={t("settings.copied")}
            onClick={() => {
              if (config.api_key) void copyText(config.api_key).then((copied) => copied && flagKeyCopied());
            }}
          >
            {keyCopied ? <CheckIcon className="text-positive" /> : <CopyIcon />}
          </Button>
        </div>
      </div>
      <div className="flex flex-col gap-2 py-3" data-setting="rpc_url">
        <label className="text-sm font-medium" htmlFor="settings-rpc-url">
          {t("connectionPage.rpcUrl")}
        </label>
        <Input
          id="settings-rpc-url"
          dir="ltr"
          value={rpcFocused ? config.rpc_url : maskedRpcUrl(config.rpc_url)}
          placeholder="https://api.mainnet-beta.solana.com"
          onFocus={() => setRpcFocused(true)}
          onChange={(event) => edit({ rpc_url: event.target.value })}
          onBlur={(event) => {
            setRpcFocused(false);
            change({ rpc_url: event.target.value });
          }}
        />
        <p className="text-xs text-muted-foreground">{t("connectionPage.rpcRecommendation")}</p>
      </div>
      <div className="flex flex-col gap-3 py-3">
        <button
          type="button"
          data-no-drag=""
          data-advanced={advanced ? "open" : "closed"}
          className="self-start text-sm font-medium text-muted-foreground hover:text-foreground"
          onClick={() => setAdvanced(!advanced)}
        >
          {`${advanced ? "\u25BE" : "\u25B8"} ${t("connectionPage.advanced")}`}
        </button>
        {advanced && (
          <div className="flex flex-col gap-4" data-advanced-block="">
            <div className="flex flex-col gap-2" data-setting="send_mode">
              <span className="text-sm font-medium">{t("connectionPage.sendMode")}</span>
              <div className="flex gap-2">
                {SEND_MODES.map(([mode, label]) => (
                  <Button
                    key={mode}
                    size="sm"
                    data-send-mode={mode}
                    variant={config.send_mode === mode ? "default" : "secondary"}
                    onClick={() => change({ send_mode: mode })}
                  >
                    {label}
                  </Button>
                ))}
              </div>
              <p className="text-xs text-muted-foreground">{t(sendModeDescriptionKey(config.send_mode))}</p>
            </div>
            {tipShown && (
              <div className="flex flex-col gap-2" data-setting="tip">
                <label className="text-sm font-medium" htmlFor="settings-tip">
                  {t("connectionPage.senderTip")}
                </label>
                <Input
                  id="settings-tip"
                  type="number"
                  step="0.0001"
                  value={tipDraft ?? String(Number(config.tip_lamports) / 1e9)}
                  onChange={(event) => {
                    // The copy holds the clamped amount at every keystroke; the text stays as typed
                    // until the field is left, so that "0.001" can be typed through "0".
                    setTipDraft(event.target.value);
                    edit({ tip_lamports: tipLamports(event.target.value) });
                  }}
                  onBlur={() => {
                    setTipDraft(null);
                    save(config);
                  }}
                  className="w-40"
                />
                <p className="text-xs text-muted-foreground">{t("connectionPage.tipDesc")}</p>
                <p className="text-xs text-muted-foreground">{t("connectionPage.tipMinMax")}</p>
              </div>
            )}
            {config.send_mode === "astralane" && (
              <div className="flex flex-col gap-2" data-setting="astralane">
                <label className="text-sm font-medium" htmlFor="settings-astralane-key">
                  {t("connectionPage.astralaneApiKey")}
                </label>
                <div className="flex gap-2">
                  <Input
                    id="settings-astralane-key"
                    dir="ltr"
                    type="password"
                    value={config.astralane_api_key ?? ""}
                    placeholder={t("connectionPage.yourAstralaneKey")}
                    onChange={(event) => edit({ astralane_api_key: event.target.value })}
                    onBlur={(event) =>
                      change({ astralane_api_key: event.target.value === "" ? null : event.target.value })
                    }
                  />
                  <select
                    data-no-drag=""
                    aria-label={t("connectionPage.astralaneApiKey")}
                    className={SELECT_CLASS}
                    value={regionKnown ? config.astralane_region : ASTRALANE_REGIONS[0][0]}
                    onChange={(event) => change({ astralane_region: event.target.value })}
                  >
                    {ASTRALANE_REGIONS.map(([value, key]) => (
                      <option key={value} value={value}>
                        {t(key)}
                      </option>
                    ))}
                  </select>
                </div>
              </div>
            )}
          </div>
        )}
      </div>
    </SettingsCard>
  );
}
