// The agent SDK is loaded on first use, so that a bridge without its packages
// still starts and answers with one sentence the person can act on.
import { createRequire } from 'node:module';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { BridgeError } from './jsonrpc.mjs';

export const MISSING_SDK =
  'The Claude agent SDK is not installed next to the Claude bridge. Run scripts/setup to install it.';

export function sdkLoader(specifier = '@anthropic-ai/claude-agent-sdk') {
  let loading = null;
  return () => {
    loading ??= import(specifier).then(
      async (module) => ({
        z: module.z ?? (await import('zod')).z,
        ...module,
        claudePath: module.claudePath ?? nativeClaudePath(),
      }),
      () => {
        loading = null;
        throw new BridgeError(MISSING_SDK);
      },
    );
    return loading;
  };
}

function nativeClaudePath() {
  const require = createRequire(import.meta.url);
  const platform = `@anthropic-ai/claude-agent-sdk-${process.platform}-${process.arch}`;
  try {
    const candidate = join(dirname(require.resolve(`${platform}/package.json`)), 'claude');
    return existsSync(candidate) ? candidate : undefined;
  } catch {
    return undefined;
  }
}
