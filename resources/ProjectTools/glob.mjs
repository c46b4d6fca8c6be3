// Compiles one glob into a small automaton and matches paths against it by
// following every way through it at once, so a path costs time in
// proportion to its length times the glob's, however the glob nests its
// stars: patterns come from people, agents and the registry as written.
//
// "*" and "?" stay inside one path segment, "**" spans segments and "**/"
// at the start of a segment stands for any number of whole segments;
// "{a,b}" offers alternatives (they may nest), "[abc]", "[a-z]",
// "[[:upper:]]" and "[!a]" or "[^a]" one character of a segment (a "]"
// right after the opening bracket is a member), and "\" makes the next
// character literal. An unclosed "[" or "{" is a literal character. As in
// git's glob pathspecs, a glob also matches the path it spells out and
// everything inside the folder it spells out.
//
// The glob's text is read in passes that each look at a character a
// bounded number of times, with no recursion, so neither its nesting nor
// its length can exhaust the stack or take more than linear time.

export class GlobProblem extends Error {}

export const longestGlob = 4096;

const anyCharacter = () => true;
const segmentCharacter = (character) => character !== '/';

// What a step may take, for telling whether a file name could get through
// the automaton without naming one: a "/", a character of a segment, or both.
const takesAny = { slash: true, other: true };
const takesSegment = { slash: false, other: true };
const takesSlash = { slash: true, other: false };
const takesNothing = { slash: false, other: false };

// git's character classes, over ASCII as git's own tests of characters are.
const characterClasses = new Map([
  ['alnum', (code) => (code >= 48 && code <= 57) || (code >= 65 && code <= 90) || (code >= 97 && code <= 122)],
  ['alpha', (code) => (code >= 65 && code <= 90) || (code >= 97 && code <= 122)],
  ['blank', (code) => code === 32 || code === 9],
  ['cntrl', (code) => code < 32 || code === 127],
  ['digit', (code) => code >= 48 && code <= 57],
  ['graph', (code) => code > 32 && code < 127],
  ['lower', (code) => code >= 97 && code <= 122],
  ['print', (code) => code >= 32 && code < 127],
  ['punct', (code) => code > 32 && code < 127 && !characterClasses.get('alnum')(code)],
  ['space', (code) => code === 32 || code === 9 || code === 10 || code === 13],
  ['upper', (code) => code >= 65 && code <= 90],
  ['xdigit', (code) => (code >= 48 && code <= 57) || (code >= 65 && code <= 70) || (code >= 97 && code <= 102)],
]);

// For each position, the index of the first "]" at or after it, or -1.
function nextClosings(characters) {
  const next = new Array(characters.length + 1).fill(-1);
  for (let index = characters.length - 1; index >= 0; index -= 1) {
    next[index] = characters[index] === ']' ? index : next[index + 1];
  }
  return next;
}

// The member of a bracket expression at `index`: a character, a range or
// where a class's name lies, and the index after it; null when the glob
// ends inside it. A "[:" begins a class only when a ":]" closes it before
// any other "]", as in git; otherwise the "[" is a member of its own.
function member(characters, index, closings) {
  const length = characters.length;
  let low = characters[index];
  let after = index + 1;
  if (low === '\\') {
    if (index + 1 >= length) return null;
    low = characters[index + 1];
    after = index + 2;
  } else if (low === '[' && characters[index + 1] === ':') {
    const close = closings[index + 2];
    if (close === -1) return null;
    if (close >= index + 3 && characters[close - 1] === ':') {
      return { name: [index + 2, close - 1], end: close + 1 };
    }
  }
  if (characters[after] !== '-' || after + 1 >= length || characters[after + 1] === ']') return { low, end: after };
  let high = characters[after + 1];
  let end = after + 2;
  if (high === '\\') {
    if (after + 2 >= length) return null;
    high = characters[after + 2];
    end = after + 3;
  }
  return { low, high, end };
}

// Where the glob's brackets and braces end, found in one pass: for each
// "[" that opens a bracket expression the index after its "]", and for
// each "{" that a "}" closes the index of that "}". Any other "[" or "{" is
// a literal character.
function structure(characters) {
  const length = characters.length;
  const closings = nextClosings(characters);
  // From each position inside a bracket expression past its first member,
  // the index of the "]" that ends it, or -1; read from the end, so each
  // member is read once.
  const closingFrom = new Array(length + 1).fill(-1);
  for (let index = length - 1; index >= 0; index -= 1) {
    if (characters[index] === ']') closingFrom[index] = index;
    else {
      const next = member(characters, index, closings);
      closingFrom[index] = next === null ? -1 : closingFrom[next.end];
    }
  }
  const bracketEnds = new Map();
  const braceCloses = new Map();
  const open = [];
  let index = 0;
  while (index < length) {
    const character = characters[index];
    if (character === '\\') index += 2;
    else if (character === '[') {
      const first = characters[index + 1] === '!' || characters[index + 1] === '^' ? index + 2 : index + 1;
      const firstMember = first < length ? member(characters, first, closings) : null;
      const close = firstMember === null ? -1 : closingFrom[firstMember.end];
      if (close === -1) index += 1;
      else {
        bracketEnds.set(index, { first, end: close + 1 });
        index = close + 1;
      }
    } else {
      if (character === '{') open.push(index);
      else if (character === '}' && open.length > 0) braceCloses.set(open.pop(), index);
      index += 1;
    }
  }
  return { bracketEnds, braceCloses, closings };
}

