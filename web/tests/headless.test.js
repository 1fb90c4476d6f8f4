// The web build's module under node (web/tests/run-headless.js, over the page's C entry points)
// against the desktop program: the sample disc's exact output, and the same error report and exit
// status for broken discs.
//
// Usage: node --test web/tests/headless.test.js   (environment: MARVEX_WEB_MODULE, the built
//        marvex-web.js; MARVEX_DESKTOP, the native marvex)
'use strict';
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.resolve(__dirname, '..', '..');
const moduleFile = path.resolve(process.env.MARVEX_WEB_MODULE || 'build/web/web/marvex-web.js');
const desktop = path.resolve(process.env.MARVEX_DESKTOP || 'build/release/app/marvex');
const runner = path.join(__dirname, 'run-headless.js');
const slideshow = path.join(root, 'tests', 'data', 'slideshow');

function web(args, cwd) {
  return spawnSync(process.execPath, ['--no-experimental-fetch', runner, moduleFile, ...args], { cwd, encoding: 'utf8' });
}

function native(args, cwd) {
  return spawnSync(desktop, ['--headless', ...args], { cwd, encoding: 'utf8' });
}

// Log lines start with their time; the rest must be the same.
const withoutTimes = (text) => text.replace(/^\[[0-9T:-]+Z /gm, '[');

test('the sample disc plays with exactly the expected output', () => {
  const run = web(['--frames', '1118', 'slideshow.cue'], slideshow);
  assert.equal(run.status, 0, run.stderr);
  assert.equal(run.stdout, fs.readFileSync(path.join(slideshow, 'expected_cue_stdout.txt'), 'utf8'));
  const desktopRun = native(['--frames', '1118', 'slideshow.cue'], slideshow);
  assert.equal(run.stdout, desktopRun.stdout);
  assert.equal(withoutTimes(run.stderr), withoutTimes(desktopRun.stderr));
});

test('short runs and the raw image print what the desktop prints', async (t) => {
  for (const args of [['--frames', '1', 'slideshow.cue'], ['--frames', '95', 'slideshow.bin'], ['slideshow.cue']]) {
    await t.test(args.join(' '), () => {
      const run = web(args, slideshow);
      const desktopRun = native(args, slideshow);
      assert.equal(run.status, desktopRun.status);
      assert.equal(run.stdout, desktopRun.stdout);
    });
  }
});

test('CHD images play as on the desktop, in each codec chdman writes', async (t) => {
  const chd = path.join(root, 'tests', 'data', 'chd');
  for (const name of fs.readdirSync(chd).filter((file) => file.endsWith('.chd'))) {
    await t.test(name, () => {
      const args = ['--frames', '200', name];
      const run = web(args, chd);
      const desktopRun = native(args, chd);
      // multi.chd holds no picture, so both end with the same error there.
      assert.equal(run.status, desktopRun.status, run.stderr);
      assert.equal(run.stdout, desktopRun.stdout);
      assert.equal(withoutTimes(run.stderr), withoutTimes(desktopRun.stderr));
    });
  }
});

test('broken discs give the desktop error report and exit status 1', async (t) => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'marvex-web-broken-'));
  const cases = [
    ['missing-track.cue', 'FILE "gone.bin" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n'],
    ['no-tracks.cue', 'REM nothing here\n'],
    ['damaged.zip', 'PK\u0003\u0004 this is no archive'],
    ['short.bin', 'far too short for a sector'],
    ['empty.iso', ''],
    ['damaged.chd', 'MComprHD this is no disc image'],
    ['absent.cue', null],
  ];
  try {
    for (const [name, text] of cases) {
      await t.test(name, () => {
        if (text !== null) {
          fs.writeFileSync(path.join(folder, name), text);
        }
        const run = web([name], folder);
        const desktopRun = native([name], folder);
        assert.equal(desktopRun.status, 1);
        assert.equal(run.status, 1);
        assert.match(run.stderr, /^Error: /m);
        assert.equal(run.stderr, desktopRun.stderr.slice(desktopRun.stderr.indexOf('Error: ')));
      });
    }
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
