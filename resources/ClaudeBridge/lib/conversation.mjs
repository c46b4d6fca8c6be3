// One conversation of Quorl: one SDK session kept open across turns, its
// messages forwarded as "session/event", its activity as "session/state".
import { AsyncQueue } from './async_queue.mjs';
import { toolServer, TOOL_SERVER_NAME } from './tools.mjs';
import { sentence } from './jsonrpc.mjs';
import { accountEnvironment } from './account.mjs';

export class Conversation {
  #sdk;
  #notify;
  #forward;
  #approvals;
  #session = null;
  #settings = {};
  #queued = [];
  // The queued messages the agent says it took into the running turn: it
  // may take one that arrived during the turn into it, and then ends both
  // with one result.
  #taken = new Set();
  #tasks = new Map();
  #working = false;
  #starting = Promise.resolve();
  // Quorl closed the session for good, as its project closed: the work it
  // still had was stopped by the person, so its end is no failure.
  #dismissed = false;
  // The agent program's last line on its error output: when it stops, this
  // is its own reason, which the person needs more than an exit status.
  #lastErrorLine = null;

  constructor({ id, sdk, notify, forward, approvals }) {
    this.id = id;
    this.#sdk = sdk;
    this.#notify = notify;
    this.#forward = forward;
    this.#approvals = approvals;
    this.sessionId = null;
  }

  get resident() {
    return this.#session !== null;
  }

  get configDir() {
    return this.#settings.restartKey?.configDir ?? undefined;
  }

  get query() {
    return this.#session?.query ?? null;
  }

  // A turn may have to wait for its session to close or change model; one
  // sent meanwhile waits for it, so that messages reach the agent in the
  // order the person sent them and the closing session's end clears no
  // state of the one opened after it.
  startTurn(params) {
    const started = this.#starting.then(() => this.#startTurn(params));
    this.#starting = started.catch(() => {});
    return started;
  }

  async #startTurn(params) {
    const settings = turnSettings(params);
    if (this.#session && !this.#fits(settings, params.sessionId)) await this.close();
    this.#settings = settings;
    if (!this.#session) this.#open(params);
    else await this.#adjust(params);
    this.#queued.push(params.messageId);
    this.#working = true;
    this.#session.input.push(userMessage(params, this.sessionId));
    this.publishState();
    return { accepted: true, conversationId: this.id };
  }

  async interrupt() {
    this.#approvals.withdrawAll(this.id);
    if (this.#session) await this.#session.query.interrupt();
    return { interrupted: this.#session !== null };
  }

  async dismiss() {
    this.#dismissed = true;
    await this.close();
  }

  async close() {
    const session = this.#session;
    if (!session) return;
    this.#session = null;
    session.input.end();
    session.query.close?.();
    await session.done;
  }

  publishState() {
    const asking = this.#approvals.pendingFor(this.id) > 0;
    const loopState = asking ? 'requires_action' : this.#working ? 'running' : 'idle';
    this.#notify('session/state', {
      conversationId: this.id,
      resident: this.#session !== null,
      loopState,
      foreground: this.#working && !asking,
      pending: this.#queued.map((id, index) => ({ id, state: index === 0 ? 'started' : 'accepted' })),
      tasks: [...this.#tasks.values()],
    });
  }

  #fits(settings, sessionId) {
    if (typeof sessionId === 'string' && this.sessionId !== null && sessionId !== this.sessionId) return false;
    return JSON.stringify(settings.restartKey) === JSON.stringify(this.#settings.restartKey);
  }

  #open(params) {
    this.#lastErrorLine = null;
    const input = new AsyncQueue();
    const query = this.#sdk.query({ prompt: input, options: this.#options(params) });
    const session = { input, query, model: params.model, permissionMode: params.permissionMode };
    this.#session = session;
    if (typeof params.sessionId === 'string') this.sessionId = params.sessionId;
    session.done = this.#pump(session);
  }

  async #adjust(params) {
    const { query } = this.#session;
    if (typeof params.model === 'string' && params.model !== this.#session.model) {
      await query.setModel?.(params.model);
      this.#session.model = params.model;
    }
    if (typeof params.permissionMode === 'string' && params.permissionMode !== this.#session.permissionMode) {
      await query.setPermissionMode?.(params.permissionMode);
      this.#session.permissionMode = params.permissionMode;
    }
  }

  #options(params) {
    const options = {
      cwd: params.cwd,
      includePartialMessages: true,
      settingSources: ['user', 'project', 'local'],
      systemPrompt: { type: 'preset', preset: 'claude_code' },
      env: accountEnvironment(params.configDir),
      mcpServers: { ...mcpServers(params.mcpServers), [TOOL_SERVER_NAME]: this.#toolServer() },
      canUseTool: (tool, input, extra) => this.#ask(tool, input, extra),
      stderr: (data) => this.#heard(data),
    };
    if (this.#sdk.claudePath) options.pathToClaudeCodeExecutable = this.#sdk.claudePath;
    if (typeof params.sessionId === 'string') options.resume = params.sessionId;
    if (typeof params.instructions === 'string') options.systemPrompt.append = params.instructions;
    if (typeof params.model === 'string' && params.model !== '') options.model = params.model;
    if (typeof params.effort === 'string' && params.effort !== '') options.effort = params.effort;
    if (typeof params.projectRoot === 'string' && params.projectRoot !== params.cwd) {
      options.additionalDirectories = [params.projectRoot];
    }
    if (typeof params.permissionMode === 'string') {
      options.permissionMode = params.permissionMode;
      if (params.permissionMode === 'bypassPermissions') options.allowDangerouslySkipPermissions = true;
    }
    return options;
  }

  #heard(data) {
    const line = lastLine(data);
    if (line !== null) this.#lastErrorLine = line;
  }