// The test of the bracket expression `[start, end)` whose first member is
// at `first`, and what it may take.
function bracket(characters, start, first, end, closings) {
  const negated = first > start + 1;
  const singles = new Set();
  const ranges = [];
  const classes = [];
  let index = first;
  while (index < end - 1) {
    const next = member(characters, index, closings);
    if (next.name !== undefined) {
      const name = characters.slice(...next.name).join('');
      const test = characterClasses.get(name);
      if (!test) throw new GlobProblem(`[:${name}:] is not a character class`);
      classes.push(test);
    } else if (next.high === undefined) singles.add(next.low);
    else {
      if (next.high.codePointAt(0) < next.low.codePointAt(0)) {
        throw new GlobProblem(`the range ${next.low}-${next.high} runs backwards`);
      }
      ranges.push([next.low, next.high]);
    }
    index = next.end;
  }
  const test = (candidate) =>
    candidate !== '/' &&
    (singles.has(candidate) ||
      ranges.some(([low, high]) => candidate >= low && candidate <= high) ||
      classes.some((inClass) => inClass(candidate.codePointAt(0)))) !== negated;
  const takesOther =
    negated || classes.length > 0 || [...singles].some((single) => single !== '/') || ranges.some(([low, high]) => low !== '/' || high !== '/');
  return { test, takes: takesOther ? takesSegment : takesNothing, singles, ranges };
}

class Automaton {
  constructor() {
    // Per state: the steps that take one character and the ones that take none.
    this.steps = [];
    this.jumps = [];
    // The characters beyond ASCII the glob names, and whether one of its
    // ranges reaches beyond ASCII: any other such character takes the same
    // steps as every other, so the sets need not tell them apart.
    this.wideNamed = new Set();
    this.wideRanges = false;
  }

  name(character) {
    if (character.charCodeAt(0) >= 128) this.wideNamed.add(character);
  }

  state() {
    this.steps.push([]);
    this.jumps.push([]);
    return this.steps.length - 1;
  }

  step(from, test, takes, to) {
    this.steps[from].push({ test, takes, to });
  }

  jump(from, to) {
    this.jumps[from].push(to);
  }

  // Adds the states of the whole glob after `from` and returns the state it
  // ends in. Braces are kept on a list of their own rather than the call
  // stack; `pieces` gets one entry a part outside them: the character a
  // plain one matches, or null.
  glob(characters, from, pieces) {
    const { bracketEnds, braceCloses, closings } = structure(characters);
    const open = [];
    let at = from;
    let index = 0;
    while (index < characters.length) {
      const character = characters[index];
      const brace = open[open.length - 1];
      if (brace && index === brace.close) {
        this.jump(at, brace.joined);
        at = brace.joined;
        open.pop();
        index += 1;
        if (open.length === 0) pieces.push(null);
        continue;
      }
      if (brace && character === ',') {
        this.jump(at, brace.joined);
        at = this.state();
        this.jump(brace.before, at);
        index += 1;
        continue;
      }
      if (character === '{' && braceCloses.has(index)) {
        const before = at;
        open.push({ before, joined: this.state(), close: braceCloses.get(index) });
        at = this.state();
        this.jump(before, at);
        index += 1;
        continue;
      }
      let plain = null;
      if (character === '\\') {
        if (index + 1 >= characters.length) throw new GlobProblem('it ends in an unfinished "\\"');
        plain = characters[index + 1];
        index += 2;
      } else if (character === '*') {
        if (characters[index + 1] === '*') {
          const atSegmentStart = index === 0 || characters[index - 1] === '/';
          if (atSegmentStart && characters[index + 2] === '/') {
            at = this.wholeSegments(at);
            index += 3;
          } else {
            at = this.loop(at, anyCharacter, takesAny);
            index += 2;
          }
        } else {
          at = this.loop(at, segmentCharacter, takesSegment);
          index += 1;
        }
      } else if (character === '?') {
        at = this.single(at, segmentCharacter, takesSegment);
        index += 1;
      } else if (character === '[' && bracketEnds.has(index)) {
        const { first, end } = bracketEnds.get(index);
        const { test, takes, singles, ranges } = bracket(characters, index, first, end, closings);
        for (const single of singles) this.name(single);
        if (ranges.some(([, high]) => high.charCodeAt(0) >= 128)) this.wideRanges = true;
        at = this.single(at, test, takes);
        index = end;
      } else {
        plain = character;
        index += 1;
      }
      if (plain !== null) this.name(plain);
      if (plain !== null) at = this.single(at, (candidate) => candidate === plain, plain === '/' ? takesSlash : takesSegment);
      if (open.length === 0) pieces.push(plain);
    }
    return at;
  }

