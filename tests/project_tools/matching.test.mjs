import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { answer, globMatcher } from '../../resources/ProjectTools/matching.mjs';

const script = fileURLToPath(new URL('../../resources/ProjectTools/matching.mjs', import.meta.url));

function run(request) {
  return spawnSync(process.execPath, [script], { input: typeof request === 'string' ? request : JSON.stringify(request), encoding: 'utf8' });
}

function project(files) {
  const root = mkdtempSync(path.join(tmpdir(), 'matching-'));
  for (const file of files) {
    mkdirSync(path.dirname(path.join(root, file)), { recursive: true });
    writeFileSync(path.join(root, file), 'x');
  }
  return root;
}

test('globs follow the written rules', () => {
  const cases = [
    ['src/*.ts', 'src/a.ts', true],
    ['src/*.ts', 'src/deep/a.ts', false],
    ['src/**', 'src/deep/a.ts', true],
    ['**/*.md', 'README.md', true],
    ['**/*.md', 'docs/x/y.md', true],
    ['*.{ts,tsx}', 'a.tsx', true],
    ['*.{ts,tsx}', 'a.js', false],
    ['*', '.env', true],
    ['src/**', 'SRC/a.ts', false],
    ['./src/?.ts', 'src/a.ts', true],
    ['src/[ab].ts', 'src/c.ts', false],
    ['a+b(1).md', 'a+b(1).md', true],
  ];
  for (const [glob, candidate, expected] of cases) {
    assert.equal(globMatcher([glob])(candidate), expected, `${glob} against ${candidate}`);
  }
});

test('classify answers from the strings alone and covering per group', () => {
  assert.deepEqual(answer({ files: ['src/a.ts', 'docs/b.md', 'src/c.md'], groups: [['**/*.md'], [], ['src/**']] }), {
    groups: [[1, 2], [], [0, 2]],
  });
  assert.deepEqual(answer({ project: '/nowhere', globs: ['src/a.ts'], groups: [['src/**'], ['lib/**']] }), {
    covering: [true, false],
  });
});

test('scan skips the tool folders and what git ignores', () => {
  const root = project(['src/a.ts', 'src/b.ts', 'node_modules/x/a.ts', '.quorl/p.ts', 'build/out.ts', '.hidden.ts']);
  try {
    assert.deepEqual(answer({ project: root, globs: ['**/*.ts'] }).paths, ['.hidden.ts', 'build/out.ts', 'src/a.ts', 'src/b.ts']);
    execFileSync('git', ['init', '-q', root]);
    writeFileSync(path.join(root, '.gitignore'), 'build/\n');
    assert.deepEqual(answer({ project: root, globs: ['**/*.ts'] }).paths, ['.hidden.ts', 'src/a.ts', 'src/b.ts']);
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
});

test('the script answers one JSON object or fails with one sentence', () => {
  const ok = run({ files: ['a.md'], groups: [['*.md']] });
  assert.equal(ok.status, 0);
  assert.deepEqual(JSON.parse(ok.stdout), { groups: [[0]] });
  const bad = run('not json');
  assert.equal(bad.status, 1);
  assert.equal(bad.stdout, 'The matcher request is not valid JSON.\n');
  const wrong = run({ files: 'a', groups: [] });
  assert.equal(wrong.stdout, "The matcher request's files must be a list of texts.\n");
});
