// Talks to an in-process bridge over a pair of streams, as Quorl would.
import { PassThrough } from 'node:stream';
import { startBridge } from '../../resources/ClaudeBridge/lib/bridge_service.mjs';

export function connect(sdk, { loadSdk } = {}) {
  const input = new PassThrough();
  const output = new PassThrough();
  const bridge = startBridge({ input, output, loadSdk: loadSdk ?? (async () => sdk) });
  const messages = [];
  const waiters = [];
  let buffer = '';
  output.on('data', (chunk) => {
    buffer += chunk;
    let end;
    while ((end = buffer.indexOf('\n')) >= 0) {
      const message = JSON.parse(buffer.slice(0, end));
      buffer = buffer.slice(end + 1);
      messages.push(message);
      for (const waiter of [...waiters]) waiter();
    }
  });
  let next = 1;
  const client = {
    bridge,
    messages,
    writeLine: (line) => input.write(`${line}\n`),
    send: (message) => input.write(`${JSON.stringify(message)}\n`),
    waitFor: (test) =>
      new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error('no matching message from the bridge')), 3000);
        const check = () => {
          const found = messages.find(test);
          if (!found) return;
          clearTimeout(timer);
          waiters.splice(waiters.indexOf(check), 1);
          resolve(found);
        };
        waiters.push(check);
        check();
      }),
    request: async (method, params) => {
      const id = next++;
      client.send({ id, method, params });
      return client.waitFor((m) => m.id === id && (m.result !== undefined || m.error !== undefined));
    },
    notification: (method, test = () => true) => client.waitFor((m) => m.method === method && test(m.params)),
    close: () => input.end(),
  };
  return client;
}
