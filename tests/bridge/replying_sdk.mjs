// The scripted SDK as a module the bridge script loads in place of the real
// one (QUORL_CLAUDE_SDK): every user message is echoed, answered with one
// assistant text and closed with a successful result, in one session.
import { scriptedSdk } from './scripted_sdk.mjs';

const sessionId = 'replying-session';

const sdk = scriptedSdk(async function* (message) {
  yield { type: 'user', uuid: message.uuid, session_id: sessionId, parent_tool_use_id: null, message: message.message };
  yield {
    type: 'assistant',
    uuid: `${message.uuid}-reply`,
    session_id: sessionId,
    parent_tool_use_id: null,
    message: { role: 'assistant', content: [{ type: 'text', text: 'Replied by the scripted SDK.' }] },
  };
  yield { type: 'result', subtype: 'success', uuid: `${message.uuid}-result`, session_id: sessionId, is_error: false, result: 'done' };
});

export const { z, claudePath, tool, createSdkMcpServer, getSessionMessages, forkSession, query } = sdk;
