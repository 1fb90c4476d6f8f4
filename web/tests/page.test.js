// The page in headless Chromium (Debian's chromium, driven by puppeteer-core), checked against the
// desktop program on the same disc: the same picture at the same host frame, a key press that moves
// the demo's menu as --press-at does, the sound reaching the audio worklet, a quick save and load, and
// a broken disc's error report in the desktop's words. Host frames run when the test asks (test mode).
//
// Usage: node --test web/tests/page.test.js   (environment: MARVEX_WEB_DIST, the built page;
//        MARVEX_DESKTOP, the native marvex; CHROMIUM, the browser, /usr/bin/chromium by default)
'use strict';
const assert = require('node:assert/strict');
const { test, before, after } = require('node:test');
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { launchChromium } = require('./chromium');
const { serve } = require('./static-server');
const { crc32, readPpm } = require('./images');

const dist = path.resolve(process.env.MARVEX_WEB_DIST || 'build/web/dist');
const desktop = path.resolve(process.env.MARVEX_DESKTOP || 'build/release/app/marvex');
const demo = path.join(dist, 'demo', 'demo.cue');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'marvex-page-'));

let server = null;
let browser = null;
let page = null;
let pageErrors = [];

// The demo: the intro plays, the menu waits for a choice from about host frame 150 (left plays the
// circles, right the bars).
const kIntroFrame = 90;
const kPressFrame = 200;
const kAfterPressFrame = 270;

// The desktop's picture at host frame `frame` (the last it presented by then) and its progress
// line, from `marvex --headless` over the demo with `extra` options.
function desktopAt(frame, extra = [], disc = demo) {
  const dumps = fs.mkdtempSync(path.join(work, 'dumps-'));
  const output = execFileSync(
    desktop,
    ['--headless', '--frames', String(frame + 1), '--dump-every', '1', '--dump-dir', dumps, ...extra, disc],
    { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] },
  );
  const files = fs.readdirSync(dumps).filter((f) => f.endsWith('.ppm')).sort();
  const line = output.split('\n').find((l) => l.startsWith(`host_frame=${frame} `));
  return { rgb: readPpm(path.join(dumps, files[files.length - 1])), line, done: output.split('\n').find((l) => l.startsWith('DONE ')) };
}

// The canvas as RGB bytes (its alpha is always opaque).
async function canvasRgb() {
  const rgba = await page.evaluate(() => window.marvexTest.pixels());
  const rgb = Buffer.alloc((rgba.length / 4) * 3);
  for (let i = 0, o = 0; i < rgba.length; i += 4, o += 3) {
    rgb[o] = rgba[i];
    rgb[o + 1] = rgba[i + 1];
    rgb[o + 2] = rgba[i + 2];
  }
  return rgb;
}

// The canvas's CRC-32 as the program's fb_crc takes it: each pixel 0x00RRGGBB, little-endian.
function frameBufferCrc(rgb) {
  const bytes = Buffer.alloc((rgb.length / 3) * 4);
  for (let i = 0, o = 0; i < rgb.length; i += 3, o += 4) {
    bytes[o] = rgb[i + 2];
    bytes[o + 1] = rgb[i + 1];
    bytes[o + 2] = rgb[i];
  }
  return crc32(bytes).toString(16).padStart(8, '0');
}

const step = (count) => page.evaluate((n) => window.marvexTest.step(n), count);
const hostFrameOf = (stepped) => stepped.hostFrames;

async function openDemo() {
  const loaded = await page.evaluate(() => window.marvexTest.openUrl(['demo/demo.cue', 'demo/demo.bin']));
  assert.equal(loaded.type, 'loaded', `the demo did not load: ${JSON.stringify(loaded)}`);
}

// Steps until `frame` host frames have run (host frame frame - 1 is the last).
async function runUntil(frame) {
  const now = await step(0);
  return step(frame - hostFrameOf(now));
}

before(async () => {
  server = await serve(dist);
  const profile = fs.mkdtempSync(path.join(work, 'profile-'));
  browser = await launchChromium(profile);
  page = await browser.newPage();
  page.on('pageerror', (error) => pageErrors.push(String(error)));
  // A gamepad the tests move: window.fakePad, when set, is the one gamepad connected.
  await page.evaluateOnNewDocument(() => {
    navigator.getGamepads = () => (window.fakePad ? [window.fakePad] : []);
  });
  await page.goto(`${server.url}index.html?test`);
  await page.evaluate(() => window.marvexTest.ready);
});

