// The peer optimiser for the benchmark: optimize-paths (npm) on a plot file's
// strokes, pen by pen in the order of first use, written back as a plot file.
//   node peer_optimise.mjs optimise PEER_MODULE_DIR IN.plt OUT.plt
//   node peer_optimise.mjs travel FILE.plt...   pen-up travel in mm, from the origin
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';

function parse(text) {
  const pens = new Map();  // pen -> strokes, in the order of first use
  let pen = -1, at = { x: 0, y: 0 }, run = null, travel = 0;
  const end = () => {
    if (run && run.length >= 2) {
      if (!pens.has(pen)) pens.set(pen, []);
      pens.get(pen).push(run);
    }
    run = null;
  };
  for (const raw of text.split('\n')) {
    const line = raw.trim();
    if (line === '' || line.startsWith('SC')) continue;
    const word = line.slice(0, 2), rest = line.slice(2).trim();
    if (word === 'SP') { end(); pen = Number(rest); continue; }
    const [x, y] = rest.split(',').map(Number);
    const p = { x, y };
    if (word === 'MA') {
      end();
      travel += Math.hypot(p.x - at.x, p.y - at.y);
    } else {
      if (!run) run = [at];
      run.push(p);
    }
    at = p;
  }
  end();
  return { pens, travel };
}

function number(v) {
  const t = (Math.round(v * 1000) / 1000).toFixed(3).replace(/\.?0+$/, '');
  return t.replace(/^(-?)0\./, '$1.') || '0';
}

const [mode, ...args] = process.argv.slice(2);
if (mode === 'travel') {
  for (const file of args) console.log(parse(readFileSync(file, 'latin1')).travel.toFixed(3));
} else if (mode === 'optimise') {
  const [peerDir, input, output] = args;
  const { reorder, merge } = createRequire(import.meta.url)(peerDir);
  const { pens } = parse(readFileSync(input, 'latin1'));
  const lines = ['SC .03937,.03937'];
  let at = { x: 0, y: 0 };
  for (const [pen, strokes] of pens) {
    // Ends within half a micrometre are the same point: only exact joins.
    const paths = merge(reorder(strokes), 0.0005);
    if (pen >= 0) lines.push(`SP ${pen}`);
    for (const path of paths) {
      path.forEach((p, i) => {
        if (i === 0 && p.x === at.x && p.y === at.y) return;
        lines.push(`${i === 0 ? 'MA' : 'PA'} ${number(p.x)},${number(p.y)}`);
        at = p;
      });
    }
  }
  writeFileSync(output, lines.join('\r\n') + '\r\n', 'latin1');
} else {
  console.error('usage: peer_optimise.mjs optimise PEER_MODULE_DIR IN.plt OUT.plt | travel FILE.plt...');
  process.exit(2);
}
