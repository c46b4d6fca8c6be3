// Line-delimited JSON-RPC between the bridge and Quorl: one JSON object per
// line in each direction. Every failure Quorl sees carries code -32000 and a
// sentence, because the application shows that sentence to the person.
import { createInterface } from 'node:readline';

export const FAILURE_CODE = -32000;

// Quorl refuses a line longer than this and drops the whole connection with
// it, every conversation's turn included, so an answer that would not fit is
// sent as a failure of that one request instead.
export const LINE_LIMIT = 134_217_728;
const TOO_LARGE = "The Claude bridge's answer is larger than the 128 MB Quorl takes in one message.";

export class BridgeError extends Error {}

export class RpcPeer {
  #output;
  #handlers = new Map();
  #pending = new Map();
  #nextId = 1;
  #closed = false;
  #answering = new Set();

  constructor(input, output) {
    this.#output = output;
    const lines = createInterface({ input, crlfDelay: Infinity });
    lines.on('line', (line) => this.#receive(line));
    lines.on('close', () => this.#close());
  }

  handle(method, handler) {
    this.#handlers.set(method, handler);
  }

  notify(method, params) {
    this.#send({ jsonrpc: '2.0', method, params });
  }

  request(method, params) {
    if (this.#closed) return Promise.reject(new BridgeError('Quorl is no longer connected.'));
    const id = `bridge-${this.#nextId++}`;
    return new Promise((resolve, reject) => {
      this.#pending.set(id, { resolve, reject });
      this.#send({ jsonrpc: '2.0', id, method, params });
    });
  }

  #send(message) {
    this.#write(JSON.stringify(message));
  }

  #write(line) {
    if (this.#closed) return;
    this.#output.write(`${line}\n`);
  }

  #receive(line) {
    if (line.trim() === '') return;
    let message;
    try {
      message = JSON.parse(line);
    } catch {
      this.#fail(null, 'The Claude bridge received a line that is not JSON.');
      return;
    }
    if (message === null || typeof message !== 'object' || Array.isArray(message)) {
      this.#fail(null, 'The Claude bridge received a message that is not a JSON object.');
      return;
    }
    if (typeof message.method === 'string') {
      if (message.id === undefined || message.id === null) return;
      const answering = this.#answer(message);
      this.#answering.add(answering);
      answering.finally(() => this.#answering.delete(answering));
      return;
    }
    if (message.id !== undefined && this.#pending.has(message.id)) {
      this.#settle(message);
      return;
    }
    this.#fail(message.id ?? null, 'The Claude bridge received a message without a method.');
  }

  async #answer({ id, method, params }) {
    const handler = this.#handlers.get(method);
    if (!handler) {
      this.#fail(id, `The Claude bridge does not answer ${method}.`);
      return;
    }
    try {
      const result = await handler(params ?? {});
      this.#write(answerLine(id, result ?? {}));
    } catch (error) {
      this.#fail(id, sentence(error));
    }
  }

  #settle({ id, result, error }) {
    const waiter = this.#pending.get(id);
    this.#pending.delete(id);
    if (error !== undefined && error !== null) {
      const text = typeof error.message === 'string' ? error.message : 'Quorl refused the request.';
      waiter.reject(new BridgeError(text));
      return;
    }
    waiter.resolve(result ?? null);
  }

  #fail(id, message) {
    this.#send({ jsonrpc: '2.0', id, error: { code: FAILURE_CODE, message } });
  }

  // Requests already read are still answered after Quorl closes our input.
  async #close() {
    await Promise.allSettled([...this.#answering]);
    this.#closed = true;
    for (const waiter of this.#pending.values()) {
      waiter.reject(new BridgeError('Quorl is no longer connected.'));
    }
    this.#pending.clear();
    for (const listener of this.onClose) listener();
  }

  onClose = [];
}

// An answer longer than a string can hold fails to be made at all.
function answerLine(id, result) {
  let line;
  try {
    line = JSON.stringify({ jsonrpc: '2.0', id, result });
  } catch (error) {
    if (error instanceof RangeError && error.message === 'Invalid string length') throw new BridgeError(TOO_LARGE);
    throw error;
  }
  if (Buffer.byteLength(line) > LINE_LIMIT) throw new BridgeError(TOO_LARGE);
  return line;
}

export function sentence(error) {
  if (error instanceof Error && typeof error.message === 'string' && error.message !== '') {
    return error.message;
  }
  return 'The Claude bridge failed without a reason.';
}

export function requireText(params, key, what) {
  const value = params[key];
  if (typeof value !== 'string' || value === '') {
    throw new BridgeError(`The request needs ${what}.`);
  }
  return value;
}