  single(from, test, takes) {
    const to = this.state();
    this.step(from, test, takes, to);
    return to;
  }

  loop(from, test, takes) {
    const repeated = this.state();
    this.jump(from, repeated);
    this.step(repeated, test, takes, repeated);
    return repeated;
  }

  // No segment at all, or any characters up to and including a "/".
  wholeSegments(from) {
    const after = this.state();
    const inside = this.state();
    this.jump(from, after);
    this.jump(from, inside);
    this.step(inside, anyCharacter, takesAny, inside);
    this.step(inside, (candidate) => candidate === '/', takesSlash, after);
    return after;
  }

  closure(states) {
    const reached = new Set(states);
    const pending = [...states];
    while (pending.length > 0) {
      for (const next of this.jumps[pending.pop()]) {
        if (!reached.has(next)) {
          reached.add(next);
          pending.push(next);
        }
      }
    }
    return reached;
  }
}

// The literal texts every match holds, read from the runs of plain parts
// between the glob's other parts: the one it starts with, the one it ends
// with and the ones between, each somewhere in it. A path without them is
// refused before the automaton runs. A run inside braces is one option
// only, and the "/" of a "**/" may stand for nothing, so neither counts.
function literalRuns(pieces) {
  const runs = [''];
  for (const piece of pieces) {
    if (piece === null) runs.push('');
    else runs[runs.length - 1] += piece;
  }
  return { prefix: runs[0], suffix: runs[runs.length - 1], inner: runs.slice(1, -1).filter((run) => run !== '') };
}

// A path's characters move the automaton between sets of its states; each
// set met is kept with the sets its characters lead to, so a character
// costs one look-up once a set has been met. The sets kept are bounded, as
// the script runs in 128 MB and a request may hold many globs: past the
// bound they are forgotten and met anew.
const keptSets = 512;

// The work one glob may take to find the sets its paths lead to, counted in
// states and steps looked at and sets kept: a glob's own characters each
// earn it room for a couple of new sets, as a long glob of plain text meets
// one set per character, and the rest is far more than any glob written to
// name files needs, yet little enough that a request of hundreds of globs
// built to keep meeting new sets answers in seconds. A glob that needs more
// matches nothing and is reported, and the request's other globs stand.
const workPerGlob = 250_000;
const workPerGlobCharacter = 256;

// The work of keeping a new set, as much as looking at its characters.
const workPerSet = 128;

// The key of the characters beyond ASCII the glob does not name.
const otherWide = Symbol('other character');

class SetMachine {
  constructor(automaton, start, accepting, allowedWork) {
    this.automaton = automaton;
    this.allowedWork = allowedWork;
    this.accepting = accepting;
    this.first = start;
    this.work = 0;
    this.forget();
  }

  get exhausted() {
    return this.work > this.allowedWork;
  }

  // Starts anew from the first state alone, so nothing met before stays
  // reachable.
  forget() {
    this.sets = new Map();
    this.start = this.intern(this.automaton.closure([this.first]));
  }

  intern(reached) {
    const states = [...reached].sort((a, b) => a - b);
    const key = states.join(',');
    let set = this.sets.get(key);
    if (!set) {
      this.work += workPerSet;
      // Filled, as an array with holes makes every look-up slower.
      set = { states, accepting: reached.has(this.accepting), ascii: new Array(128).fill(undefined), next: new Map() };
      this.sets.set(key, set);
    }
    return set;
  }

  // The set a character leads to, or null when it leads nowhere or the
  // glob has used up its work.
  follow(set, character) {
    const code = character.charCodeAt(0);
    const { wideNamed, wideRanges } = this.automaton;
    const key = code < 128 || wideRanges || wideNamed.has(character) ? character : otherWide;
    const known = code < 128 ? set.ascii[code] : set.next.get(key);
    if (known !== undefined) return known;
    if (this.exhausted) return null;
    const next = [];
    for (const state of set.states) {
      const steps = this.automaton.steps[state];
      this.work += steps.length + 1;
      for (const { test, to } of steps) if (test(character)) next.push(to);
    }
    if (this.sets.size >= keptSets) this.forget();
    const reached = next.length === 0 ? null : this.intern(this.automaton.closure(next));
    if (reached !== null) this.work += reached.states.length;
    if (code < 128) set.ascii[code] = reached;
    else set.next.set(key, reached);
    return reached;
  }

