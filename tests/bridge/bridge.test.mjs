import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { scriptedSdk } from './scripted_sdk.mjs';
import { connect } from './bridge_client.mjs';
import { FAILURE_CODE, LINE_LIMIT } from '../../resources/ClaudeBridge/lib/jsonrpc.mjs';

const CONVERSATION = '0F5B8D2E-1C3A-4B5D-9E7F-112233445566';
const turn = (extra = {}) => ({ conversationId: CONVERSATION, messageId: 'M1', cwd: '/tmp/p', text: 'hi', permissionMode: 'default', effort: '', ...extra });

function* answered(message) {
  yield { type: 'system', subtype: 'init', session_id: 'S1', uuid: 'i1' };
  yield { type: 'user', uuid: message.uuid, session_id: 'S1', message: message.message, parent_tool_use_id: null };
  yield { type: 'assistant', uuid: 'a1', session_id: 'S1', message: { content: [{ type: 'text', text: 'hello' }] } };
  yield { type: 'result', uuid: 'r1', session_id: 'S1', is_error: false, usage: { input_tokens: 10, output_tokens: 5, cache_read_input_tokens: 3, cache_creation_input_tokens: 2 } };
}

test('initialize answers protocol 2 with the Claude path', async () => {
  const client = connect(scriptedSdk(answered));
  const reply = await client.request('initialize', { protocolVersion: 2 });
  assert.deepEqual(reply.result, { protocolVersion: 2, claudePath: '/opt/claude/bin/claude' });
  client.close();
});

test('a turn streams events, usage, state and ends idle, applying account folder and MCP servers', async () => {
  const sdk = scriptedSdk(async function* (message) { yield* answered(message); });
  const client = connect(sdk);
  const reply = await client.request('turn/start', turn({ role: 'developer', subject: { kind: 'story', id: '7' }, configDir: '/tmp/slot', mcpServers: { extra: { command: 'x' } }, model: 'opus', instructions: 'Be brief.' }));
  assert.equal(reply.result.accepted, true);
  const usage = await client.notification('session/usage');
  assert.deepEqual(usage.params, { conversationId: CONVERSATION, input: 10, output: 5, cacheRead: 3, cacheWrite: 2 });
  const events = client.messages.filter((m) => m.method === 'session/event').map((m) => m.params.event.type);
  assert.deepEqual(events, ['system', 'user', 'assistant', 'result']);
  const echo = client.messages.find((m) => m.method === 'session/event' && m.params.event.type === 'user');
  assert.equal(echo.params.event.uuid, 'M1');
  await client.notification('session/state', (p) => p.loopState === 'idle' && p.resident === true && p.pending.length === 0);
  const running = client.messages.find((m) => m.method === 'session/state' && m.params.loopState === 'running');
  assert.deepEqual(running.params.pending, [{ id: 'M1', state: 'started' }]);
  const { options } = sdk.queries[0];
  assert.equal(options.env.CLAUDE_CONFIG_DIR, '/tmp/slot');
  assert.equal(options.env.CLAUDE_CODE_MAX_RETRIES, '3');
  assert.deepEqual(Object.keys(options.mcpServers).sort(), ['extra', 'quorl']);
  assert.equal(options.model, 'opus');
  assert.equal(options.systemPrompt.append, 'Be brief.');
  assert.ok(sdk.servers[0].tools.some((t) => t.name === 'complete_build'));
  assert.ok(!sdk.servers[0].tools.some((t) => t.name === 'approve_test'));
  client.close();
});

test("a person's own bound on the agent's request retries is kept", async () => {
  process.env.CLAUDE_CODE_MAX_RETRIES = '7';
  try {
    const sdk = scriptedSdk(async function* (message) { yield* answered(message); });
    const client = connect(sdk);
    await client.request('turn/start', turn());
    await client.notification('session/usage');
    assert.equal(sdk.queries[0].options.env.CLAUDE_CODE_MAX_RETRIES, '7');
    client.close();
  } finally {
    delete process.env.CLAUDE_CODE_MAX_RETRIES;
  }
});

