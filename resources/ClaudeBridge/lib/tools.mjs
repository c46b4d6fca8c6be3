// Quorl's lifecycle tools, offered to the agent as an in-process MCP server.
// Quorl itself decides who may call what; the bridge only forwards each call
// as "tool/call" and hands back the answer or the refusal.

import { readFileSync } from 'node:fs';

export const TOOL_SERVER_NAME = 'quorl';

// One catalogue, read by Quorl as well: names, the roles that may call each
// tool (null: every role), the description the agent reads and the JSON
// Schema of its arguments.
const { tools: catalogue } = JSON.parse(readFileSync(new URL('./tool-catalogue.json', import.meta.url), 'utf8'));

export function toolNamesFor(role) {
  return catalogue
    .filter(({ roles }) => roles === null || (typeof role === 'string' && roles.includes(role)))
    .map(({ name }) => name);
}

export function toolCatalogue() {
  return catalogue;
}

// The shape the SDK takes: an object of the tool's keys, each offered to the
// agent with its JSON Schema as written in the catalogue. Every key accepts
// any value or none and unknown keys pass, so that a call breaking the schema reaches
// Quorl, whose refusal names the argument in one sentence, instead of the
// SDK's list of validation issues.
export function inputShape(z, input) {
  const shape = {};
  for (const [key, schema] of Object.entries(input.properties ?? {})) shape[key] = z.unknown().optional().meta(schema);
  return z.looseObject(shape).meta({ required: input.required ?? [] });
}

// `context()` gives the conversation's current role and subject, which the
// application sent with the latest turn.
export function toolServer(sdk, { conversationId, context, forward }) {
  const names = new Set(toolNamesFor(context().role));
  const tools = catalogue
    .filter(({ name }) => names.has(name))
    .map(({ name, description, input }) =>
      sdk.tool(name, description, inputShape(sdk.z, input), (args) =>
        callTool({ conversationId, name, args, context, forward }),
      ),
    );
  return sdk.createSdkMcpServer({ name: TOOL_SERVER_NAME, version: '1.0.0', tools });
}

export async function callTool({ conversationId, name, args, context, forward }) {
  const { role, subject } = context();
  const params = { conversationId, tool: name, arguments: isObject(args) ? args : {} };
  if (typeof role === 'string') params.role = role;
  if (isObject(subject)) params.subject = subject;
  try {
    const result = await forward('tool/call', params);
    return { content: [{ type: 'text', text: JSON.stringify(result ?? null) }] };
  } catch (error) {
    return { content: [{ type: 'text', text: error.message }], isError: true };
  }
}

function isObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}