  // Whether some file inside the folder the states reached stand in could
  // get to the accepting state: a name of one character or more after the
  // folder's "/", with no empty segment and no "/" at its end.
  reachesFile(states) {
    const { steps, jumps } = this.automaton;
    // Each state twice: right after a "/" (or at the folder's start), and
    // inside a segment.
    const seen = [new Set(), new Set()];
    const pending = [...states].map((state) => [state, 0]);
    for (const [state] of pending) seen[0].add(state);
    while (pending.length > 0) {
      const [state, inSegment] = pending.pop();
      this.work += steps[state].length + jumps[state].length + 1;
      if (inSegment === 1 && state === this.accepting) return true;
      const onward = jumps[state].map((to) => [to, inSegment]);
      for (const { takes, to } of steps[state]) {
        if (takes.other) onward.push([to, 1]);
        if (takes.slash && inSegment === 1) onward.push([to, 0]);
      }
      for (const [to, place] of onward) {
        if (!seen[place].has(to)) {
          seen[place].add(to);
          pending.push([to, place]);
        }
      }
    }
    return false;
  }

  // The states every way through the folder's characters and a "/" after
  // them leads to, found without keeping sets; the folder is "" for the
  // project itself.
  through(folder) {
    let states = this.automaton.closure([this.first]);
    for (const character of folder === '' ? [] : [...folder, '/']) {
      const next = [];
      for (const state of states) {
        const steps = this.automaton.steps[state];
        this.work += steps.length + 1;
        for (const { test, to } of steps) if (test(character)) next.push(to);
      }
      states = this.automaton.closure(next);
      this.work += states.size;
      if (states.size === 0) break;
    }
    return states;
  }
}

// Whether `candidate` is `text` or lies inside the folder `text` spells out.
function spelledOut(text, candidate) {
  return candidate.startsWith(text) && (candidate.length === text.length || text.endsWith('/') || candidate[text.length] === '/');
}

// The glob's tests of one path, with the literal texts every path its
// automaton matches starts and ends with; throws GlobProblem when it cannot
// be read. `test` runs the automaton alone, `spells` tells the paths the
// glob's own text names, and `matches` is either; `exhausted` tells that
// the glob used up its work, after which it matches nothing.
export function compileGlob(glob) {
  const characters = [...glob];
  if (characters.length > longestGlob) throw new GlobProblem('it is longer than 4,096 characters');
  const automaton = new Automaton();
  const start = automaton.state();
  const pieces = [];
  const accepting = automaton.glob(characters, start, pieces);
  const { prefix, suffix, inner } = literalRuns(pieces);
  const machine = new SetMachine(automaton, start, accepting, workPerGlob + workPerGlobCharacter * characters.length);
  const test = (candidate) => {
    if (!candidate.startsWith(prefix) || !candidate.endsWith(suffix)) return false;
    for (const run of inner) if (!candidate.includes(run)) return false;
    let current = machine.start;
    for (let index = 0; index < candidate.length && current !== null; index += 1) {
      const code = candidate.charCodeAt(index);
      if (code < 128) {
        const known = current.ascii[code];
        current = known !== undefined ? known : machine.follow(current, candidate[index]);
      } else {
        // One character of the path, a pair of surrogates included.
        const point = candidate.codePointAt(index);
        if (point > 0xffff) index += 1;
        current = machine.follow(current, String.fromCodePoint(point));
      }
    }
    return current !== null && current.accepting && !machine.exhausted;
  };
  const spells = (candidate) => spelledOut(glob, candidate);
  // Whether some file inside `folder` ("" for the whole project) could
  // match: one the glob's text names, or one the automaton takes.
  const mayMatchInside = (folder) => {
    const inside = folder === '' ? '' : `${folder}/`;
    if (glob.startsWith(inside) || spelledOut(glob, inside)) return true;
    if (!inside.startsWith(prefix) && !prefix.startsWith(inside)) return false;
    const states = machine.through(folder);
    return states.size > 0 && machine.reachesFile(states) && !machine.exhausted;
  };
  return {
    source: glob,
    prefix,
    suffix,
    test,
    spells,
    matches: (candidate) => spells(candidate) || test(candidate),
    mayMatchInside,
    get exhausted() {
      return machine.exhausted;
    },
    // Drops the kept sets once the glob's paths are all asked, so a
    // request's many globs do not hold theirs at once.
    release: () => machine.forget(),
  };
}
