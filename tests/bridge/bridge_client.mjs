// Talks to an in-process bridge over a pair of streams, as Quorl would.
import { PassThrough } from 'node:stream';
import { startBridge } from '../../resources/ClaudeBridge/lib/bridge_service.mjs';

export function connect(sdk, { loadSdk } = {}) {
  const input = new PassThrough();
  const output = new PassThrough();
  const bridge = startBridge({ input, output, loadSdk: loadSdk ?? (async () => sdk) });
  const messages = [];
  const lineBytes = [];
  const waiters = [];
  // Each chunk is searched once, so a line of a hundred megabytes costs its
  // length and not its length times its chunks.
  const unfinished = [];
  output.on('data', (chunk) => {
    let start = 0;
    let end;
    while ((end = chunk.indexOf(10, start)) >= 0) {
      unfinished.push(chunk.subarray(start, end));
      const line = Buffer.concat(unfinished);
      unfinished.length = 0;
      start = end + 1;
      messages.push(JSON.parse(line.toString()));
      lineBytes.push(line.length);
      for (const waiter of [...waiters]) waiter();
    }
    if (start < chunk.length) unfinished.push(chunk.subarray(start));
  });
  let next = 1;
  const client = {
    bridge,
    messages,
    // The length in bytes of each message's line, in the same order.
    lineBytes,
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
