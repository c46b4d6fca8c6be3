// Compiles one glob into a small automaton and matches paths against it by
// following every way through it at once, so a path costs time in
// proportion to its length times the glob's, however the glob nests its
// stars: patterns come from people, agents and the registry as written.
//
// "*" and "?" stay inside one path segment, "**" spans segments and "**/"
// at the start of a segment stands for any number of whole segments;
// "{a,b}" offers alternatives (they may nest), "[abc]", "[a-z]" and "[!a]"
// or "[^a]" one character of a segment (a "]" right after the opening
// bracket is a member), and "\" makes the next character literal. An
// unclosed "[" or "{" is a literal character.

export class GlobProblem extends Error {}

const anyCharacter = () => true;
const segmentCharacter = (character) => character !== '/';

// A bracket expression starting at `start` (the "["): its test and the
// index after its "]", or null when it is not closed.
function bracket(characters, start) {
  let index = start + 1;
  let negated = false;
  if (characters[index] === '!' || characters[index] === '^') {
    negated = true;
    index += 1;
  }
  const singles = new Set();
  const ranges = [];
  let first = true;
  while (index < characters.length) {
    let character = characters[index];
    if (character === ']' && !first) {
      const test = (candidate) =>
        candidate !== '/' &&
        (singles.has(candidate) || ranges.some(([low, high]) => candidate >= low && candidate <= high)) !== negated;
      return { test, end: index + 1 };
    }
    first = false;
    if (character === '\\' && index + 1 < characters.length) {
      index += 1;
      character = characters[index];
    }
    if (characters[index + 1] === '-' && index + 2 < characters.length && characters[index + 2] !== ']') {
      let high = characters[index + 2];
      let after = index + 3;
      if (high === '\\' && index + 3 < characters.length) {
        high = characters[index + 3];
        after = index + 4;
      }
      if (high.codePointAt(0) < character.codePointAt(0)) {
        throw new GlobProblem(`the range ${character}-${high} runs backwards`);
      }
      ranges.push([character, high]);
      index = after;
    } else {
      singles.add(character);
      index += 1;
    }
  }
  return null;
}

// The index of the "}" that closes the "{" at `start`, or -1.
function closingBrace(characters, start) {
  let depth = 0;
  for (let index = start; index < characters.length; index += 1) {
    const character = characters[index];
    if (character === '\\') index += 1;
    else if (character === '[') {
      const expression = bracket(characters, index);
      if (expression) index = expression.end - 1;
    } else if (character === '{') depth += 1;
    else if (character === '}') {
      depth -= 1;
      if (depth === 0) return index;
    }
  }
  return -1;
}

class Automaton {
  constructor() {
    // Per state: the steps that take one character and the ones that take none.
    this.steps = [];
    this.jumps = [];
  }

  state() {
    this.steps.push([]);
    this.jumps.push([]);
    return this.steps.length - 1;
  }

  step(from, test, to) {
    this.steps[from].push({ test, to });
  }

  jump(from, to) {
    this.jumps[from].push(to);
  }

  // Adds the states from `from` to the end of `characters[start..end)` and
  // returns the state it ends in; inside braces, stops at a top-level ","
  // or "}" and returns where it stopped. `pieces`, when given, gets one
  // entry a part: the character a plain one matches, or null.
  sequence(characters, start, end, from, insideBraces, pieces) {
    let at = from;
    let index = start;
    while (index < end) {
      const character = characters[index];
      if (insideBraces && (character === ',' || character === '}')) break;
      let plain = null;
      if (character === '\\') {
        if (index + 1 >= end) throw new GlobProblem('it ends in an unfinished "\\"');
        plain = characters[index + 1];
        index += 2;
      } else if (character === '*') {
        if (characters[index + 1] === '*') {
          const atSegmentStart = index === 0 || characters[index - 1] === '/';
          if (atSegmentStart && characters[index + 2] === '/') {
            at = this.wholeSegments(at);
            index += 3;
          } else {
            at = this.loop(at, anyCharacter);
            index += 2;
          }
        } else {
          at = this.loop(at, segmentCharacter);
          index += 1;
        }
      } else if (character === '?') {
        at = this.single(at, segmentCharacter);
        index += 1;
      } else if (character === '[') {
        const expression = bracket(characters, index);
        if (expression) {
          at = this.single(at, expression.test);
          index = expression.end;
        } else {
          plain = '[';
          index += 1;
        }
      } else if (character === '{' && closingBrace(characters, index) !== -1) {
        const close = closingBrace(characters, index);
        const joined = this.state();
        let option = index + 1;
        for (;;) {
          const entry = this.state();
          this.jump(at, entry);
          const stopped = this.sequence(characters, option, close, entry, true);
          this.jump(stopped.state, joined);
          if (stopped.index >= close) break;
          option = stopped.index + 1;
        }
        at = joined;
        index = close + 1;
      } else {
        plain = character;
        index += 1;
      }
      if (plain !== null) at = this.single(at, (candidate) => candidate === plain);
      pieces?.push(plain);
    }
    return insideBraces ? { state: at, index } : at;
  }

  single(from, test) {
    const to = this.state();
    this.step(from, test, to);
    return to;
  }

  loop(from, test) {
    const repeated = this.state();
    this.jump(from, repeated);
    this.step(repeated, test, repeated);
    return repeated;
  }

  // No segment at all, or any characters up to and including a "/".
  wholeSegments(from) {
    const after = this.state();
    const inside = this.state();
    this.jump(from, after);
    this.jump(from, inside);
    this.step(inside, anyCharacter, inside);
    this.step(inside, (candidate) => candidate === '/', after);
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

class SetMachine {
  constructor(automaton, start, accepting) {
    this.automaton = automaton;
    this.accepting = accepting;
    this.first = start;
    this.forget();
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
      // Filled, as an array with holes makes every look-up slower.
      set = { states, accepting: reached.has(this.accepting), ascii: new Array(128).fill(undefined), next: new Map() };
      this.sets.set(key, set);
    }
    return set;
  }

  // The set a character leads to, or null when it leads nowhere.
  follow(set, character) {
    const code = character.charCodeAt(0);
    const known = code < 128 ? set.ascii[code] : set.next.get(character);
    if (known !== undefined) return known;
    const next = [];
    for (const state of set.states) {
      for (const { test, to } of this.automaton.steps[state]) if (test(character)) next.push(to);
    }
    if (this.sets.size >= keptSets) this.forget();
    const reached = next.length === 0 ? null : this.intern(this.automaton.closure(next));
    if (code < 128) set.ascii[code] = reached;
    else set.next.set(character, reached);
    return reached;
  }
}

// The glob's test of one path, with the literal texts every path it
// matches starts and ends with; throws GlobProblem when it cannot be read.
export function compileGlob(glob) {
  const characters = [...glob];
  const automaton = new Automaton();
  const start = automaton.state();
  const pieces = [];
  const accepting = automaton.sequence(characters, 0, characters.length, start, false, pieces);
  const { prefix, suffix, inner } = literalRuns(pieces);
  const machine = new SetMachine(automaton, start, accepting);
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
    return current !== null && current.accepting;
  };
  return { source: glob, prefix, suffix, test };
}
