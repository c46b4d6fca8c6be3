// Which of many paths each of many glob lists matches, for the matcher's
// classify request. Trying every glob on every path costs globs times paths
// however few match, so a glob is tried only on the paths that hold its
// literal text where every match holds it, and a glob that several lists
// share is tried once. The answers are those of trying every pair.

// The first position from `from` on at which `beyond` holds, for a test
// that is false up to some position and true from there.
function firstWhere(paths, from, beyond) {
  let low = from;
  let high = paths.length;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if (beyond(paths[middle])) high = middle;
    else low = middle + 1;
  }
  return low;
}

function ascending(paths) {
  for (let index = 1; index < paths.length; index += 1) if (paths[index - 1] > paths[index]) return false;
  return true;
}

// The paths a glob may match. Sorted by their code units, as `startsWith`
// compares them, the paths that start with a text lie side by side; the
// ones that end with a text are found once for every glob that asks. A
// walk's listing comes sorted and git's in two sorted runs, which the sort
// merges in about one comparison a path.
class Candidates {
  constructor(paths) {
    if (ascending(paths)) {
      this.order = null;
      this.sorted = paths;
    } else {
      const order = Array.from(paths.keys());
      order.sort((a, b) => (paths[a] < paths[b] ? -1 : paths[a] > paths[b] ? 1 : 0));
      this.order = order;
      this.sorted = order.map((index) => paths[index]);
    }
    this.endings = new Map();
  }

  // The ascending indices of the paths the glob matches: the ones its
  // automaton takes and the ones its own text names. None when the glob
  // used up its work on them, as what it matched so far may be short.
  matching(glob) {
    const { prefix, suffix, test } = glob;
    const { sorted } = this;
    const found = [];
    if (prefix === '' && suffix !== '') {
      for (const position of this.ending(suffix)) if (test(sorted[position])) found.push(position);
    } else {
      const [from, to] = this.starting(prefix);
      for (let position = from; position < to; position += 1) if (test(sorted[position])) found.push(position);
    }
    const [from, to] = this.starting(glob.source);
    const named = [];
    for (let position = from; position < to; position += 1) if (glob.spells(sorted[position])) named.push(position);
    glob.release();
    if (glob.exhausted) return [];
    const positions = merged(found, named);
    return this.order === null ? positions : positions.map((position) => this.order[position]).sort((a, b) => a - b);
  }

  // The positions of the paths that start with `prefix`, from and to.
  starting(prefix) {
    const { sorted } = this;
    if (prefix === '') return [0, sorted.length];
    const from = firstWhere(sorted, 0, (path) => path >= prefix);
    return [from, firstWhere(sorted, from, (path) => !path.startsWith(prefix))];
  }

  ending(suffix) {
    let positions = this.endings.get(suffix);
    if (!positions) {
      positions = [];
      for (let position = 0; position < this.sorted.length; position += 1) {
        if (this.sorted[position].endsWith(suffix)) positions.push(position);
      }
      this.endings.set(suffix, positions);
    }
    return positions;
  }
}

// The ascending indices in either of two ascending lists, each once.
function merged(first, second) {
  const indices = [];
  let at = 0;
  let other = 0;
  while (at < first.length || other < second.length) {
    if (other === second.length || (at < first.length && first[at] < second[other])) indices.push(first[at++]);
    else if (at === first.length || second[other] < first[at]) indices.push(second[other++]);
    else {
      indices.push(first[at++]);
      other += 1;
    }
  }
  return indices;
}

// Per group of compiled globs, the ascending indices of the paths (already
// without their leading "./" and "/") that one of its globs matches.
export function classified(paths, groups) {
  const candidates = new Candidates(paths);
  const answers = new Map();
  const matchedBy = (glob) => {
    let answer = answers.get(glob.source);
    if (!answer) {
      answer = candidates.matching(glob);
      answers.set(glob.source, answer);
    }
    return answer;
  };
  return groups.map((compiled) => compiled.map(matchedBy).reduce(merged, []));
}
