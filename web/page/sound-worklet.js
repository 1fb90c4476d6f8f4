// The page's sound: the worker's 44,100 Hz stereo samples queued here and played at the audio
// context's rate. As in the desktop window, the sound queued ahead of the device (the lead) is kept
// near a latency target by rate control: the lead is filtered (half a second time constant, which
// smooths the bursts of one disc sector's sound) and its distance from the target stretches or
// shrinks the resampling by at most 0.5 %, a pitch change that nobody hears. Play starts, and starts
// again after an underrun, once the first sound queued has waited the latency target (sound comes a
// disc sector at a time, about a tenth of a second in one piece).
'use strict';

const kMaxDeviation = 0.005;
const kFilterSeconds = 0.5;

class MarvexSound extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const settings = options.processorOptions;
    this.step = settings.sourceRate / sampleRate; // source frames per output frame
    this.latency = settings.latencySeconds;
    this.target = settings.latencySeconds * settings.sourceRate; // source frames
    this.waitingSince = null; // when the first sound queued while not playing arrived
    this.chunks = []; // Int16Array stereo interleaved
    this.queued = 0; // source frames queued
    this.offset = 0; // fractional position in the first chunk, in frames
    this.playing = false;
    this.lead = null; // filtered, source frames
    this.received = 0; // source frames received since the last flush (a new disc, a loaded state)
    this.nonZero = 0; // of those, frames with a sound other than silence
    this.underruns = 0;
    this.port.onmessage = (event) => this.message(event.data);
  }

  message(data) {
    if (data.type === 'port') {
      // The worker's sound arrives on its own channel, not through the page.
      data.port.onmessage = (event) => this.message(event.data);
    } else if (data.type === 'sound') {
      this.take(data.samples);
    } else if (data.type === 'stats') {
      this.port.postMessage({
        type: 'stats',
        received: this.received,
        nonZero: this.nonZero,
        queued: this.queued,
        underruns: this.underruns,
      });
    } else if (data.type === 'flush') {
      this.chunks = [];
      this.queued = 0;
      this.offset = 0;
      this.playing = false;
      this.waitingSince = null;
      this.received = 0;
      this.nonZero = 0;
    }
  }

  take(samples) {
    const frames = samples.length / 2;
    if (!this.playing && this.waitingSince === null) {
      this.waitingSince = currentTime;
    }
    this.chunks.push(samples);
    this.queued += frames;
    this.received += frames;
    for (let i = 0; i < samples.length; i += 2) {
      if (samples[i] !== 0 || samples[i + 1] !== 0) {
        this.nonZero++;
      }
    }
  }

  // The resampling step for the next block: faster when the lead is above the target.
  correctedStep(blockFrames) {
    const seconds = blockFrames / sampleRate;
    const weight = Math.min(1, seconds / kFilterSeconds);
    this.lead = this.lead === null ? this.queued : this.lead + (this.queued - this.lead) * weight;
    const error = (this.lead - this.target) / this.target;
    const deviation = Math.max(-kMaxDeviation, Math.min(kMaxDeviation, error * kMaxDeviation));
    return this.step * (1 + deviation);
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    const blockFrames = left.length;
    if (!this.playing && this.waitingSince !== null && currentTime - this.waitingSince >= this.latency) {
      this.playing = true;
      this.lead = null;
    }
    if (!this.playing) {
      left.fill(0);
      right.fill(0);
      return true;
    }
    const step = this.correctedStep(blockFrames);
    for (let i = 0; i < blockFrames; i++) {
      if (this.chunks.length === 0) {
        // Underrun: silence, and wait for the target again.
        left.fill(0, i);
        right.fill(0, i);
        this.playing = false;
        this.waitingSince = null;
        this.underruns++;
        break;
      }
      const chunk = this.chunks[0];
      const at = Math.floor(this.offset) * 2;
      left[i] = chunk[at] / 32768;
      right[i] = chunk[at + 1] / 32768;
      this.offset += step;
      while (this.chunks.length > 0 && this.offset >= this.chunks[0].length / 2) {
        this.offset -= this.chunks[0].length / 2;
        this.queued -= this.chunks[0].length / 2;
        this.chunks.shift();
      }
    }
    return true;
  }
}

registerProcessor('marvex-sound', MarvexSound);
