// What the page's tests read pictures with: binary PPM (P6, 8 bits) files and zlib's CRC-32.
'use strict';
const fs = require('node:fs');

// The RGB bytes of a P6 file whose header is "P6\n<width> <height>\n255\n".
function readPpm(file) {
  const bytes = fs.readFileSync(file);
  const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(bytes.subarray(0, 32).toString('latin1'));
  if (!header) {
    throw new Error(`${file} is not a binary PPM file`);
  }
  return bytes.subarray(header[0].length);
}

const kTable = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) {
      c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    }
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(bytes) {
  let crc = 0xffffffff;
  for (const byte of bytes) {
    crc = kTable[(crc ^ byte) & 0xff] ^ (crc >>> 8);
  }
  return (crc ^ 0xffffffff) >>> 0;
}

module.exports = { crc32, readPpm };
