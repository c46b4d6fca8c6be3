import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { answer, globMatcher } from '../../resources/ProjectTools/matching.mjs';

const script = fileURLToPath(new URL('../../resources/ProjectTools/matching.mjs', import.meta.url));

function run(request, options = {}) {
  return spawnSync(process.execPath, [script], {
    input: typeof request === 'string' ? request : JSON.stringify(request),
    encoding: 'utf8',
    ...options,
  });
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
    ['docs/[]]*.md', 'docs/]notes.md', true],
    ['docs/[]]*.md', 'docs/notes.md', false],
    ['[!a]*', 'b.md', true],
    ['[!a]*', 'a.md', false],
    ['src/[a-c]?.ts', 'src/b1.ts', true],
    ['src[/]a', 'src/a', false],
    ['\\*.md', '*.md', true],
    ['\\*.md', 'a.md', false],
    ['{src,lib/{x,y}}/*.ts', 'lib/y/a.ts', true],
    ['{src,lib/{x,y}}/*.ts', 'lib/z/a.ts', false],
    ['src/{a,b', 'src/{a,b', true],
    ['**/a/**/b.md', 'a/b.md', true],
    ['**/a/**/b.md', 'x/a/y/z/b.md', true],
    ['**/a/**/b.md', 'x/ab.md', false],
    // The literal text at either end refuses a path early, but only where
    // it must stand: "**/" may stand for nothing, and an escaped star is no
    // wildcard.
    ['**/', '', true],
    ['**/b', 'b', true],
    ['a/**/b', 'a/b', true],
    ['a*/b', 'ax/b', true],
    ['\\*b', '*b', true],
    ['{a,b}c', 'bc', true],
    ['src/*.ts', 'src/a.tsx', false],
    ['src/*.ts', 'lib/a.ts', false],
    // Characters beyond ASCII, one of them outside the basic plane, are one
    // character each.
    ['docs/?.md', 'docs/\u00e9.md', true],
    ['docs/?.md', 'docs/\u{1F600}.md', true],
    ['docs/??.md', 'docs/\u{1F600}.md', false],
    ['[\u00e0-\u00ff]*', '\u00e9t\u00e9', true],
  ];
  for (const [glob, candidate, expected] of cases) {
    const { matches, problems } = globMatcher([glob]);
    assert.deepEqual(problems, [], glob);
    assert.equal(matches(candidate), expected, `${glob} against ${candidate}`);
    // Asked again, from what the first answer left behind.
    assert.equal(matches(candidate), expected, `${glob} against ${candidate}, again`);
  }
});

test('a glob that cannot be read is its own group\'s problem and the rest of the answer stands', () => {
  const cases = [
    ['[z-a]*', 'The glob \u201c[z-a]*\u201d cannot be read: the range z-a runs backwards.'],
    ['docs/*\\', 'The glob \u201cdocs/*\\\u201d cannot be read: it ends in an unfinished "\\".'],
    ['[[:word:]]*', 'The glob \u201c[[:word:]]*\u201d cannot be read: [:word:] is not a character class.'],
    ['[[::]]', 'The glob \u201c[[::]]\u201d cannot be read: [::] is not a character class.'],
    ['a'.repeat(4097), `The glob \u201c${'a'.repeat(4096)}\u2026\u201d cannot be read: it is longer than 4,096 characters.`],
  ];
  for (const [glob, sentence] of cases) {
    const reply = run({ files: ['docs/a.md', 'src/b.ts'], groups: [['src/**'], [glob, 'docs/*.md'], ['lib/**']] });
    assert.equal(reply.status, 0, reply.stdout);
    assert.deepEqual(JSON.parse(reply.stdout), { groups: [[1], [0], []], problems: [[], [sentence], []] });
    assert.deepEqual(answer({ project: '/nowhere', globs: ['docs/a.md'], groups: [[glob], ['docs/**']] }), {
      covering: [false, true],
      problems: [[sentence], []],
    });
  }
});