after(async () => {
  if (browser) {
    await browser.close();
  }
  if (server) {
    server.close();
  }
  fs.rmSync(work, { recursive: true, force: true });
});

test('the canvas at a host frame is the desktop picture of that host frame', async () => {
  await openDemo();
  const stepped = await step(kIntroFrame + 1);
  const expected = desktopAt(kIntroFrame);
  const rgb = await canvasRgb();
  assert.equal(stepped.line, expected.line);
  assert.ok(rgb.equals(expected.rgb), 'the canvas differs from the desktop picture');
  assert.equal(`fb_crc=${frameBufferCrc(rgb)}`, expected.line.match(/fb_crc=[0-9a-f]+/)[0]);
  assert.deepEqual(pageErrors, []);
});

test('a disc opened from files (a sheet with its track) plays as on the desktop', async () => {
  const sample = path.resolve(__dirname, '..', '..', 'tests', 'data', 'slideshow');
  const loaded = page.evaluate(() => window.marvexTest.waitFor('loaded'));
  // The files in the other order than the sheet first: the page finds the sheet among them.
  await (await page.$('#open-disc')).uploadFile(path.join(sample, 'slideshow.bin'), path.join(sample, 'slideshow.cue'));
  assert.equal((await loaded).name, 'slideshow.cue');
  const stepped = await step(kIntroFrame + 1);
  const expected = desktopAt(kIntroFrame, [], path.join(sample, 'slideshow.cue'));
  assert.equal(stepped.line, expected.line);
  assert.ok((await canvasRgb()).equals(expected.rgb), 'the canvas differs from the desktop picture');
});

test('the audio worklet receives every sample the host frames decoded', async () => {
  await openDemo();
  await step(kIntroFrame + 1);
  const expected = Number(desktopAt(kIntroFrame).done.match(/audio_samples=(\d+)/)[1]);
  assert.ok(expected > 0);
  // The worklet's messages arrive on their own; wait for them (deterministic count, not a time).
  let stats = null;
  for (let tries = 0; tries < 100; tries++) {
    stats = await page.evaluate(() => window.marvexTest.soundStats());
    if (stats.received * 2 >= expected) {
      break;
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.equal(stats.received * 2, expected);
  assert.ok(stats.nonZero > 0, 'only silence reached the worklet');
});

// Left held for five host frames (as the desktop holds a scheduled press) by a key or a touch button.
const kPresses = {
  'the Left arrow key': {
    down: () => page.keyboard.down('ArrowLeft'),
    up: () => page.keyboard.up('ArrowLeft'),
  },
  'a gamepad\'s left stick': {
    down: () => page.evaluate(() => {
      window.fakePad = { connected: true, mapping: 'standard', axes: [-1, 0, 0, 0], buttons: [] };
      window.marvexTest.pollGamepad();
    }),
    up: () => page.evaluate(() => {
      window.fakePad = null;
      window.marvexTest.pollGamepad();
    }),
  },
  'the Left touch button': {
    down: () => page.$eval('#touch [data-button="2"]', (e) => e.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }))),
    up: () => page.$eval('#touch [data-button="2"]', (e) => e.dispatchEvent(new PointerEvent('pointerup', { bubbles: true }))),
  },
};

test('a press reaches the disc: Left at the menu plays what --press-at plays', async (t) => {
  const pressed = desktopAt(kAfterPressFrame, ['--press-at', `${kPressFrame}:left`]);
  const unpressed = desktopAt(kAfterPressFrame);
  assert.ok(!pressed.rgb.equals(unpressed.rgb));
  for (const [name, press] of Object.entries(kPresses)) {
    await t.test(name, async () => {
      await openDemo();
      await runUntil(kPressFrame);
      await press.down();
      await step(5);
      await press.up();
      const stepped = await runUntil(kAfterPressFrame + 1);
      const rgb = await canvasRgb();
      assert.equal(stepped.line, pressed.line);
      assert.ok(rgb.equals(pressed.rgb), 'the canvas differs from the desktop picture after the press');
    });
  }
});

