// Stands in for the project matcher script; FAKE_MATCHER_MODE picks how it
// answers, so the client's handling of each kind of reply can be proven.
import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';

const mode = process.env.FAKE_MATCHER_MODE ?? 'echo';
// Ends before reading the request, so a large one cannot be written whole.
if (mode === 'unread') process.exit(4);
const chunks = [];
for await (const chunk of process.stdin) chunks.push(chunk);
const request = JSON.parse(Buffer.concat(chunks).toString('utf8'));

switch (mode) {
  case 'echo':
    process.stdout.write(JSON.stringify({ paths: [JSON.stringify(request)] }));
    break;
  case 'environment':
    process.stdout.write(JSON.stringify({ paths: [process.env.NODE_OPTIONS ?? 'absent', process.env.FAKE_MATCHER_OTHER ?? 'absent'] }));
    break;
  case 'sentence':
    process.stdout.write('These globs could not be read.\n');
    process.exitCode = 1;
    break;
  case 'silent':
    process.exitCode = 3;
    break;
  case 'killed':
    // As the system ends a script it finds out of memory; "talking" has
    // written half a reply first.
    if (process.env.FAKE_MATCHER_TALKING) process.stdout.write('{"paths":[');
    process.kill(process.pid, 'SIGKILL');
    break;
  case 'warning':
    process.stderr.write('(node) warning: something\n');
    process.stdout.write('{"paths":[]}');
    break;
  case 'sized': {
    const reply = '{"paths":[]}';
    process.stdout.write(reply + ' '.repeat(Number(process.env.FAKE_MATCHER_SIZE) - reply.length));
    break;
  }
  case 'reply':
    process.stdout.write(process.env.FAKE_MATCHER_REPLY);
    break;
  case 'grandchild':
    // A helper that inherits the output pipe and outlives the script's
    // own death. One that is not killed writes to FAKE_MATCHER_RECORD, when
    // set, that it slept out.
    {
      const script = 'sleep 60; [ -z "$FAKE_MATCHER_RECORD" ] || echo slept out > "$FAKE_MATCHER_RECORD"';
      const helper = spawn('/bin/sh', ['-c', script], { stdio: ['ignore', 'inherit', 'inherit'] });
      writeFileSync(process.env.FAKE_MATCHER_PIDFILE, String(helper.pid));
    }
    setInterval(() => {}, 1000);
    break;
  default:
    process.stdout.write(`Unknown fake matcher mode ${mode}.\n`);
    process.exitCode = 2;
}
