// The page: the picture on the canvas, sound through an AudioWorklet, keyboard, gamepad and touch
// buttons, the disc's files, snapshots and the error reports. The player runs in worker.js.
// With ?test in the address no clock runs: the tests drive host frames through window.marvexTest.
'use strict';

const testMode = new URLSearchParams(location.search).has('test');
const $ = (id) => document.getElementById(id);
const canvas = $('picture');
const context = canvas.getContext('2d');
const worker = new Worker('worker.js');

// The desktop's keys: the arrows, Z = A, X = B, Enter = Start, Right Shift = Select (console button
// numbers: up 0, down 1, left 2, right 3, a 4, b 5, start 6, select 7).
const kKeyButtons = { ArrowUp: 0, ArrowDown: 1, ArrowLeft: 2, ArrowRight: 3, KeyZ: 4, KeyX: 5, Enter: 6, ShiftRight: 7 };
// The sound queued ahead of the device, as the window's default --audio-latency.
const kLatencySeconds = 0.1;

let info = null; // from the worker: version, picture size, rates
let disc = ''; // the loaded disc's file name
let discKey = ''; // and its identity
let hostFrames = 0;
let picture = null; // the newest picture not drawn yet
let drawScheduled = false;
let keyBits = 0;
let touchBits = 0;
let padSent = '';
let paused = false;
let audio = null; // { context, node }
let firstPictureMarked = false;
const listeners = []; // one-shot waits for worker messages (tests, downloads)

function status(text) {
  $('status').textContent = text;
}

function showError(text) {
  $('error-text').textContent = text;
  $('error').hidden = false;
}

function draw() {
  drawScheduled = false;
  if (picture !== null) {
    const rgba = new Uint8ClampedArray(picture);
    context.putImageData(new ImageData(rgba, info.width, info.height), 0, 0);
    picture = null;
    // The first picture that is not all black, for the start-up figure (bench/web_figures.sh).
    if (!firstPictureMarked && rgba.some((value, i) => (i & 3) !== 3 && value !== 0)) {
      firstPictureMarked = true;
      performance.mark('marvex-first-picture');
    }
  }
}

// The next message of one of `types` (a type or a list of them).
function waitFor(types) {
  return new Promise((resolve) => listeners.push({ types: [].concat(types), resolve }));
}

function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

function baseName() {
  return (disc || 'marvex').replace(/\.[^.]*$/, '');
}

// One quick save per disc: the same disc under another name shares it, another disc of the same name
// does not.
const quickKey = () => `quick:${discKey}`;

async function quickSave() {
  worker.postMessage({ type: 'saveState' });
  const message = await waitFor(['state', 'error']);
  if (message.type === 'error') {
    return;
  }
  await storeState(quickKey(), message.bytes);
  status(`Saved host frame ${message.hostFrames} of ${disc} in this browser.`);
}

async function quickLoad() {
  const bytes = await fetchState(quickKey());
  if (bytes === undefined) {
    status(`No quick save of ${disc} in this browser yet (F5 saves one).`);
    return;
  }
  worker.postMessage({ type: 'loadState', bytes, name: `${baseName()}.state` }, [bytes]);
  await waitFor(['stateLoaded', 'error']);
}

async function downloadState() {
  worker.postMessage({ type: 'saveState' });
  const message = await waitFor(['state', 'error']);
  if (message.type === 'error') {
    return;
  }
  download(new Blob([message.bytes]), `${baseName()}.state`);
}

// --- sound -------------------------------------------------------------------------------------
// Browsers start sound only after the user does something on the page (tests start it at once).
let audioStarting = null;
function startAudio() {
  if (audioStarting === null && info !== null) {
    audioStarting = connectAudio();
  }
  return audioStarting;
}

async function connectAudio() {
  const audioContext = new AudioContext();
  await audioContext.audioWorklet.addModule('sound-worklet.js');
  const node = new AudioWorkletNode(audioContext, 'marvex-sound', {
    numberOfInputs: 0,
    outputChannelCount: [2],
    processorOptions: { sourceRate: info.sampleRate, latencySeconds: kLatencySeconds },
  });
  node.connect(audioContext.destination);
  // The worker's sound goes straight to the worklet.
  const channel = new MessageChannel();
  node.port.postMessage({ type: 'port', port: channel.port1 }, [channel.port1]);
  worker.postMessage({ type: 'soundPort', port: channel.port2 }, [channel.port2]);
  audio = { context: audioContext, node };
  await audioContext.resume();
  if (disc !== '') {
    status(`Playing ${disc}.`);
  }
}

