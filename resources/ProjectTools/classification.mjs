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

// The paths a glob may match. Sorted by their code units, as `startsWith`
// compares them, the paths that start with a text lie side by side; the
// ones that end with a text are found once for every glob that asks. A
// listing comes sorted, or in a few sorted runs, which the sort merges in
// about one comparison a path.
class Candidates {
  constructor(paths) {
    const order = Array.from(paths.keys());
    order.sort((a, b) => (paths[a] < paths[b] ? -1 : paths[a] > paths[b] ? 1 : 0));
    this.order = order;
    this.sorted = order.map((index) => paths[index]);
    this.endings = new Map();
  }

  // The ascending indices of the paths the glob matches.
  matching({ prefix, suffix, test }) {
    const { order, sorted } = this;
    const found = [];
    if (prefix === '' && suffix !== '') {
      for (const position of this.ending(suffix)) if (test(sorted[position])) found.push(order[position]);
    } else {
      const from = prefix === '' ? 0 : firstWhere(sorted, 0, (path) => path >= prefix);
      const to = prefix === '' ? sorted.length : firstWhere(sorted, from, (path) => !path.startsWith(prefix));
      for (let position = from; position < to; position += 1) if (test(sorted[position])) found.push(order[position]);
    }
    return Int32Array.from(found).sort();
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

// Ascending indices, each once, from the ascending lists of a group's globs.
function union(lists) {
  const all = lists.length === 1 ? lists[0] : Int32Array.from(lists.flatMap((list) => Array.from(list))).sort();
  const indices = [];
  for (let position = 0; position < all.length; position += 1) {
    if (position === 0 || all[position - 1] !== all[position]) indices.push(all[position]);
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
  return groups.map((compiled) => union(compiled.map(matchedBy)));
}