test('a second turn reuses the session and resumes its id', async () => {
  const sdk = scriptedSdk(async function* (message) { yield* answered(message); });
  const client = connect(sdk);
  await client.request('turn/start', turn());
  await client.notification('session/usage');
  await client.request('turn/start', turn({ messageId: 'M2', sessionId: 'S1', model: 'sonnet' }));
  await client.waitFor((m) => m.method === 'session/event' && m.params.event.uuid === 'M2');
  assert.equal(sdk.queries.length, 1);
  assert.deepEqual(sdk.queries[0].models, ['sonnet']);
  client.close();
});

// Quorl sends a message as soon as the person presses send, so two may be
// on their way before the bridge has answered either.
test('two turns sent at once go in order to one session of the conversation', async () => {
  const cases = [
    { name: 'a new conversation', before: [], turns: [turn(), turn({ messageId: 'M2', text: 'and more' })] },
    {
      name: 'settings that restart the session',
      before: [turn({ messageId: 'M0' })],
      turns: [turn({ instructions: 'Be brief.' }), turn({ messageId: 'M2', instructions: 'Be brief.' })],
    },
  ];
  for (const { name, before, turns } of cases) {
    const taken = [];
    const sdk = scriptedSdk(async function* (message, state) {
      taken.push({ query: sdk.queries.indexOf(state), id: message.uuid });
      yield* answered(message);
    });
    const client = connect(sdk);
    for (const params of before) {
      await client.request('turn/start', params);
      await client.notification('session/state', (p) => p.loopState === 'idle');
    }
    const ids = turns.map((params) => {
      const id = `${params.messageId}-start`;
      client.send({ id, method: 'turn/start', params });
      return id;
    });
    for (const id of ids) await client.waitFor((m) => m.id === id && m.result !== undefined);
    await client.waitFor(() => taken.filter(({ id }) => id !== 'M0').length === turns.length);
    const last = sdk.queries.length - 1;
    assert.deepEqual(taken.slice(before.length), turns.map(({ messageId }) => ({ query: last, id: messageId })), name);
    assert.equal(sdk.queries.length, before.length + 1, name);
    const cut = client.messages.filter((m) => m.method === 'session/ended' && m.params.unfinished);
    assert.deepEqual(cut, [], name);
    client.close();
  }
});

test('a tool call is forwarded as tool/call and its result and error go back to the agent', async () => {
  let results = [];
  const sdk = scriptedSdk(async function* (message, state) {
    const quorl = state.options.mcpServers.quorl.tools;
    const read = quorl.find((t) => t.name === 'read_record');
    results = await Promise.all([read.handler({ id: 'E1' }), read.handler({ id: 'missing' })]);
    yield { type: 'result', uuid: 'r', session_id: 'S1', usage: {} };
  });
  const client = connect(sdk);
  await client.request('turn/start', turn({ role: 'planner', subject: { kind: 'epic', id: 'E1' } }));
  const calls = [];
  for (let i = 0; i < 2; i++) {
    const call = await client.waitFor((m) => m.method === 'tool/call' && !calls.includes(m));
    calls.push(call);
  }
  assert.deepEqual(calls[0].params, { conversationId: CONVERSATION, tool: 'read_record', arguments: { id: 'E1' }, role: 'planner', subject: { kind: 'epic', id: 'E1' } });
  client.send({ id: calls[0].id, result: { text: 'record' } });
  client.send({ id: calls[1].id, error: { code: -32000, message: 'Quorl has no record named missing.' } });
  await client.notification('session/usage');
  assert.deepEqual(results[0], { content: [{ type: 'text', text: '{"text":"record"}' }] });
  assert.deepEqual(results[1], { content: [{ type: 'text', text: 'Quorl has no record named missing.' }], isError: true });
  client.close();
});

