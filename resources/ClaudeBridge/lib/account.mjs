// The account slot of a conversation is a Claude configuration folder; the
// SDK's child finds it through CLAUDE_CONFIG_DIR. No credential passes
// through the bridge: the child reads them from that folder itself.
import { spawn } from 'node:child_process';
import { AsyncQueue } from './async_queue.mjs';
import { BridgeError } from './jsonrpc.mjs';

// Left alone, the agent retries a request it cannot send ten times with a
// growing pause, so a closed network holds a turn for about three minutes
// before the person sees why. A few quick retries still ride out a brief
// outage; a person who set their own bound keeps it.
const MAX_REQUEST_RETRIES = '3';

export function accountEnvironment(configDir) {
  const env = { ...process.env };
  env.CLAUDE_CODE_MAX_RETRIES ??= MAX_REQUEST_RETRIES;
  if (typeof configDir === 'string' && configDir !== '') env.CLAUDE_CONFIG_DIR = configDir;
  return env;
}

// Opens a session that is given no prompt, asks it something and closes it.
export async function withIdleSession(sdk, options, ask) {
  const input = new AsyncQueue();
  const query = sdk.query({ prompt: input, options });
  try {
    return await ask(query);
  } finally {
    input.end();
    query.close?.();
  }
}

export async function readAccount(sdk, params) {
  const options = { env: accountEnvironment(params.configDir), settingSources: ['user', 'project', 'local'] };
  if (typeof params.cwd === 'string') options.cwd = params.cwd;
  if (sdk.claudePath) options.pathToClaudeCodeExecutable = sdk.claudePath;
  const [models, commands, account] = await withIdleSession(sdk, options, (query) =>
    Promise.all([query.supportedModels(), query.supportedCommands(), query.accountInfo()]),
  );
  const info = account ?? {};
  return {
    models: Array.isArray(models) ? models : [],
    commands: Array.isArray(commands) ? commands : [],
    subscription: typeof info.subscriptionType === 'string' && info.subscriptionType !== '',
    email: info.email,
    organization: info.organization,
    subscriptionType: info.subscriptionType,
    apiProvider: info.apiProvider,
  };
}

export function logout(sdk, params, run = spawn) {
  if (!sdk.claudePath) return Promise.reject(new BridgeError('The Claude command-line agent was not found.'));
  return new Promise((resolve, reject) => {
    const child = run(sdk.claudePath, ['auth', 'logout'], {
      env: accountEnvironment(params.configDir),
      stdio: 'ignore',
    });
    child.on('error', () => reject(new BridgeError('Claude sign-out could not start.')));
    child.on('exit', (code) =>
      code === 0 ? resolve({ signedOut: true }) : reject(new BridgeError('Claude sign-out did not finish.')),
    );
  });
}
