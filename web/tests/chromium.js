// Headless Chromium for the page's tests and figures: Debian's chromium (or $CHROMIUM) through
// puppeteer-core, with a new empty profile in `profile`, no background connections (this machine's
// network is closed) and sound allowed without a gesture. --no-sandbox only when running as root,
// where Chromium will not start without it.
'use strict';
const puppeteer = require('puppeteer-core');

function launchChromium(profile) {
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
    '--autoplay-policy=no-user-gesture-required',
  ];
  if (process.getuid?.() === 0) {
    args.push('--no-sandbox');
  }
  return puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args, headless: true });
}

module.exports = { launchChromium };