test('a permission prompt becomes approval/request and is answered by approval/respond', async () => {
  let decision;
  const sdk = scriptedSdk(async function* (message, state) {
    decision = await state.options.canUseTool('Bash', { command: 'ls' }, { signal: new AbortController().signal, suggestions: [{ type: 'addRules' }] });
    yield { type: 'result', uuid: 'r', session_id: 'S1', usage: {} };
  });
  const client = connect(sdk);
  await client.request('turn/start', turn());
  const asked = await client.notification('approval/request');
  assert.equal(asked.params.tool, 'Bash');
  assert.deepEqual(asked.params.input, { command: 'ls' });
  assert.deepEqual(asked.params.suggestions, [{ type: 'addRules' }]);
  await client.notification('session/state', (p) => p.loopState === 'requires_action');
  const reply = await client.request('approval/respond', { id: asked.params.id, allow: true, answers: {}, updatedPermissions: [{ type: 'addRules' }] });
  assert.equal(reply.error, undefined);
  await client.notification('approval/resolved', (p) => p.id === asked.params.id);
  await client.notification('session/usage');
  assert.deepEqual(decision, { behavior: 'allow', updatedInput: { command: 'ls' }, updatedPermissions: [{ type: 'addRules' }] });
  const again = await client.request('approval/respond', { id: asked.params.id, allow: false });
  assert.equal(again.error.code, -32000);
  client.close();
});

test('an interrupted turn withdraws its approvals and ends with a result', async () => {
  let decision;
  const sdk = scriptedSdk(async function* (message, state) {
    decision = await state.options.canUseTool('Write', { file: 'a' }, { signal: new AbortController().signal });
    yield { type: 'result', uuid: 'r', session_id: 'S1', is_error: true, subtype: 'error_during_execution', usage: {} };
  });
  const client = connect(sdk);
  await client.request('turn/start', turn());
  const asked = await client.notification('approval/request');
  const reply = await client.request('turn/interrupt', { conversationId: CONVERSATION });
  assert.equal(reply.result.interrupted, true);
  assert.equal(sdk.queries[0].interrupted, true);
  await client.notification('approval/resolved', (p) => p.id === asked.params.id);
  await client.notification('session/state', (p) => p.loopState === 'idle');
  assert.equal(decision.behavior, 'deny');
  client.close();
});

test('closing a session ends its query, and a later turn opens a new one that resumes it', async () => {
  const sdk = scriptedSdk(async function* (message) { yield* answered(message); });
  const client = connect(sdk);
  await client.request('turn/start', turn());
  await client.notification('session/usage');
  const reply = await client.request('session/close', { conversationId: CONVERSATION });
  assert.deepEqual(reply.result, { closed: true });
  assert.equal(sdk.queries[0].closed, true);
  await client.notification('session/ended', (p) => p.conversationId === CONVERSATION && p.unfinished === false);
  const again = await client.request('session/close', { conversationId: CONVERSATION });
  assert.deepEqual(again.result, { closed: false });
  await client.request('turn/start', turn({ messageId: 'M2', sessionId: 'S1' }));
  await client.waitFor((m) => m.method === 'session/event' && m.params.event.uuid === 'M2');
  assert.equal(sdk.queries.length, 2);
  assert.equal(sdk.queries[1].options.resume, 'S1');
  client.close();
});

test('a session closed in the middle of a turn ends it as stopped, not unfinished', async () => {
  const sdk = scriptedSdk(async function* (message, state) {
    yield { type: 'system', subtype: 'init', session_id: 'S1', uuid: 'i1' };
    await new Promise((resolve) => { state.wake = resolve; });
  });
  const client = connect(sdk);
  await client.request('turn/start', turn());
  await client.notification('session/state', (p) => p.loopState === 'running');
  const closing = client.request('session/close', { conversationId: CONVERSATION });
  await client.notification('session/ended', (p) => p.conversationId === CONVERSATION && p.unfinished === false);
  assert.deepEqual((await closing).result, { closed: true });
  client.close();
});

