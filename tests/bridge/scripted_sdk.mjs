// A scripted stand-in for the Claude agent SDK: each user message runs the
// test's script, which yields the SDK messages of that turn. Its zod is the
// bridge's own, so the tools' shapes are real schemas.
import { createRequire } from 'node:module';

const { z } = createRequire(new URL('../../resources/ClaudeBridge/package.json', import.meta.url))('zod');

export function scriptedSdk(script) {
  const sdk = {
    z,
    claudePath: '/opt/claude/bin/claude',
    queries: [],
    servers: [],
    tool: (name, description, schema, handler) => ({ name, description, schema, handler }),
    createSdkMcpServer: (server) => {
      sdk.servers.push(server);
      return { type: 'sdk', name: server.name, tools: server.tools };
    },
    getSessionMessages: async (sessionId, options) => [{ type: 'user', uuid: 'u1', session_id: sessionId, dir: options.dir }],
    forkSession: async (sessionId, options) => ({ sessionId: `${sessionId}-fork-${options.upToMessageId ?? 'all'}` }),
    query: ({ prompt, options }) => {
      const state = { options, interrupted: false, closed: false, models: [] };
      sdk.queries.push(state);
      async function* run() {
        for await (const message of prompt) {
          for await (const out of script(message, state, options)) yield out;
        }
      }
      const iterator = run();
      return Object.assign(iterator, {
        interrupt: async () => {
          state.interrupted = true;
          state.wake?.();
        },
        // As the SDK's own, closing ends what the turn waits for.
        close: () => {
          state.closed = true;
          state.wake?.();
        },
        setModel: async (model) => state.models.push(model),
        setPermissionMode: async (mode) => (state.mode = mode),
        supportedModels: async () => [{ value: 'opus', displayName: 'Opus', supportedEffortLevels: ['high'] }],
        supportedCommands: async () => [{ name: 'compact' }],
        accountInfo: async () => ({ email: 'a@example.com', subscriptionType: 'max' }),
        getContextUsage: async () => ({
          totalTokens: 1200,
          maxTokens: 200000,
          model: 'opus',
          isAutoCompactEnabled: true,
          autoCompactThreshold: 180000,
          categories: [{ name: 'Messages', tokens: 1200, kind: 'used', color: 'x' }],
        }),
      });
    },
  };
  return sdk;
}
