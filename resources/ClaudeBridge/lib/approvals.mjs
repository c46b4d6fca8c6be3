// Permission prompts of the SDK, held until Quorl answers "approval/respond".
import { randomUUID } from 'node:crypto';
import { BridgeError } from './jsonrpc.mjs';

const DECLINED = 'The person declined this request.';
const WITHDRAWN = 'The request was withdrawn because the turn stopped.';

export class Approvals {
  #waiting = new Map();
  #notify;

  constructor(notify) {
    this.#notify = notify;
  }

  ask(conversationId, tool, input, { signal, suggestions } = {}) {
    const id = randomUUID();
    return new Promise((resolve) => {
      this.#waiting.set(id, { conversationId, input, resolve });
      signal?.addEventListener('abort', () => this.#settle(id, { behavior: 'deny', message: WITHDRAWN }), {
        once: true,
      });
      this.#notify('approval/request', {
        conversationId,
        id,
        tool,
        input,
        suggestions: Array.isArray(suggestions) ? suggestions : [],
      });
    });
  }

  respond(params) {
    const entry = this.#waiting.get(params.id);
    if (!entry) throw new BridgeError('This approval is no longer waiting for an answer.');
    this.#settle(params.id, decision(entry.input, params));
    return { id: params.id };
  }

  pendingFor(conversationId) {
    return [...this.#waiting.values()].filter((entry) => entry.conversationId === conversationId).length;
  }

  withdrawAll(conversationId) {
    for (const [id, entry] of this.#waiting) {
      if (entry.conversationId === conversationId) this.#settle(id, { behavior: 'deny', message: WITHDRAWN });
    }
  }

  #settle(id, result) {
    const entry = this.#waiting.get(id);
    if (!entry) return;
    this.#waiting.delete(id);
    entry.resolve(result);
    this.#notify('approval/resolved', { conversationId: entry.conversationId, id });
  }
}

function decision(input, { allow, answers, updatedPermissions }) {
  if (allow !== true) return { behavior: 'deny', message: DECLINED };
  const result = { behavior: 'allow', updatedInput: input };
  if (answers && typeof answers === 'object' && Object.keys(answers).length > 0) {
    result.updatedInput = { ...input, answers };
  }
  if (Array.isArray(updatedPermissions) && updatedPermissions.length > 0) {
    result.updatedPermissions = updatedPermissions;
  }
  return result;
}