test('a session that fails reports session/error and session/ended with unfinished work', async () => {
  const sdk = scriptedSdk(async function* () {
    yield { type: 'system', subtype: 'init', session_id: 'S1' };
    throw new Error('Claude Code process exited with code 1');
  });
  const client = connect(sdk);
  await client.request('turn/start', turn());
  const error = await client.notification('session/error');
  assert.equal(error.params.message, 'Claude Code process exited with code 1');
  const ended = await client.notification('session/ended');
  assert.deepEqual(ended.params, { conversationId: CONVERSATION, unfinished: true });
  client.close();
});

test("a session that fails passes the agent program's last error line as its reason", async () => {
  const sdk = scriptedSdk(async function* (message, state) {
    state.options.stderr('Starting…\n');
    state.options.stderr('  --dangerously-skip-permissions cannot be used with root/sudo privileges\n\n');
    yield { type: 'system', subtype: 'init', session_id: 'S1' };
    throw new Error('Claude Code process exited with code 1');
  });
  const client = connect(sdk);
  await client.request('turn/start', turn());
  const reason = '--dangerously-skip-permissions cannot be used with root/sudo privileges';
  const error = await client.notification('session/error');
  assert.equal(error.params.reason, reason);
  const ended = await client.notification('session/ended');
  assert.deepEqual(ended.params, { conversationId: CONVERSATION, unfinished: true, reason });
  client.close();
});

test('a reason longer than a notice shows is cut with an ellipsis', async () => {
  const sdk = scriptedSdk(async function* (message, state) {
    state.options.stderr(`Error: ${'x'.repeat(400)}`);
    throw new Error('Claude Code process exited with code 1');
  });
  const client = connect(sdk);
  await client.request('turn/start', turn());
  const ended = await client.notification('session/ended');
  assert.equal(ended.params.reason.length, 300);
  assert.ok(ended.params.reason.endsWith('…'));
  client.close();
});

test('a reason cut by the notice limit never ends in half of a character', async () => {
  const emoji = '\u{1F600}';
  const cases = [
    { line: `${'x'.repeat(297)}${emoji}${'y'.repeat(50)}`, reason: `${'x'.repeat(297)}${emoji}…` },
    { line: `${'x'.repeat(298)}${emoji}${'y'.repeat(50)}`, reason: `${'x'.repeat(298)}…` },
  ];
  for (const { line, reason } of cases) {
    const sdk = scriptedSdk(async function* (message, state) {
      state.options.stderr(line);
      throw new Error('Claude Code process exited with code 1');
    });
    const client = connect(sdk);
    await client.request('turn/start', turn());
    const ended = await client.notification('session/ended');
    assert.equal(ended.params.reason, reason);
    assert.ok(ended.params.reason.isWellFormed());
    client.close();
  }
});

test('history, context, fork, rollback and account requests answer the members Quorl reads', async () => {
  const client = connect(scriptedSdk(answered));
  const read = await client.request('session/read', { sessionId: 'S1', cwd: '/tmp/p' });
  assert.deepEqual(read.result.messages, [{ type: 'user', uuid: 'u1', session_id: 'S1', dir: '/tmp/p' }]);
  const context = await client.request('session/context', { conversationId: CONVERSATION, sessionId: 'S1', cwd: '/tmp/p', model: 'opus' });
  assert.deepEqual(context.result, { totalTokens: 1200, maxTokens: 200000, model: 'opus', autoCompactThreshold: 180000, isAutoCompactEnabled: true, categories: [{ name: 'Messages', tokens: 1200, kind: 'used' }] });
  const fork = await client.request('session/fork', { conversationId: CONVERSATION, sessionId: 'S1', cwd: '/tmp/p', title: 'T (fork)' });
  assert.equal(fork.result.sessionId, 'S1-fork-all');
  const rollback = await client.request('session/rollback', { conversationId: CONVERSATION, sessionId: 'S1', cwd: '/tmp/p', upToMessageId: 'u0', title: 'T' });
  assert.equal(rollback.result.sessionId, 'S1-fork-u0');
  const account = await client.request('account/read', { cwd: '/tmp/p', configDir: '/tmp/slot' });
  assert.deepEqual(account.result.models, [{ value: 'opus', displayName: 'Opus', supportedEffortLevels: ['high'] }]);
  assert.deepEqual(account.result.commands, [{ name: 'compact' }]);
  assert.equal(account.result.subscription, true);
  client.close();
});

