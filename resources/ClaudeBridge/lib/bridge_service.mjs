// Wires every request Quorl sends to the part of the bridge that answers it.
import { RpcPeer, BridgeError, requireText } from './jsonrpc.mjs';
import { Approvals } from './approvals.mjs';
import { Conversation } from './conversation.mjs';
import { readAccount, logout } from './account.mjs';
import { readSession, forkSession, rollbackSession, sessionContext } from './history.mjs';

export const PROTOCOL_VERSION = 2;

export function startBridge({ input, output, loadSdk, spawn }) {
  const rpc = new RpcPeer(input, output);
  const notify = (method, params) => rpc.notify(method, params);
  const approvals = new Approvals(notify);
  const conversations = new Map();

  const conversationFor = async (params) => {
    const id = requireText(params, 'conversationId', 'a conversation id');
    if (!conversations.has(id)) {
      const sdk = await loadSdk();
      // A second turn of the same new conversation may have come while the
      // SDK loaded: it must find the conversation the first one made, or
      // each would run an agent of its own.
      if (!conversations.has(id)) {
        conversations.set(
          id,
          new Conversation({ id, sdk, notify, forward: (method, call) => rpc.request(method, call), approvals }),
        );
      }
    }
    return conversations.get(id);
  };

  rpc.handle('initialize', async () => {
    const sdk = await loadSdk();
    const reply = { protocolVersion: PROTOCOL_VERSION };
    if (typeof sdk.claudePath === 'string') reply.claudePath = sdk.claudePath;
    return reply;
  });
  rpc.handle('turn/start', async (params) => {
    requireText(params, 'messageId', 'a message id');
    requireText(params, 'cwd', 'a working folder');
    if (typeof params.text !== 'string') throw new BridgeError('The request needs a message text.');
    return (await conversationFor(params)).startTurn(params);
  });
  rpc.handle('turn/interrupt', async (params) => {
    const id = requireText(params, 'conversationId', 'a conversation id');
    const conversation = conversations.get(id);
    if (!conversation) {
      approvals.withdrawAll(id);
      return { interrupted: false };
    }
    return conversation.interrupt();
  });
  // A conversation whose project closed: its query ends, and with it the
  // agent program and the memory it held. A later turn opens a new one
  // that resumes the saved session.
  rpc.handle('session/close', async (params) => {
    const id = requireText(params, 'conversationId', 'a conversation id');
    const conversation = conversations.get(id);
    approvals.withdrawAll(id);
    if (!conversation) return { closed: false };
    conversations.delete(id);
    await conversation.dismiss();
    return { closed: true };
  });
  rpc.handle('approval/respond', async (params) => approvals.respond(params));
  rpc.handle('session/read', async (params) => readSession(await loadSdk(), params));
  rpc.handle('session/context', async (params) =>
    sessionContext(await loadSdk(), params, conversations.get(params.conversationId)),
  );
  rpc.handle('session/fork', async (params) => forkSession(await loadSdk(), params));
  rpc.handle('session/rollback', async (params) =>
    rollbackSession(await loadSdk(), params, conversations.get(params.conversationId)),
  );
  rpc.handle('account/read', async (params) => readAccount(await loadSdk(), params));
  rpc.handle('account/logout', async (params) => logout(await loadSdk(), params, spawn));

  const closed = new Promise((resolve) => {
    rpc.onClose.push(() => {
      Promise.all([...conversations.values()].map((conversation) => conversation.close())).then(resolve);
    });
  });
  return { rpc, conversations, closed };
}
