// The player's worker: the WebAssembly core, its host frames, the disc's files and the snapshots.
// The page sends commands; the worker sends back pictures, sound (straight to the audio worklet's
// port), status and error reports. In test mode no clock runs: the page asks for host frames.
'use strict';
importScripts('marvex-web.js');

let core = null; // the module, once started
let api = null; // its C entry points
let width = 0;
let height = 0;
let framesPerSecond = 30;
let loaded = false;
let ended = false;
let paused = false;
let fastForward = false;
let testMode = false;
let soundPort = null; // the audio worklet's end of a channel
let held = { keys: 0, touch: 0, pad: 0 }; // console buttons, bit i = button i
let clockStart = 0; // when host frame `clockFrames` was due
let clockFrames = 0;
let timer = 0;
let mountCount = 0;
let discName = '';
let discFolder = null; // the loaded disc's files: kept while it plays (a reader may read on demand)

// How many host frames one tick may catch up; beyond that the clock starts again from now.
const kMaxCatchUp = 4;
// Fast-forward runs this many host frames for each one due.
const kFastForwardFactor = 4;
const kTickMs = 8;

function post(type, fields, transfer) {
  self.postMessage(Object.assign({ type }, fields), transfer || []);
}

function text(pointer) {
  return core.UTF8ToString(pointer);
}

async function start() {
  core = await createMarvex({
    print: (line) => post('log', { line }),
    printErr: (line) => post('log', { line, error: true }),
  });
  const c = (name, ret, args) => core.cwrap(name, ret, args);
  api = {
    init: c('marvex_init', null, []),
    version: c('marvex_version_text', 'number', []),
    load: c('marvex_load', 'number', ['string']),
    restart: c('marvex_restart', null, []),
    step: c('marvex_step', 'number', ['number']),
    pixels: c('marvex_pixels', 'number', []),
    sound: c('marvex_sound', 'number', []),
    soundFrames: c('marvex_sound_frames', 'number', []),
    hostFrames: c('marvex_host_frames', 'number', []),
    discKey: c('marvex_disc_key', 'number', []),
    padButtons: c('marvex_pad_buttons', 'number', ['number', 'number', 'number', 'number', 'number']),
    saveState: c('marvex_save_state', 'number', []),
    stateData: c('marvex_state_data', 'number', []),
    stateSize: c('marvex_state_size', 'number', []),
    loadState: c('marvex_load_state', 'number', ['number', 'number', 'string']),
    progressLine: c('marvex_progress_line', 'number', []),
    errorText: c('marvex_error_text', 'number', []),
    width: c('marvex_picture_width', 'number', []),
    height: c('marvex_picture_height', 'number', []),
    fps: c('marvex_host_frames_per_second', 'number', []),
    sampleRate: c('marvex_sample_rate', 'number', []),
  };
  api.init();
  width = api.width();
  height = api.height();
  framesPerSecond = api.fps();
  post('ready', { version: text(api.version()), width, height, framesPerSecond, sampleRate: api.sampleRate() });
}

// The picture as RGBA bytes for the canvas (the core's pixels are 0x00RRGGBB).
function sendPicture() {
  const count = width * height;
  const source = new Uint32Array(core.HEAPU32.buffer, api.pixels(), count);
  const rgba = new Uint8ClampedArray(count * 4);
  for (let i = 0, o = 0; i < count; i++, o += 4) {
    const p = source[i];
    rgba[o] = (p >>> 16) & 0xff;
    rgba[o + 1] = (p >>> 8) & 0xff;
    rgba[o + 2] = p & 0xff;
    rgba[o + 3] = 0xff;
  }
  post('picture', { rgba: rgba.buffer, hostFrames: api.hostFrames() }, [rgba.buffer]);
}

function sendSound() {
  const frames = api.soundFrames();
  if (frames === 0 || soundPort === null) {
    return;
  }
  const samples = new Int16Array(core.HEAP16.buffer, api.sound(), frames * 2).slice();
  soundPort.postMessage({ type: 'sound', samples }, [samples.buffer]);
}

// What is queued for the device belongs to the play before a load, a restart or a loaded state.
function flushSound() {
  if (soundPort !== null) {
    soundPort.postMessage({ type: 'flush' });
  }
}

function buttons() {
  return held.keys | held.touch | held.pad;
}

// One host frame; false once the disc has ended.
function stepOnce(withSound) {
  const result = api.step(buttons());
  if (withSound) {
    sendSound();
  }
  if (result === 1) {
    ended = true;
    post('ended', { hostFrames: api.hostFrames(), line: text(api.progressLine()) });
  }
  return result === 0;
}

function tick() {
  if (!loaded || ended || paused) {
    return;
  }
  const now = performance.now();
  let due = Math.floor(((now - clockStart) * framesPerSecond) / 1000) - clockFrames;
  if (due <= 0) {
    return;
  }
  if (due > kMaxCatchUp) {
    // Far behind (a hidden tab, a slow machine): start the clock again instead of racing.
    clockStart = now;
    clockFrames = 0;
    due = 1;
  }
  clockFrames += due;
  const steps = fastForward ? due * kFastForwardFactor : due;
  for (let i = 0; i < steps; i++) {
    // Fast-forward plays no sound: it would pile up far beyond the latency target.
    if (!stepOnce(!fastForward)) {
      break;
    }
  }
  sendPicture();
}

