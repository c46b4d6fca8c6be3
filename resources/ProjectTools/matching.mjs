// Quorl's project matcher: tells which files the globs of a pattern or a
// principle govern. Quorl runs it once per question as
//   node --max-old-space-size=128 matching.mjs
// and writes one JSON request to its standard input; it answers with one
// JSON object on standard output, or with one sentence and exit status 1.
//
// Rules (the agents' manual repeats them):
// - Globs match project-relative paths with "/" separators: "*" and "?"
//   stay inside one path segment, "**" spans segments, "{a,b}" offers
//   alternatives and "[abc]" one of the characters ("[[:upper:]]" and
//   git's other character classes among them). Dot files are matched like
//   any other file, and matching is case-sensitive. A glob naming a folder
//   ("src", "docs/") matches everything inside it, as git's pathspecs do.
//   A leading "./" or "/" of a glob or a path is ignored; "\" makes the
//   next character literal.
// - Every reply also holds `problems`: per group (for scan, of its one glob
//   list) a sentence for each glob that cannot be read (one longer than
//   4,096 characters among them) or that takes more work to match than one
//   glob may have; such a glob matches nothing while the group's other
//   globs still count.
// - scan {project, globs} -> {paths}: walks the project, skipping ".git",
//   "node_modules", ".build", "DerivedData" and ".quorl" and, in a git
//   repository, the files its ignore rules exclude; lists the files any glob
//   matches, sorted.
// - covering {project, globs: paths, groups} -> {covering}: per group,
//   whether at least one given path matches one of the group's globs; a
//   path ending in "/**" stands for its folder's files, and matches when
//   one of them could.
// - classify {files, groups} -> {groups}: per group, the indices of the
//   given strings that one of its globs matches; no file is touched.

import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

import { classified } from './classification.mjs';
import { compileGlob, GlobProblem, longestGlob } from './glob.mjs';

const skippedFolders = new Set(['.git', 'node_modules', '.build', 'DerivedData', '.quorl']);

function withoutLeadingSlashes(text) {
  return text.startsWith('/') || text.startsWith('./') ? text.replace(/^(\.\/|\/)+/, '') : text;
}

// One glob of a request, read once however many of its groups hold it: its
// compiled tests, or why it cannot be read. Whatever fails while reading it
// is that glob's problem alone.
function readGlob(text) {
  try {
    return { compiled: compileGlob(text), reason: null };
  } catch (error) {
    return { compiled: null, reason: error instanceof GlobProblem ? error.message : `reading it failed (${error.message})` };
  }
}

// A glob as its sentence quotes it. One longer than a glob may be (a
// minified file pasted as one, of megabytes) is quoted by its beginning:
// quoted whole, its one sentence would take the window that shows it
// seconds to wrap.
function quoted(glob) {
  const characters = [...glob];
  return characters.length > longestGlob ? `${characters.slice(0, longestGlob).join('')}\u2026` : glob;
}

// The tests of a glob list, and one sentence per glob that cannot be read
// or used up its work: such a glob matches nothing, and the others still
// count. `read` holds the globs the request has read so far, by their text.
export function globMatcher(globs, read = new Map()) {
  const entries = [];
  for (const glob of globs) {
    if (typeof glob !== 'string' || glob.trim() === '') continue;
    const text = withoutLeadingSlashes(glob.trim());
    if (!read.has(text)) read.set(text, readGlob(text));
    entries.push({ glob, ...read.get(text) });
  }
  const compiled = entries.flatMap((entry) => (entry.compiled ? [entry.compiled] : []));
  const matches = (candidate) => {
    const relative = withoutLeadingSlashes(candidate);
    return compiled.some((glob) => glob.matches(relative) && !glob.exhausted);
  };
  return {
    compiled,
    matches,
    // Read once the globs' work is done, as a glob may use up its work on
    // the paths it is asked about.
    get problems() {
      return entries.flatMap(({ glob, compiled: tests, reason }) => {
        if (reason !== null) return [`The glob \u201c${quoted(glob)}\u201d cannot be read: ${reason}.`];
        if (tests.exhausted) return [`The glob \u201c${quoted(glob)}\u201d cannot be matched: it takes more work to match than one glob may have.`];
        return [];
      });
    },
  };
}

// Whether the glob matches one of the paths. A path ending in "/**" stands
// for the files of its folder (the whole project for "**" alone), and the
// glob covers it when one of those files could match.
function covers(glob, paths) {
  return paths.some((candidate) => {
    const relative = withoutLeadingSlashes(candidate);
    if (relative === '**') return glob.mayMatchInside('');
    if (relative.endsWith('/**')) return glob.mayMatchInside(relative.slice(0, -3));
    return glob.matches(relative);
  });
}

function isSkipped(relative) {
  return relative.split('/').some((segment) => skippedFolders.has(segment));
}

// Git as the program's own git runner starts it: no GIT_* variable of the
// program's environment chooses another repository, and the repository's
// configuration cannot have it run a file system monitor command of its own.
export function gitInvocation(project, environment) {
  const cleaned = Object.fromEntries(Object.entries(environment).filter(([name]) => !name.startsWith('GIT_')));
  return {
    arguments: ['--literal-pathspecs', '-C', project, '-c', 'core.fsmonitor=false',
      'ls-files', '--cached', '--others', '--exclude-standard', '-z'],
    environment: { ...cleaned, GIT_TERMINAL_PROMPT: '0', GIT_PAGER: 'cat', GIT_OPTIONAL_LOCKS: '0' },
  };
}

// The project's files without what its git ignore rules exclude, when it is
// a git repository; null otherwise.
function gitFiles(project) {
  const git = gitInvocation(project, process.env);
  // Loaded here, as only a scan runs git and loading it takes a good part
  // of a short question's time.
  const { execFileSync } = createRequire(import.meta.url)('node:child_process');
  try {
    const output = execFileSync('git', git.arguments, {
      encoding: 'utf8',
      env: git.environment,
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
  const read = new Map();
  const matchersOf = (groups) => groupList(groups).map((globs) => globMatcher(globs, read));
  if ('files' in request) {
    const files = stringList(request.files, 'files');
    const matchers = matchersOf(request.groups);
    const groups = classified(
      files.map(withoutLeadingSlashes),
      matchers.map(({ compiled }) => compiled),
    );
    return { groups, problems: matchers.map(({ problems }) => problems) };
  }
  if (typeof request.project !== 'string' || request.project === '') {
    throw new Error("The matcher request's project must be a folder path.");
  }
  const globs = stringList(request.globs, 'globs');
  if ('groups' in request) {
    const matchers = matchersOf(request.groups);
    const covering = matchers.map(({ compiled }) => compiled.some((glob) => covers(glob, globs) && !glob.exhausted));
    return { covering, problems: matchers.map(({ problems }) => problems) };
  }
  const matcher = globMatcher(globs, read);
  const files = projectFiles(request.project);
  const [found] = classified(files, [matcher.compiled]);
  return { paths: found.map((index) => files[index]), problems: matcher.problems };
}

async function main() {
  // Read at once: the request is all there is on standard input, and its
  // stream takes longer to set up than the reading takes.
  const input = readFileSync(0);
  let request;
  try {
    request = JSON.parse(input.toString('utf8'));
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