  #withReason(params) {
    return this.#lastErrorLine === null ? params : { ...params, reason: this.#lastErrorLine };
  }

  #toolServer() {
    return toolServer(this.#sdk, {
      conversationId: this.id,
      context: () => ({ role: this.#settings.role, subject: this.#settings.subject }),
      forward: this.#forward,
    });
  }

  async #ask(tool, input, extra) {
    const answer = this.#approvals.ask(this.id, tool, input, extra);
    this.publishState();
    const result = await answer;
    this.publishState();
    return result;
  }

  async #pump(session) {
    try {
      for await (const message of session.query) this.#receive(message);
    } catch (error) {
      if (this.#session === session || this.#session === null) {
        this.#notify('session/error', this.#withReason({ conversationId: this.id, message: sentence(error) }));
      }
    }
    this.#ended(session);
  }

  #receive(message) {
    if (message === null || typeof message !== 'object') return;
    if (typeof message.session_id === 'string' && message.session_id !== '' && !message.parent_tool_use_id) {
      this.sessionId = message.session_id;
    }
    this.#notify('session/event', { conversationId: this.id, event: message });
    this.#trackTasks(message);
    this.#noteTaken(message);
    if (message.type === 'result') this.#turnEnded(message);
  }

  #turnEnded(result) {
    const usage = result.usage ?? {};
    this.#notify('session/usage', {
      conversationId: this.id,
      input: usage.input_tokens,
      output: usage.output_tokens,
      cacheRead: usage.cache_read_input_tokens,
      cacheWrite: usage.cache_creation_input_tokens,
    });
    this.#finishTaken();
    this.#working = this.#queued.length > 0;
    this.publishState();
  }

  #noteTaken(message) {
    if (message.type === 'command_lifecycle' && typeof message.command_uuid === 'string' && message.state !== 'queued') {
      this.#taken.add(message.command_uuid);
    } else if (message.type === 'system' && message.subtype === 'status' && Array.isArray(message.user_message_uuids)) {
      for (const id of message.user_message_uuids) if (typeof id === 'string') this.#taken.add(id);
    }
  }

  // Every message the turn took is done; an agent that names none ends the
  // first one queued.
  #finishTaken() {
    const before = this.#queued.length;
    this.#queued = this.#queued.filter((id) => !this.#taken.has(id));
    if (this.#queued.length === before) this.#queued.shift();
    this.#taken.clear();
  }

  #trackTasks(message) {
    if (message.type !== 'system' || typeof message.task_id !== 'string') return;
    if (message.subtype === 'task_started') {
      this.#tasks.set(message.task_id, {
        id: message.task_id,
        description: typeof message.description === 'string' ? message.description : 'Background task',
      });
      this.publishState();
    } else if (message.subtype === 'task_notification') {
      this.#tasks.delete(message.task_id);
      this.publishState();
    }
  }

  #ended(session) {
    const current = this.#session === session;
    const unfinished = this.#working && !this.#dismissed;
    if (current) this.#session = null;
    this.#approvals.withdrawAll(this.id);
    this.#queued = [];
    this.#taken.clear();
    this.#tasks.clear();
    this.#working = false;
    this.#notify('session/ended', unfinished ? this.#withReason({ conversationId: this.id, unfinished }) : { conversationId: this.id, unfinished });
  }
}

function turnSettings(params) {
  const restartKey = {
    cwd: params.cwd,
    configDir: params.configDir ?? null,
    instructions: params.instructions ?? null,
    effort: params.effort ?? null,
    projectRoot: params.projectRoot ?? null,
    mcpServers: params.mcpServers ?? null,
    role: params.role ?? null,
  };
  return { restartKey, role: params.role, subject: params.subject };
}

// The last line that says something, cut to what a notice can show.
const REASON_LIMIT = 300;

function lastLine(data) {
  const lines = String(data).split(/\r?\n/).map((line) => line.trim()).filter((line) => line !== '');
  if (lines.length === 0) return null;
  const line = lines[lines.length - 1];
  if (line.length <= REASON_LIMIT) return line;
  // The limit counts UTF-16 units; a character of two must not be split, or
  // the reason would carry half of it.
  const cut = line.slice(0, REASON_LIMIT - 1);
  return `${isHighSurrogate(cut.charCodeAt(cut.length - 1)) ? cut.slice(0, -1) : cut}…`;
}

function isHighSurrogate(unit) {
  return unit >= 0xd800 && unit <= 0xdbff;
}

function mcpServers(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? value : {};
}

function userMessage(params, sessionId) {
  const content = Array.isArray(params.content) ? params.content : params.text;
  return {
    type: 'user',
    message: { role: 'user', content },
    parent_tool_use_id: null,
    session_id: sessionId ?? '',
    uuid: params.messageId,
  };
}
