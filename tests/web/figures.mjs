// The browser build's figures, run by hand (not a test): the size of the page's files as a web
// server would send them, the time from navigation to the main menu in headless Chromium, and
// the frame time of level 10 in the browser against the desktop build in the same run.
// usage: node figures.mjs SITE_FOLDER NPM_FOLDER DESKTOP_CURBSIDE [RUNS]
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {launch, scriptAddress, serve, waitFor} from './browser.mjs';

const [site, npmFolder, desktop, runsText = '3'] = process.argv.slice(2);
if (!site || !npmFolder || !desktop) {
  console.error('usage: node figures.mjs SITE_FOLDER NPM_FOLDER DESKTOP_CURBSIDE [RUNS]');
  process.exit(2);
}
const runs = Number(runsText);
const kib = (bytes) => (bytes / 1024).toFixed(0) + ' KiB';
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

let totals = [0, 0, 0];
console.log('file                raw        gzip -6    brotli');
for (const name of fs.readdirSync(site).sort()) {
  const bytes = fs.readFileSync(path.join(site, name));
  const gzip = zlib.gzipSync(bytes, {level: 6}).length;
  const brotli = zlib.brotliCompressSync(bytes).length;
  totals = [totals[0] + bytes.length, totals[1] + gzip, totals[2] + brotli];
  console.log(`${name.padEnd(18)}  ${kib(bytes.length).padEnd(9)}  ${kib(gzip).padEnd(9)}  ${kib(brotli)}`);
}
console.log(`${'all'.padEnd(18)}  ${kib(totals[0]).padEnd(9)}  ${kib(totals[1]).padEnd(9)}  ${kib(totals[2])}`);

const {server, origin} = await serve(path.resolve(site));
const toMenu = [{until_active: 'Canvas/Consent/Dialog', timeout: 10}, {tap_label: 'Yes'},
                {until_scene: 'MainMenu', timeout: 30}];
const menuTimes = [];
const firstFrameTimes = [];
let browserLevel = null;
for (let run = 0; run < runs; ++run) {
  const {browser, close} = await launch(path.resolve(npmFolder));
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
    const started = Date.now();
    await page.goto(scriptAddress(origin, toMenu));
    await waitFor(page, () => window.Module?.frameStats, 'the first frame', 120000);
    firstFrameTimes.push(Date.now() - started);
    await waitFor(page, () => window.Module?.frameStats?.scene === 'MainMenu', 'the main menu', 120000);
    menuTimes.push(Date.now() - started);
    if (run === 0) {
      // Level 10 at 1280x720, the same as the desktop run below.
      await page.setViewport({width: 1280, height: 720, deviceScaleFactor: 1});
      await page.goto(`${origin}/?level=10&autopilot&frames=600`);
      browserLevel = await waitFor(page, () => window.Module?.gameEnded && Module.frameStats,
                                   'level 10 running 600 frames', 300000);
    }
  } finally {
    await close();
  }
}
server.close();
console.log(`navigation to the first frame (the consent question): median ${median(firstFrameTimes)} ms ` +
            `(${firstFrameTimes.join(', ')})`);
console.log(`navigation to the main menu: median ${median(menuTimes)} ms of ${runs} (${menuTimes.join(', ')})`);
console.log(`level 10, browser: ${browserLevel.meanMs.toFixed(2)} ms of work a frame, ` +
            `${browserLevel.meanIntervalMs.toFixed(2)} ms from frame to frame (${browserLevel.frames} frames)`);

const data = fs.mkdtempSync(path.join(os.tmpdir(), 'curbside-figures-'));
const started = process.hrtime.bigint();
execFileSync('xvfb-run', ['-a', '-s', '-screen 0 1280x720x24', desktop, '--windowed', '--size', '1280x720',
                          '--level', '10', '--autopilot', '--frames', '600', '--max-fps', '0',
                          '--data-dir', data], {stdio: 'ignore'});
const seconds = Number(process.hrtime.bigint() - started) / 1e9;
fs.rmSync(data, {recursive: true, force: true});
console.log(`level 10, desktop (Xvfb, unpaced): ${(1000 * seconds / 600).toFixed(2)} ms a frame ` +
            `(600 frames in ${seconds.toFixed(1)} s, start-up included)`);
