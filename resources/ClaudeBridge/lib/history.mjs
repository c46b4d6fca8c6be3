// Saved sessions, read and rewritten through the SDK's own transcript files.
import { BridgeError, requireText } from './jsonrpc.mjs';
import { accountEnvironment, withIdleSession } from './account.mjs';

export async function readSession(sdk, params) {
  const sessionId = requireText(params, 'sessionId', 'a session id');
  const messages = await sdk.getSessionMessages(sessionId, { dir: params.cwd, includeSystemMessages: true });
  return { messages: Array.isArray(messages) ? messages : [] };
}

export async function forkSession(sdk, params) {
  const sessionId = requireText(params, 'sessionId', 'a session id');
  const options = { dir: params.cwd };
  if (typeof params.upToMessageId === 'string') options.upToMessageId = params.upToMessageId;
  if (typeof params.title === 'string') options.title = params.title;
  const result = await sdk.forkSession(sessionId, options);
  if (typeof result?.sessionId !== 'string' || result.sessionId === '') {
    throw new BridgeError('The Claude agent did not create a new session.');
  }
  return { sessionId: result.sessionId };
}

// A roll-back keeps the messages through `upToMessageId` in a new session;
// the old one stays on disk untouched, so nothing is lost if Quorl never
// confirms the switch.
export async function rollbackSession(sdk, params, conversation) {
  requireText(params, 'upToMessageId', 'the message to keep up to');
  await conversation?.close();
  return forkSession(sdk, params);
}

export async function sessionContext(sdk, params, conversation) {
  const sessionId = requireText(params, 'sessionId', 'a session id');
  const live = conversation?.query && conversation.sessionId === sessionId ? conversation.query : null;
  const usage = live
    ? await live.getContextUsage()
    : await withIdleSession(sdk, contextOptions(sdk, params, sessionId, conversation), (query) =>
        query.getContextUsage(),
      );
  return {
    totalTokens: usage.totalTokens,
    maxTokens: usage.maxTokens,
    model: usage.model,
    autoCompactThreshold: usage.autoCompactThreshold,
    isAutoCompactEnabled: usage.isAutoCompactEnabled,
    categories: (Array.isArray(usage.categories) ? usage.categories : []).map(({ name, tokens, kind }) => ({
      name,
      tokens,
      kind,
    })),
  };
}

function contextOptions(sdk, params, sessionId, conversation) {
  const options = { resume: sessionId, env: accountEnvironment(conversation?.configDir) };
  if (typeof params.cwd === 'string') options.cwd = params.cwd;
  if (typeof params.model === 'string' && params.model !== '') options.model = params.model;
  if (sdk.claudePath) options.pathToClaudeCodeExecutable = sdk.claudePath;
  return options;
}
