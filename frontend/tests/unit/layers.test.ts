import { ESLint } from "eslint";
import { describe, expect, it } from "vitest";

const eslint = new ESLint({ cwd: process.cwd() });

async function restricted(file: string, from: string): Promise<string[]> {
  const code = `import { value } from "${from}";\nexport const used = value;\n`;
  const [result] = await eslint.lintText(code, { filePath: file });
  return result!.messages.filter((m) => m.ruleId === "no-restricted-imports").map((m) => m.message);
}

describe("the folder layers of eslint.config.js", () => {
  it.each([
    ["src/features/unlock/UnlockScreen.tsx", "../onboarding/passphrase", "A feature does not import another"],
    [
      "src/features/onboarding/steps/DoneStep.tsx",
      "../../unlock/UnlockScreen",
      "A feature does not import another",
    ],
    ["src/features/unlock/UnlockScreen.tsx", "../../shell/autoLock", "A feature does not import the shell"],
    ["src/lib/toast.ts", "../features/onboarding/settings", "Shared code stays below"],
    ["src/lib/toast.ts", "../shell", "Shared code stays below"],
    ["src/lib/signin/signIn.ts", "../../components/PulseDots", "Shared code stays below"],
    ["src/components/toast/ToastArea.tsx", "../../shell/AppShell", "Shared code stays below"],
    [
      "src/components/backdrop/AnimatedBackground.tsx",
      "../../features/unlock/UnlockScreen",
      "Shared code stays",
    ],
    ["src/bridge/invoke.ts", "../lib/errorLog", "The bridge depends on nothing built on it"],
    ["src/i18n/index.ts", "../components/Switch", "The translations depend on nothing built on them"],
    ["src/main.tsx", "./features/unlock/UnlockScreen", "Only the shell composes features"],
    [
      "src/features/unlock/UnlockScreen.tsx",
      "../../bridge/invoke",
      "Backend calls live in the feature's api.ts",
    ],
    ["src/features/onboarding/steps/WalletStep.tsx", "../../../bridge/invoke", "Backend calls live"],
    ["src/shell/AppShell.tsx", "../bridge/invoke", "Backend calls live"],
    ["src/features/unlock/api.ts", "../onboarding/passphrase", "A feature does not import another"],
    ["src/components/toast/ToastArea.tsx", "../../bridge/invoke", "Backend calls live"],
  ])("refuses %s importing %s", async (file, from, message) => {
    const found = await restricted(file, from);
    expect(found).toHaveLength(1);
    expect(found[0]).toContain(message);
  });

  it.each([
    ["src/shell/AppShell.tsx", "../features/unlock/UnlockScreen"],
    ["src/main.tsx", "./shell/AppShell"],
    ["src/features/onboarding/steps/DoneStep.tsx", "../settings"],
    ["src/features/onboarding/steps/DoneStep.tsx", "../../../lib/crashReports"],
    ["src/features/unlock/UnlockScreen.tsx", "../../components/backdrop/AnimatedBackground"],
    ["src/components/toast/ToastArea.tsx", "../../lib/bus"],
    ["src/lib/errorLog.ts", "../bridge/invoke"],
    ["src/features/unlock/api.ts", "../../bridge/invoke"],
    ["src/shell/api.ts", "../bridge/invoke"],
    ["src/features/dashboard/UnlockScreen.tsx", "../../bridge/events"],
  ])("lets %s import %s", async (file, from) => {
    expect(await restricted(file, from)).toEqual([]);
  });
});
