// Plays a disc headless with the web build's module under node, through the same C entry points as
// the page's worker, and prints what `marvex --headless` prints on standard output: a progress line
// every 30 host frames and the closing DONE line. Errors are the program's reports; exit 1.
//
// Usage: node --no-experimental-fetch web/tests/run-headless.js MODULE.js [--frames N] DISC
'use strict';
const path = require('path');

function usage(message) {
  process.stderr.write(`run-headless: ${message}\nusage: run-headless.js MODULE.js [--frames N] DISC\n`);
  process.exit(2);
}

function parseArguments(argv) {
  const options = { frames: 180, module: null, disc: null };
  const rest = [];
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--frames') {
      const value = argv[++i];
      if (!/^[0-9]+$/.test(value || '')) {
        usage(`--frames needs a whole number, not "${value}"`);
      }
      options.frames = Number(value);
    } else {
      rest.push(argv[i]);
    }
  }
  if (rest.length !== 2) {
    usage('a module and a disc');
  }
  [options.module, options.disc] = rest;
  return options;
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const createMarvex = require(path.resolve(options.module));
  const core = await createMarvex({
    print: (line) => process.stdout.write(`${line}\n`),
    printErr: (line) => process.stderr.write(`${line}\n`),
  });
  // The host's files under /host, and the working folder the same, so that paths read as given.
  core.FS.mkdir('/host');
  core.FS.mount(core.FS.filesystems.NODEFS, { root: '/' }, '/host');
  core.FS.chdir(path.posix.join('/host', process.cwd()));
  const text = (pointer) => core.UTF8ToString(pointer);
  core._marvex_init();

  const fail = (report) => {
    process.stderr.write(report);
    process.exit(1);
  };
  const disc = path.isAbsolute(options.disc) ? path.posix.join('/host', options.disc) : options.disc;
  const where = core._malloc(core.lengthBytesUTF8(disc) + 1);
  core.stringToUTF8(disc, where, core.lengthBytesUTF8(disc) + 1);
  const loaded = core._marvex_load(where);
  core._free(where);
  if (!loaded) {
    fail(text(core._marvex_error_text()));
  }
  for (let i = 0; i < options.frames; i++) {
    // 0 played, 1 the disc ended at this host frame.
    if (core._marvex_step(0) !== 0) {
      break;
    }
    if (i % 30 === 0) {
      process.stdout.write(`${text(core._marvex_progress_line())}\n`);
    }
  }
  process.stdout.write(`${text(core._marvex_done_line())}\n`);
  const ending = text(core._marvex_run_error());
  if (ending !== '') {
    fail(ending);
  }
}

main().catch((error) => {
  process.stderr.write(`run-headless: ${error.stack || error}\n`);
  process.exit(1);
});