test('a glob of many nested stars answers in time linear in the path', () => {
  // Backtracking takes tens of seconds on the path with a "/", which it
  // refuses only once every way of placing the segment's stars has failed;
  // the limit only keeps a return of that fault from hanging the suite.
  // Each path ends as its glob does, so that the automaton answers, not the
  // check of the glob's literal end.
  const candidates = [`${'a'.repeat(59)}b`, `${'a'.repeat(59)}/b`, `${'a'.repeat(5)}b`];
  const groups = [['**a**a**a**a**a**a**a**b'], ['*a*a*a*a*a*a*a*b']];
  const reply = run({ files: candidates, groups }, { timeout: 10_000 });
  assert.equal(reply.error, undefined);
  assert.deepEqual(JSON.parse(reply.stdout).groups, [[0, 1], [0]]);
});

// Letters from a maximal shift register of ten bits: every run of ten of
// them differs from the others.
function shiftRegisterLetters(count) {
  let register = 1;
  let letters = '';
  for (let index = 0; index < count; index += 1) {
    const bit = ((register >> 9) ^ (register >> 6)) & 1;
    register = ((register << 1) | bit) & 1023;
    letters += bit ? 'a' : 'b';
  }
  return letters;
}

test('a glob whose paths lead through more sets of states than are kept answers as one that keeps them all', () => {
  // The set after each letter tells where the last ten letters hold an "a":
  // these letters lead through nearly 600 sets, more than the 512 kept.
  const letters = shiftRegisterLetters(600);
  const files = [`${letters}abbbbbbbbb`, `${letters}baaaaaaaaa`, 'x/a123456789', 'a/bbbbbbbbb', 'aaaaaaaaa'];
  const reply = run({ files, groups: [['**a?????????']] }, { timeout: 10_000 });
  assert.equal(reply.status, 0, reply.stdout);
  const expected = files.flatMap((file, index) => (file.at(-10) === 'a' && !file.slice(-9).includes('/') ? [index] : []));
  assert.deepEqual(JSON.parse(reply.stdout), { groups: [expected], problems: [[]] });
  assert.notDeepEqual(expected, []);
});

// Paths of random letters, so that a glob counting characters after an
// "a" meets new sets of its states at almost every character.
function scatteredPaths(count) {
  let seed = 7;
  return Array.from({ length: count }, () => {
    let letters = '';
    for (let index = 0; index < 40; index += 1) {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      letters += seed < 1073741824 ? 'a' : 'b';
    }
    return `src/${letters}.ts`;
  });
}

test('a glob too long, too deep, slow to read or costly to match answers for its own group alone', () => {
  const unreadable = (glob, reason) => `The glob \u201c${glob}\u201d cannot be read: ${reason}.`;
  const nested = `${'{'.repeat(4000)}a${'}'.repeat(4000)}`;
  const deepest = `${'{'.repeat(2047)}a${'}'.repeat(2047)}`;
  const unclosed = `${'{'.repeat(1500)}${'['.repeat(1500)}`;
  const longUnclosed = `${'{'.repeat(3000)}${'['.repeat(3000)}`;
  const counting = `**a${'?'.repeat(12)}`;
  const files = [...scatteredPaths(20_000), 'a', unclosed, 'lib/x.md'];
  const at = (file) => files.indexOf(file);
  const cases = [
    // The glob, the files it matches, the sentences of its group.
    [nested, [], [unreadable(`${nested.slice(0, 4096)}\u2026`, 'it is longer than 4,096 characters')]],
    [deepest, [at('a')], []],
    [unclosed, [at(unclosed)], []],
    [longUnclosed, [], [unreadable(`${longUnclosed.slice(0, 4096)}\u2026`, 'it is longer than 4,096 characters')]],
    [counting, [], [`The glob \u201c${counting}\u201d cannot be matched: it takes more work to match than one glob may have.`]],
  ];
  // Each glob shares its group with one that still counts. The limit only
  // keeps a return of a slow glob from hanging the suite.
  const groups = [['lib/*.md'], ...cases.map(([glob]) => [glob, 'lib/*.md'])];
  const reply = run({ files, groups }, { timeout: 10_000 });
  assert.equal(reply.error, undefined);
  assert.equal(reply.status, 0, reply.stdout.slice(0, 200));
  const answered = JSON.parse(reply.stdout);
  assert.deepEqual(answered.groups, [[at('lib/x.md')], ...cases.map(([, found]) => [...found, at('lib/x.md')])]);
  assert.deepEqual(answered.problems, [[], ...cases.map(([, , sentences]) => sentences)]);
});

