// Quorl's project matcher: tells which files the globs of a pattern or a
// principle govern. Quorl runs it once per question as
//   node --max-old-space-size=128 matching.mjs
// and writes one JSON request to its standard input; it answers with one
// JSON object on standard output, or with one sentence and exit status 1.
//
// Rules (the agents' manual repeats them):
// - Globs match project-relative paths with "/" separators: "*" and "?"
//   stay inside one path segment, "**" spans segments, "{a,b}" offers
//   alternatives and "[abc]" one of the characters. Dot files are matched
//   like any other file, and matching is case-sensitive. A leading "./" or
//   "/" of a glob or a path is ignored.
// - scan {project, globs} -> {paths}: walks the project, skipping ".git",
//   "node_modules", ".build", "DerivedData" and ".quorl" and, in a git
//   repository, the files its ignore rules exclude; lists the files any glob
//   matches, sorted.
// - covering {project, globs: paths, groups} -> {covering}: per group,
//   whether at least one given path matches one of the group's globs.
// - classify {files, groups} -> {groups}: per group, the indices of the
//   given strings that one of its globs matches; no file is touched.

import { execFileSync } from 'node:child_process';
import { readdirSync } from 'node:fs';
import path from 'node:path';

const skippedFolders = new Set(['.git', 'node_modules', '.build', 'DerivedData', '.quorl']);

function withoutLeadingSlashes(text) {
  return text.replace(/^(\.\/|\/)+/, '');
}

function escapeForPattern(character) {
  return /[\\^$.*+?()[\]{}|/]/.test(character) ? `\\${character}` : character;
}

// The regular expression source of a glob, from position `start` up to an
// unmatched "}" or "," when `insideBraces`.
function globSource(glob, start, insideBraces) {
  let source = '';
  let index = start;
  while (index < glob.length) {
    const character = glob[index];
    if (insideBraces && (character === '}' || character === ',')) break;
    if (character === '*') {
      if (glob[index + 1] === '*') {
        const atStart = index === 0 || glob[index - 1] === '/';
        if (atStart && glob[index + 2] === '/') {
          source += '(?:.*/)?';
          index += 3;
        } else {
          source += '.*';
          index += 2;
        }
      } else {
        source += '[^/]*';
        index += 1;
      }
    } else if (character === '?') {
      source += '[^/]';
      index += 1;
    } else if (character === '[') {
      const close = glob.indexOf(']', index + 2);
      if (close === -1) {
        source += '\\[';
        index += 1;
      } else {
        let members = glob.slice(index + 1, close);
        if (members.startsWith('!')) members = `^${members.slice(1)}`;
        source += `[${members.replace(/\\/g, '\\\\')}]`;
        index = close + 1;
      }
    } else if (character === '{') {
      const alternatives = [];
      let at = index + 1;
      let closed = false;
      for (;;) {
        const part = globSource(glob, at, true);
        alternatives.push(part.source);
        at = part.end;
        if (at >= glob.length) break;
        if (glob[at] === '}') {
          closed = true;
          at += 1;
          break;
        }
        at += 1;
      }
      if (closed) {
        source += `(?:${alternatives.join('|')})`;
        index = at;
      } else {
        source += '\\{';
        index += 1;
      }
    } else {
      source += escapeForPattern(character);
      index += 1;
    }
  }
  return { source, end: index };
}

export function globMatcher(globs) {
  const patterns = globs
    .filter((glob) => typeof glob === 'string' && glob.trim() !== '')
    .map((glob) => new RegExp(`^${globSource(withoutLeadingSlashes(glob.trim()), 0, false).source}$`, 'u'));
  return (candidate) => {
    const relative = withoutLeadingSlashes(candidate);
    return patterns.some((pattern) => pattern.test(relative));
  };
}

function isSkipped(relative) {
  return relative.split('/').some((segment) => skippedFolders.has(segment));
}

// The project's files without what its git ignore rules exclude, when it is
// a git repository; null otherwise.
function gitFiles(project) {
  try {
    const output = execFileSync('git', ['-C', project, 'ls-files', '--cached', '--others', '--exclude-standard', '-z'], {
      encoding: 'utf8',
      maxBuffer: 256 * 1024 * 1024,
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    return output.split('\0').filter((entry) => entry !== '');
  } catch {
    return null;
  }
}

function walkedFiles(project) {
  const files = [];
  const pending = [''];
  while (pending.length > 0) {
    const folder = pending.pop();
    for (const entry of readdirSync(path.join(project, folder), { withFileTypes: true })) {
      if (skippedFolders.has(entry.name)) continue;
      const relative = folder === '' ? entry.name : `${folder}/${entry.name}`;
      if (entry.isDirectory()) pending.push(relative);
      else if (entry.isFile()) files.push(relative);
    }
  }
  return files;
}

export function projectFiles(project) {
  const files = gitFiles(project) ?? walkedFiles(project);
  return files.filter((file) => !isSkipped(file)).sort();
}

function stringList(value, name) {
  if (!Array.isArray(value) || value.some((entry) => typeof entry !== 'string')) {
    throw new Error(`The matcher request's ${name} must be a list of texts.`);
  }
  return value;
}

function groupList(value) {
  if (!Array.isArray(value)) throw new Error("The matcher request's groups must be a list of glob lists.");
  return value.map((group) => stringList(group, 'groups'));
}

export function answer(request) {
  if (request === null || typeof request !== 'object' || Array.isArray(request)) {
    throw new Error('The matcher request must be a JSON object.');
  }
  if ('files' in request) {
    const files = stringList(request.files, 'files');
    return {
      groups: groupList(request.groups).map((group) => {
        const matches = globMatcher(group);
        return files.flatMap((file, index) => (matches(file) ? [index] : []));
      }),
    };
  }
  if (typeof request.project !== 'string' || request.project === '') {
    throw new Error("The matcher request's project must be a folder path.");
  }
  const globs = stringList(request.globs, 'globs');
  if ('groups' in request) {
    return { covering: groupList(request.groups).map((group) => globs.some(globMatcher(group))) };
  }
  const matches = globMatcher(globs);
  return { paths: projectFiles(request.project).filter(matches) };
}

async function main() {
  const chunks = [];
  for await (const chunk of process.stdin) chunks.push(chunk);
  let request;
  try {
    request = JSON.parse(Buffer.concat(chunks).toString('utf8'));
  } catch {
    throw new Error('The matcher request is not valid JSON.');
  }
  process.stdout.write(JSON.stringify(answer(request)));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  main().catch((error) => {
    process.stdout.write(`${error.message}\n`);
    process.exitCode = 1;
  });
}
