// The tool catalogue as the real agent SDK offers it: the SDK installed
// next to the bridge (scripts/setup) builds each role's in-process tool
// server, and an MCP client lists and calls its tools as the agent does.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';
import { toolCatalogue, toolNamesFor, toolServer } from '../../resources/ClaudeBridge/lib/tools.mjs';

const bridgeRequire = createRequire(new URL('../../resources/ClaudeBridge/package.json', import.meta.url));
const load = async (name) => import(pathToFileURL(bridgeRequire.resolve(name)).href);

let sdk;
let mcp;
try {
  sdk = await load('@anthropic-ai/claude-agent-sdk');
  sdk = { ...sdk, z: sdk.z ?? (await load('zod')).z };
  const sdkRequire = createRequire(bridgeRequire.resolve('@anthropic-ai/claude-agent-sdk'));
  const from = async (path) => import(pathToFileURL(sdkRequire.resolve(path)).href);
  mcp = {
    Client: (await from('@modelcontextprotocol/sdk/client/index.js')).Client,
    InMemoryTransport: (await from('@modelcontextprotocol/sdk/inMemory.js')).InMemoryTransport,
  };
} catch {
  sdk = undefined;
}
const skip = sdk ? false : 'the agent SDK is not installed next to the bridge (run scripts/setup)';

const ROLES = [undefined, 'planner', 'developer', 'coordinator', 'project_manager', 'pattern_checker', 'retro', 'release_agent'];

async function connected(role, forward) {
  const server = toolServer(sdk, { conversationId: 'C1', context: () => ({ role }), forward });
  const [ours, theirs] = mcp.InMemoryTransport.createLinkedPair();
  await server.instance.connect(ours);
  const client = new mcp.Client({ name: 'agent', version: '1.0.0' });
  await client.connect(theirs);
  return client;
}

test('each role is offered exactly its tools, with their descriptions and schemas', { skip }, async () => {
  const byName = new Map(toolCatalogue().map((entry) => [entry.name, entry]));
  for (const role of ROLES) {
    const client = await connected(role, async () => ({}));
    const { tools } = await client.listTools();
    assert.deepEqual(tools.map((t) => t.name), toolNamesFor(role), `role ${role}`);
    for (const offered of tools) {
      const entry = byName.get(offered.name);
      assert.equal(offered.description, entry.description);
      const { $schema, additionalProperties, ...schema } = offered.inputSchema;
      assert.deepEqual(schema, entry.input, `${offered.name} as ${role}`);
      assert.deepEqual(additionalProperties, {}, 'unknown keys reach Quorl, which refuses them by name');
    }
    await client.close();
  }
});

test("a call that breaks the schema reaches Quorl, and its refusal reaches the agent as one sentence", { skip }, async () => {
  const forwarded = [];
  const client = await connected('developer', async (method, params) => {
    forwarded.push({ method, params });
    throw new Error(`${params.tool}: about must be an object.`);
  });
  for (const args of [{ about: 3 }, {}, { text: ['a'], colour: 'red' }]) {
    const result = await client.callTool({ name: 'note', arguments: args });
    assert.equal(result.isError, true);
    assert.deepEqual(result.content, [{ type: 'text', text: 'note: about must be an object.' }]);
  }
  assert.deepEqual(forwarded.map((f) => f.params.arguments), [{ about: 3 }, {}, { text: ['a'], colour: 'red' }]);
  assert.ok(forwarded.every((f) => f.method === 'tool/call' && f.params.role === 'developer'));
  await client.close();
});
