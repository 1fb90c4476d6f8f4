// The page's figures in headless Chromium (puppeteer-core): start-up to the first picture (from the
// start of navigation to the first canvas draw that is not all black, the demo disc, a fresh
// profile each time), and the CPU time of the browser's processes while the demo plays with its
// sound for playSeconds, as a share of one core. Run by bench/web_figures.sh.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { launchChromium } = require('../web/tests/chromium');
const { serve } = require('../web/tests/static-server');

const dist = path.resolve(process.argv[2]);
const runs = 5;
const playSeconds = 10;

function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'marvex-bench-'));
  return launchChromium(profile);
}

// User and system CPU seconds of a process and everything it started.
function treeCpuSeconds(pid) {
  const tick = 100; // USER_HZ on Linux
  let total = 0;
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      children.set(Number(entry), { parent: Number(fields[1]), cpu: (Number(fields[11]) + Number(fields[12])) / tick });
    } catch {
      // gone meanwhile
    }
  }
  const visit = (p) => {
    total += children.get(p)?.cpu || 0;
    for (const [child, info] of children) {
      if (info.parent === p) visit(child);
    }
  };
  visit(pid);
  return total;
}

async function main() {
  const server = await serve(dist);
  const startups = [];
  for (let i = 0; i < runs; i++) {
    const browser = await launch();
    const page = await browser.newPage();
    await page.goto(`${server.url}index.html`);
    await page.waitForFunction(() => performance.getEntriesByName('marvex-first-picture').length > 0, { timeout: 30000 });
    startups.push(await page.evaluate(() => performance.getEntriesByName('marvex-first-picture')[0].startTime));
    if (i === runs - 1) {
      // A click starts the sound, as a user's does.
      await page.mouse.click(5, 5);
      await page.waitForFunction(() => !/for sound/.test(document.getElementById('status').textContent));
      const pid = browser.process().pid;
      const before = treeCpuSeconds(pid);
      const started = Date.now();
      await new Promise((resolve) => setTimeout(resolve, playSeconds * 1000));
      const used = treeCpuSeconds(pid) - before;
      const frames = await page.evaluate(() => document.getElementById('status').textContent);
      console.log(`cpu while playing: ${((100 * used) / ((Date.now() - started) / 1000)).toFixed(1)} % of one core over ${playSeconds} s (browser, page and worker; status: ${frames})`);
    }
    await browser.close();
  }
  startups.sort((a, b) => a - b);
  console.log(`start-up to first picture: median ${startups[Math.floor(runs / 2)].toFixed(0)} ms, best ${startups[0].toFixed(0)} ms (${runs} fresh profiles)`);
  server.close();
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