test('a folder stands for the files inside it, which a glob covers when one of them could match', () => {
  const root = project([
    'src/a.ts', 'src/cart/b.ts', 'src/cart/view.tsx', 'src/cart/deep/c.ts', 'src/cartoon/d.ts', 'docs/e.md', 'lib/f.js',
  ]);
  const cases = [
    // The folder ("" for the project), a glob, whether it covers the folder.
    ['src/cart', 'src/**', true],
    ['src/cart', 'src/**/*.ts', true],
    ['src/cart', 'src/cart/*.tsx', true],
    ['src/cart', '**/*.ts', true],
    ['src/cart', 'src/cart/deep/*.ts', true],
    ['src/cart', 'src/car?/**', true],
    ['src/cart', '**/deep/**', true],
    ['src/cart', '{lib,src/cart}/*.ts', true],
    ['src/cart', 'src', true],
    ['src/cart', 'src/cart/', true],
    ['src/cart', 'src/*.ts', false],
    ['src/cart', 'src/cartoon/**', false],
    ['src/cart', 'lib/**', false],
    ['src/cart', '*.ts', false],
    ['src/cart/deep', 'src/cart/*.ts', false],
    ['src/cart/deep', 'src/*/view.tsx', false],
    ['src/cart/deep', 'src/cart/**/*.ts', true],
    ['src/cart/deep', 'src/*/deep/c.ts', true],
    ['src/cart/deep', 'src/cart', true],
    ['', 'docs/*.md', true],
    ['', 'src/*.ts', true],
  ];
  try {
    for (const [folder, glob, covered] of cases) {
      const inside = (file) => folder === '' || file.startsWith(`${folder}/`);
      // The table holds for the project's real files...
      assert.equal(answer({ project: root, globs: [glob] }).paths.some(inside), covered, `${glob} in ${root}/${folder}`);
      // ...and the script tells it from the folder alone.
      const scope = folder === '' ? '**' : `${folder}/**`;
      const reply = run({ project: root, globs: [scope], groups: [[glob]] });
      assert.equal(reply.status, 0, reply.stdout);
      assert.deepEqual(JSON.parse(reply.stdout), { covering: [covered], problems: [[]] }, `${glob} covering ${scope}`);
    }
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
});

test("globs match the files git's glob pathspecs match", () => {
  const root = project([
    'README.md', 'Notes.md', '1st.txt', '.env', '_private.js', 'my notes.md', 'src/a.ts', 'src/b1.ts', 'src/Cart.ts',
    'src/cart/b.ts', 'src/cart/view.tsx', 'src/cart/deep/c.ts', 'srcx/a.ts', 'docs/guide.md', 'docs/API.md',
    'lib/a[1].js', 'lib/a1.js', 'lib/x-y.js', 'lib/x.y.js',
  ]);
  const globs = [
    'src', 'docs/', 'src/cart', 'src/cart/', 'sr', 'src/c', 'src/**', 'src/*', '**/*.ts', '*.md', '**/cart/**', 'src/**/b.ts',
    '?st.txt', 'lib/a[1].js', '[[:upper:]]*', '**/[[:upper:]]*.md', '[[:digit:]]*', 'src/[[:lower:]][[:digit:]].ts',
    '[![:alpha:]]*', '[^[:alnum:]]*', '**/*[[:space:]]*', '**/*[[:blank:]]*', '[[:punct:]]*', '[[:alnum:]_]*',
    'lib/x[[:punct:]]y.js', 'lib/x[[:alpha:]-]y.js', 'src/[[:alpha:][:digit:]]?.ts', '**/*[[:cntrl:]]*', '**/[[:graph:]]*[[:print:]].md',
    'lib/*[[:xdigit:]].js', 'src/[[:upper:]a]*',
  ];
  try {
    execFileSync('git', ['init', '-q', root]);
    execFileSync('git', ['-C', root, 'add', '.']);
    for (const glob of globs) {
      const listed = execFileSync('git', ['-C', root, 'ls-files', '-z', '--', `:(glob)${glob}`], { encoding: 'utf8' });
      const { paths, problems } = answer({ project: root, globs: [glob] });
      assert.deepEqual(problems, [], glob);
      assert.deepEqual(paths, listed.split('\0').filter((file) => file !== ''), glob);
    }
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
});

test('classify answers from the strings alone and covering per group', () => {
  assert.deepEqual(answer({ files: ['src/a.ts', 'docs/b.md', 'src/c.md'], groups: [['**/*.md'], [], ['src/**']] }), {
    groups: [[1, 2], [], [0, 2]],
    problems: [[], [], []],
  });
  assert.deepEqual(answer({ project: '/nowhere', globs: ['src/a.ts'], groups: [['src/**'], ['lib/**']] }), {
    covering: [true, false],
    problems: [[], []],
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

test('classify answers as trying every glob on every file would, in any order of the files', () => {
  // Unsorted, with neighbours of the globs' literal ends on either side,
  // leading slashes, a repeated file and characters beyond ASCII.
  const files = [
    'src/b.ts', 'src', 'src/', 'sr', 'src0/a.ts', '/src/a.ts', './lib/x/part3/a.ts', 'lib/x/part13/a.ts',
    'docs/a.md', 'src/b.ts', 'a.ts', 'lib/part3/b.tsx', 'src/\u00e9.ts', 'src/\u{1F600}/c.md', 'zz', '',
  ];
  const globLists = [
    ['src/**'], ['src/*.ts'], ['**/part3/*.ts'], ['**/*.ts', 'src/**'], ['*.ts'], ['src'], ['**'], ['lib/**', '**/*.md'],
    ['src/**'], ['**/part3/*.ts', '**/part3/*.ts'], ['sr?'], ['{src,lib}/**/*.ts'], ['**/*.md'], [],
  ];
  for (const order of [files, [...files].reverse(), [...files].sort()]) {
    const expected = globLists.map((globs) => {
      const { matches } = globMatcher(globs);
      return order.flatMap((file, index) => (matches(file) ? [index] : []));
    });
    assert.deepEqual(answer({ files: order, groups: globLists }).groups, expected);
  }
});

test('the script answers one JSON object or fails with one sentence', () => {
  const ok = run({ files: ['a.md'], groups: [['*.md']] });
  assert.equal(ok.status, 0);
  assert.deepEqual(JSON.parse(ok.stdout), { groups: [[0]], problems: [[]] });
  const bad = run('not json');
  assert.equal(bad.status, 1);
  assert.equal(bad.stdout, 'The matcher request is not valid JSON.\n');
  const wrong = run({ files: 'a', groups: [] });
  assert.equal(wrong.stdout, "The matcher request's files must be a list of texts.\n");
});

test("the listing's git runs no command of the repository and lists no other repository", () => {
  const root = project(['src/a.ts']);
  const other = project(['lib/elsewhere.ts']);
  try {
    for (const folder of [root, other]) {
      execFileSync('git', ['init', '-q', folder]);
      execFileSync('git', ['-C', folder, 'add', '.']);
    }
    const marker = path.join(root, 'monitor-ran');
    const monitor = path.join(root, 'monitor.sh');
    writeFileSync(monitor, `#!/bin/sh\ntouch '${marker}'\n`);
    chmodSync(monitor, 0o755);
    execFileSync('git', ['-C', root, 'config', 'core.fsmonitor', monitor]);
    const reply = run(
      { project: root, globs: ['**/*.ts'] },
      { env: { ...process.env, GIT_DIR: path.join(other, '.git'), GIT_WORK_TREE: other } },
    );
    assert.equal(reply.status, 0, reply.stdout);
    assert.deepEqual(JSON.parse(reply.stdout).paths, ['src/a.ts']);
    assert.equal(existsSync(marker), false);
  } finally {
    rmSync(root, { recursive: true, force: true });
    rmSync(other, { recursive: true, force: true });
  }
});
