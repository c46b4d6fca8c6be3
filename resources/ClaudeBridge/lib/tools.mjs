// Quorl's lifecycle tools, offered to the agent as an in-process MCP server.
// Quorl itself decides who may call what; the bridge only forwards each call
// as "tool/call" and hands back the answer or the refusal.

export const TOOL_SERVER_NAME = 'quorl';

const OPEN = null;
const catalogue = [
  ['note', OPEN, 'Write a note into the lifecycle record.'],
  ['ask', OPEN, 'Ask the person or the responsible role a question.'],
  ['answer_question', ['coordinator', 'project_manager'], 'Answer a question that was asked.'],
  ['message', ['coordinator', 'project_manager'], 'Send a message to another agent conversation.'],
  ['defer_to_item', OPEN, 'Defer this work to a backlog item.'],
  ['write_item', ['planner'], 'Write a backlog item.'],
  ['record_finding', ['planner'], 'Record a planning finding.'],
  ['propose_outcome', ['planner'], 'Propose an outcome.'],
  ['write_subtasks', ['developer'], "Write the story's subtasks."],
  ['record_prototype', ['planner'], 'Record a prototype.'],
  ['record_show', ['developer', 'planner'], 'Record a show for the person to judge.'],
  ['reopen_signoff', ['developer'], 'Reopen a sign-off.'],
  ['complete_build', ['developer'], 'Mark the build complete.'],
  ['complete_review', ['developer'], 'Mark the review complete.'],
  ['change_tests', ['developer', 'coordinator'], 'Change the tests of a story.'],
  ['run_gate', ['developer', 'coordinator', 'release_agent'], 'Run a gate.'],
  ['cancel_gate', ['developer', 'coordinator', 'release_agent'], 'Cancel a running gate.'],
  ['merge', ['developer'], "Merge the story's work."],
  ['report_review', ['pattern_checker'], 'Report a pattern review.'],
  ['write_story', ['planner'], 'Write a story.'],
  ['write_plan', ['planner'], 'Write the plan.'],
  ['submit_plan', ['planner'], 'Submit the plan.'],
  ['re_plan', ['coordinator'], 'Ask for the plan to be changed.'],
  ['freshness_check', ['coordinator'], 'Check that the plan is still fresh.'],
  ['drop_story', ['coordinator'], 'Drop a story.'],
  ['start_retro', ['coordinator'], 'Start the retro of the epic.'],
  ['write_report_card', ['retro'], 'Write the report card.'],
  ['propose_test', ['developer', 'planner', 'coordinator', 'project_manager'], 'Propose a test.'],
  ['approve_test', ['project_manager'], 'Approve a proposed test.'],
  ['retire_test', ['project_manager'], 'Retire a test.'],
  ['set_scope', ['project_manager'], 'Set the scope.'],
  ['set_surface', ['project_manager'], 'Set a surface.'],
  ['set_release_gate', ['project_manager'], 'Set the release gate.'],
  ['set_deployment', ['project_manager'], 'Set the deployment.'],
  ['released', ['release_agent'], 'Report the release as done.'],
  ['finding', ['project_manager'], 'Record a finding.'],
  ['finding_done', ['project_manager'], 'Mark a finding done.'],
  ['read_record', OPEN, 'Read a lifecycle record.'],
  ['start_planning', ['project_manager'], 'Start planning.'],
  ['set_project_settings', ['project_manager'], 'Change the project settings.'],
  ['resolve_setup', ['project_manager'], 'Resolve a project setup item.'],
  ['register_service', OPEN, 'Register a running service.'],
  ['unregister_service', OPEN, 'Unregister a service.'],
  ['service_started', OPEN, 'Report that a service has started.'],
];

export function toolNamesFor(role) {
  return catalogue
    .filter(([, roles]) => roles === OPEN || (typeof role === 'string' && roles.includes(role)))
    .map(([name]) => name);
}

// `context()` gives the conversation's current role and subject, which the
// application sent with the latest turn.
export function toolServer(sdk, { conversationId, context, forward }) {
  const loose = sdk.z.looseObject({});
  const names = new Set(toolNamesFor(context().role));
  const tools = catalogue
    .filter(([name]) => names.has(name))
    .map(([name, , description]) =>
      sdk.tool(name, description, loose, (args) => callTool({ conversationId, name, args, context, forward })),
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