function soundStats() {
  return new Promise((resolve) => {
    audio.node.port.onmessage = (event) => resolve(event.data);
    audio.node.port.postMessage({ type: 'stats' });
  });
}

// --- input -------------------------------------------------------------------------------------
function sendButtons(source, bits) {
  worker.postMessage({ type: 'buttons', source, bits });
}

function setPaused(on) {
  paused = on;
  $('pause').setAttribute('aria-pressed', String(on));
  worker.postMessage({ type: 'pause', on });
}

function setFastForward(on) {
  $('fast-forward').setAttribute('aria-pressed', String(on));
  worker.postMessage({ type: 'fastForward', on });
}

// The picture at 4:3 in the space it has: sharp, its height a whole multiple of its 216 lines (when
// at least one fits), or smooth, as large as fits.
function fitPicture() {
  const screen = $('screen');
  const fullscreen = document.fullscreenElement === screen;
  const room = { width: screen.clientWidth, height: fullscreen ? window.innerHeight : window.innerHeight * 0.7 };
  let height = Math.min(room.height, (room.width * 3) / 4);
  if (!canvas.classList.contains('smooth') && height >= canvas.height) {
    height = Math.floor(height / canvas.height) * canvas.height;
  }
  canvas.style.height = `${Math.floor(height)}px`;
  canvas.style.width = `${Math.floor((height * 4) / 3)}px`;
}

function screenshot() {
  canvas.toBlob((blob) => download(blob, `${baseName()}-${hostFrames}.png`), 'image/png');
}

function fullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else {
    $('screen').requestFullscreen();
  }
}

const kHotkeys = {
  KeyP: () => setPaused(!paused),
  Pause: () => setPaused(!paused),
  F5: quickSave,
  F9: quickLoad,
  F11: fullscreen,
  F12: screenshot,
};

function onKey(event, down) {
  startAudio();
  const onControl = event.target.closest && event.target.closest('button, input, label, a');
  // Tab fast-forwards while the picture has the focus; elsewhere it moves between the controls, and
  // Shift+Tab always does.
  if (event.code === 'Tab' && (event.target === $('screen') || !down) && !event.shiftKey) {
    event.preventDefault();
    if (!event.repeat) {
      setFastForward(down);
    }
    return;
  }
  if (down && kHotkeys[event.code]) {
    event.preventDefault();
    if (!event.repeat) {
      kHotkeys[event.code]();
    }
    return;
  }
  const button = kKeyButtons[event.code];
  // Enter on a focused control presses the control, not Start.
  if (button === undefined || (onControl && event.code === 'Enter')) {
    return;
  }
  event.preventDefault();
  const bits = down ? keyBits | (1 << button) : keyBits & ~(1 << button);
  if (bits !== keyBits) {
    keyBits = bits;
    sendButtons('keys', keyBits);
  }
}

// The gamepad's buttons and axes go to the worker when they change.
function pollGamepad() {
  const message = gamepadMessage();
  const sent = JSON.stringify(message);
  if (sent !== padSent) {
    padSent = sent;
    worker.postMessage(message);
  }
}

function frameLoop() {
  pollGamepad();
  requestAnimationFrame(frameLoop);
}

function setUpTouch() {
  for (const element of document.querySelectorAll('#touch [data-button]')) {
    const bit = 1 << Number(element.dataset.button);
    const press = (down) => (event) => {
      event.preventDefault();
      startAudio();
      touchBits = down ? touchBits | bit : touchBits & ~bit;
      sendButtons('touch', touchBits);
    };
    element.addEventListener('pointerdown', press(true));
    for (const type of ['pointerup', 'pointercancel', 'pointerleave']) {
      element.addEventListener(type, press(false));
    }
  }
}

// --- discs -------------------------------------------------------------------------------------
function openFiles(files) {
  if (files.length > 0) {
    worker.postMessage({ type: 'openFiles', files: Array.from(files) });
  }
}

function playDemo() {
  worker.postMessage({ type: 'openUrl', urls: ['demo/demo.cue', 'demo/demo.bin'] });
}