function restartClock() {
  clockStart = performance.now();
  clockFrames = 0;
}

function runClock() {
  clearInterval(timer);
  timer = 0;
  if (!testMode) {
    restartClock();
    timer = setInterval(tick, kTickMs);
  }
}

function reportError() {
  post('error', { text: text(api.errorText()) });
}

// Which of the files opened together is the disc: a CUE sheet (its tracks are the others), a ZIP
// archive, a CHD image, otherwise the first (a raw image).
function discFile(files) {
  const byExtension = (ext) => files.find((f) => f.name.toLowerCase().endsWith(ext));
  return byExtension('.cue') || byExtension('.zip') || byExtension('.chd') || files[0];
}

// Removes a folder of disc files: the File API's mount, or the files fetched into memory.
function discard(folder) {
  core.FS.chdir('/');
  try {
    core.FS.unmount(folder);
  } catch {
    for (const entry of core.FS.readdir(folder)) {
      if (entry !== '.' && entry !== '..') {
        core.FS.unlink(`${folder}/${entry}`);
      }
    }
  }
  core.FS.rmdir(folder);
}

function load(folder, name) {
  core.FS.chdir(folder);
  // The name as the user gave it, relative to its folder, so that errors name it as the desktop does.
  if (!api.load(name)) {
    reportError();
    discard(folder);
    if (discFolder !== null) {
      core.FS.chdir(discFolder);
    }
    return;
  }
  if (discFolder !== null) {
    discard(discFolder);
  }
  discFolder = folder;
  core.FS.chdir(folder);
  loaded = true;
  ended = false;
  discName = name;
  flushSound();
  sendPicture();
  post('loaded', { name, key: text(api.discKey()) });
  runClock();
}

// Files from the page (the File API): mounted where they are, read on demand, never copied whole.
function openFiles(files) {
  const folder = `/discs/${++mountCount}`;
  core.FS.mkdirTree(folder);
  core.FS.mount(core.FS.filesystems.WORKERFS, { files }, folder);
  load(folder, discFile(files).name);
}

// A disc the page's folder serves (the demo): fetched, then read from memory.
async function openUrl(urls) {
  const folder = `/discs/${++mountCount}`;
  core.FS.mkdirTree(folder);
  for (const url of urls) {
    const response = await fetch(url);
    if (!response.ok) {
      discard(folder);
      if (discFolder !== null) {
        core.FS.chdir(discFolder);
      }
      post('error', { text: `Error: load disc\n\nCaused by:\n    cannot fetch ${url}: HTTP ${response.status}\n` });
      return;
    }
    const bytes = new Uint8Array(await response.arrayBuffer());
    core.FS.writeFile(`${folder}/${url.split('/').pop()}`, bytes);
  }
  load(folder, urls[0].split('/').pop());
}

function saveState() {
  if (!api.saveState()) {
    reportError();
    return;
  }
  const bytes = new Uint8Array(core.HEAPU8.buffer, api.stateData(), api.stateSize()).slice();
  post('state', { bytes: bytes.buffer, disc: discName, hostFrames: api.hostFrames() }, [bytes.buffer]);
}

function loadState(buffer, name) {
  const bytes = new Uint8Array(buffer);
  const at = core._malloc(Math.max(bytes.length, 1));
  core.HEAPU8.set(bytes, at);
  const ok = api.loadState(at, bytes.length, name);
  core._free(at);
  if (!ok) {
    reportError();
    return;
  }
  ended = false;
  flushSound();
  restartClock();
  // The picture first: whoever waits for the message finds it drawn.
  sendPicture();
  post('stateLoaded', { hostFrames: api.hostFrames() });
}

const handlers = {
  setup(message) {
    testMode = message.testMode;
    return start();
  },
  soundPort(message) {
    soundPort = message.port;
  },
  openFiles: (message) => openFiles(message.files),
  openUrl: (message) => openUrl(message.urls),
  buttons(message) {
    held[message.source] = message.bits;
  },
  pad(message) {
    held.pad = message.connected ? api.padButtons(message.digital, ...message.axes) : 0;
  },
  pause(message) {
    paused = message.on;
    if (!paused) {
      restartClock();
    }
    post('paused', { on: paused });
  },
  fastForward(message) {
    fastForward = message.on;
    restartClock();
  },
  restart() {
    if (loaded) {
      api.restart();
      ended = false;
      flushSound();
      restartClock();
      sendPicture();
    }
  },
  saveState,
  loadState: (message) => loadState(message.bytes, message.name),
  // Test mode: `count` host frames now, then the picture.
  step(message) {
    for (let i = 0; i < message.count && loaded && !ended; i++) {
      stepOnce(true);
    }
    sendPicture();
    post('stepped', { hostFrames: api.hostFrames(), line: text(api.progressLine()) });
  },
};

// Every message waits for the module: files dropped on the page before it started are opened then.
let started = null;
self.onmessage = async (event) => {
  const handler = handlers[event.data.type];
  if (event.data.type === 'setup') {
    started = handler(event.data);
    return;
  }
  if (handler) {
    await started;
    await handler(event.data);
  }
};