test('a saved history too long for one line fails its read with a sentence and the bridge keeps serving', async () => {
  const answer = (messages) => ({ jsonrpc: '2.0', id: 1, result: { messages } });
  const room = LINE_LIMIT - Buffer.byteLength(JSON.stringify(answer([{ text: '' }])));
  const long = 'x'.repeat(120_000_000);
  const cases = [
    { name: 'a line exactly at the limit', messages: [{ text: 'x'.repeat(room) }], fits: true },
    { name: 'a line one byte over', messages: [{ text: 'x'.repeat(room - 1) + 'é' }], fits: false },
    { name: 'more than a string holds', messages: Array(5).fill({ text: long }), fits: false },
  ];
  for (const { name, messages, fits } of cases) {
    const sdk = scriptedSdk(answered);
    sdk.getSessionMessages = async () => messages;
    const client = connect(sdk);
    const read = await client.request('session/read', { sessionId: 'S1', cwd: '/tmp/p' });
    if (fits) {
      assert.equal(client.lineBytes[0], LINE_LIMIT, name);
      assert.equal(read.result.messages[0].text.length, room, name);
    } else {
      assert.deepEqual(read.error, { code: FAILURE_CODE, message: "The Claude bridge's answer is larger than the 128 MB Quorl takes in one message." }, name);
    }
    const ok = await client.request('initialize', { protocolVersion: 2 });
    assert.equal(ok.result.protocolVersion, 2, name);
    client.close();
  }
});

test('bad requests are answered with -32000 and a sentence and the bridge keeps serving', async () => {
  const client = connect(scriptedSdk(answered));
  client.writeLine('this is not json');
  const bad = await client.waitFor((m) => m.error && m.id === null);
  assert.equal(bad.error.code, -32000);
  assert.match(bad.error.message, /not JSON\.$/);
  const unknown = await client.request('session/teleport', {});
  assert.deepEqual(unknown.error, { code: -32000, message: 'The Claude bridge does not answer session/teleport.' });
  const missing = await client.request('turn/start', { messageId: 'M' });
  assert.equal(missing.error.message, 'The request needs a working folder.');
  const ok = await client.request('initialize', { protocolVersion: 2 });
  assert.equal(ok.result.protocolVersion, 2);
  client.close();
});

test('the bridge script without its SDK answers one sentence and exits when its input closes', async () => {
  const script = fileURLToPath(new URL('../../resources/ClaudeBridge/bridge.mjs', import.meta.url));
  const child = spawn(process.execPath, [script], { env: { ...process.env, QUORL_CLAUDE_SDK: '/nonexistent/sdk.mjs' } });
  let out = '';
  child.stdout.on('data', (chunk) => (out += chunk));
  child.stdin.end('{"id":1,"method":"initialize","params":{"protocolVersion":2}}\n');
  const code = await new Promise((resolve) => child.on('exit', resolve));
  assert.equal(code, 0);
  assert.deepEqual(JSON.parse(out), { jsonrpc: '2.0', id: 1, error: { code: -32000, message: 'The Claude agent SDK is not installed next to the Claude bridge. Run scripts/setup to install it.' } });
});