function setUpControls() {
  document.addEventListener('keydown', (event) => onKey(event, true));
  document.addEventListener('keyup', (event) => onKey(event, false));
  document.addEventListener('pointerdown', () => startAudio());
  $('open-disc').addEventListener('change', (event) => openFiles(event.target.files));
  $('play-demo').addEventListener('click', playDemo);
  $('pause').addEventListener('click', () => setPaused(!paused));
  $('fast-forward').addEventListener('click', () => setFastForward($('fast-forward').getAttribute('aria-pressed') !== 'true'));
  $('restart').addEventListener('click', () => worker.postMessage({ type: 'restart' }));
  $('quick-save').addEventListener('click', quickSave);
  $('quick-load').addEventListener('click', quickLoad);
  $('download-state').addEventListener('click', downloadState);
  $('upload-state').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    if (file) {
      const bytes = await file.arrayBuffer();
      worker.postMessage({ type: 'loadState', bytes, name: file.name }, [bytes]);
    }
    event.target.value = '';
  });
  $('screenshot').addEventListener('click', screenshot);
  $('fullscreen').addEventListener('click', fullscreen);
  $('smooth').addEventListener('change', (event) => {
    canvas.classList.toggle('smooth', event.target.checked);
    fitPicture();
  });
  window.addEventListener('resize', fitPicture);
  document.addEventListener('fullscreenchange', fitPicture);
  fitPicture();
  const screen = $('screen');
  screen.addEventListener('dragover', (event) => {
    event.preventDefault();
    screen.classList.add('drag');
  });
  screen.addEventListener('dragleave', () => screen.classList.remove('drag'));
  screen.addEventListener('drop', (event) => {
    event.preventDefault();
    screen.classList.remove('drag');
    openFiles(event.dataTransfer.files);
  });
  setUpTouch();
}

// --- the worker's messages ---------------------------------------------------------------------
const handlers = {
  ready(message) {
    info = message;
    document.title = `marvex ${info.version}`;
    status(testMode ? 'Test mode: host frames run when asked.' : 'Loading the demo disc…');
    if (testMode) {
      startAudio();
    } else {
      playDemo();
    }
  },
  loaded(message) {
    disc = message.name;
    discKey = message.key;
    $('disc-name').textContent = disc;
    $('error').hidden = true;
    $('drop-hint').hidden = true;
    status(`Playing ${disc}.${audio === null ? ' Click or press a key for sound.' : ''}`);
  },
  picture(message) {
    hostFrames = message.hostFrames;
    picture = message.rgba;
    if (testMode) {
      draw();
    } else if (!drawScheduled) {
      drawScheduled = true;
      requestAnimationFrame(draw);
    }
  },
  error(message) {
    showError(message.text);
    status('');
  },
  ended(message) {
    status(`${disc} ended at host frame ${message.hostFrames}; the last picture stays.`);
  },
  paused(message) {
    status(message.on ? `Paused at host frame ${hostFrames}.` : `Playing ${disc}.`);
  },
  stateLoaded(message) {
    status(`Loaded the state of host frame ${message.hostFrames}.`);
  },
  log(message) {
    (message.error ? console.warn : console.log)(message.line);
  },
};

worker.onmessage = (event) => {
  const message = event.data;
  if (handlers[message.type]) {
    handlers[message.type](message);
  }
  for (let i = listeners.length - 1; i >= 0; i--) {
    if (listeners[i].types.includes(message.type)) {
      listeners.splice(i, 1)[0].resolve(message);
    }
  }
};

// What the tests drive: host frames on demand, and the canvas and sound read back.
if (testMode) {
  window.marvexTest = {
    ready: waitFor('ready').then(() => startAudio()),
    async openUrl(urls) {
      const done = waitFor(['loaded', 'error']);
      worker.postMessage({ type: 'openUrl', urls });
      return done;
    },
    async step(count) {
      worker.postMessage({ type: 'step', count });
      return waitFor('stepped');
    },
    pixels() {
      return Array.from(context.getImageData(0, 0, canvas.width, canvas.height).data);
    },
    soundStats,
    pollGamepad,
    quickSave,
    quickLoad,
    // The snapshot the Download state button saves, as bytes.
    async stateBytes() {
      worker.postMessage({ type: 'saveState' });
      return Array.from(new Uint8Array((await waitFor('state')).bytes));
    },
    error: () => ($('error').hidden ? null : $('error-text').textContent),
    waitFor,
  };
}

setUpControls();
requestAnimationFrame(frameLoop);
worker.postMessage({ type: 'setup', testMode });