test('a quick save (F5) and load (F9) return the same picture, and play goes on as before', async () => {
  await openDemo();
  await step(kIntroFrame + 1);
  const saved = await canvasRgb();
  // The save is kept in IndexedDB; the status line says when it is there.
  await page.keyboard.press('F5');
  await page.waitForFunction(() => /^Saved host frame 91 of demo\.cue/.test(document.getElementById('status').textContent));
  const later = await step(30);
  const laterRgb = await canvasRgb();
  assert.ok(!laterRgb.equals(saved), 'the picture did not change after the save');
  const loaded = page.evaluate(() => window.marvexTest.waitFor('stateLoaded'));
  await page.keyboard.press('F9');
  assert.equal((await loaded).hostFrames, kIntroFrame + 1);
  assert.ok((await canvasRgb()).equals(saved), 'the loaded state shows another picture');
  const again = await step(30);
  assert.equal(again.line, later.line);
  assert.ok((await canvasRgb()).equals(laterRgb));
});

test('a downloaded state is the desktop snapshot format both ways', async () => {
  await openDemo();
  await step(kIntroFrame + 1);
  const file = path.join(work, 'intro.state');
  fs.writeFileSync(file, Buffer.from(await page.evaluate(() => window.marvexTest.stateBytes())));
  const next = kIntroFrame + 30;
  const resumed = execFileSync(desktop, ['--headless', '--load-state', file, '--frames', String(next + 1), demo], {
    encoding: 'utf8',
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const stepped = await step(30);
  assert.equal(stepped.line, resumed.split('\n').find((l) => l.startsWith(`host_frame=${next} `)));

  // And a state the desktop saved loads through the page's Upload state button.
  const saved = path.join(work, 'desktop.state');
  execFileSync(desktop, ['--headless', '--frames', String(kPressFrame), '--save-state', `${kIntroFrame}:${saved}`, demo], {
    stdio: 'ignore',
  });
  const loaded = page.evaluate(() => window.marvexTest.waitFor('stateLoaded'));
  await (await page.$('#upload-state')).uploadFile(saved);
  assert.equal((await loaded).hostFrames, kIntroFrame + 1);
  assert.equal((await step(30)).line, stepped.line);
});

test('a broken state file shows the desktop error report on the page', async () => {
  await openDemo();
  const file = path.join(work, 'garbage.state');
  fs.writeFileSync(file, 'not a state at all');
  const run = spawnSync(desktop, ['--headless', '--load-state', 'garbage.state', demo], { cwd: work, encoding: 'utf8' });
  assert.equal(run.status, 1);
  const shown = page.evaluate(() => window.marvexTest.waitFor('error'));
  await (await page.$('#upload-state')).uploadFile(file);
  await shown;
  assert.equal(await page.evaluate(() => window.marvexTest.error()), run.stderr.slice(run.stderr.indexOf('Error: ')));
});

test('broken files show the desktop error report on the page', async (t) => {
  const broken = fs.mkdtempSync(path.join(work, 'broken-'));
  const cases = [
    { name: 'missing-track.cue', text: 'FILE "gone.bin" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n' },
    { name: 'not-a-zip.zip', text: 'PK\u0003\u0004 this is no archive' },
    { name: 'short.bin', text: 'far too short for a sector' },
  ];
  for (const entry of cases) {
    await t.test(entry.name, async () => {
      fs.writeFileSync(path.join(broken, entry.name), entry.text);
      const run = spawnSync(desktop, ['--headless', entry.name], { cwd: broken, encoding: 'utf8' });
      assert.equal(run.status, 1);
      const report = run.stderr.slice(run.stderr.indexOf('Error: '));
      const input = await page.$('#open-disc');
      const shown = page.evaluate(() => window.marvexTest.waitFor('error'));
      await input.uploadFile(path.join(broken, entry.name));
      await shown;
      assert.equal(await page.evaluate(() => window.marvexTest.error()), report);
    });
  }
});

test('the page plays the demo by itself when not in test mode', async () => {
  const own = await browser.newPage();
  const errors = [];
  own.on('pageerror', (error) => errors.push(String(error)));
  await own.goto(`${server.url}index.html`);
  // The clock runs: wait until the intro has put a picture on the canvas.
  await own.waitForFunction(
    () => {
      const data = document.getElementById('picture').getContext('2d').getImageData(0, 0, 248, 216).data;
      return data.some((value, i) => i % 4 !== 3 && value !== 0);
    },
    { timeout: 20000 },
  );
  assert.match(await own.$eval('#disc-name', (e) => e.textContent), /^demo\.cue$/);
  if (process.env.MARVEX_WEB_SCREENSHOT) {
    await own.waitForFunction(() => /Playing/.test(document.getElementById('status').textContent));
    await new Promise((resolve) => setTimeout(resolve, 1500));
    await own.screenshot({ path: process.env.MARVEX_WEB_SCREENSHOT });
  }
  assert.deepEqual(errors, []);
  await own.close();
});
