// The browser build played in headless Chromium: the page loads, the script runner takes the
// game from the consent question to the main menu and on to level 1, where the autopilot parks;
// after a reload the store still holds the opened level and the consent question is not asked
// again. A screenshot of the level must show a picture, not a blank canvas; the canvas follows
// the page when the phone is turned, and the promotion feed arrives through the browser's fetch.
// usage: node web_test.mjs SITE_FOLDER NPM_FOLDER [SCREENSHOT_FOLDER]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import {launch, pictureVariety, scriptAddress, serve, waitFor} from './browser.mjs';

const [site, npmFolder, shots = path.join(path.dirname(site), 'screenshots')] = process.argv.slice(2);
if (!site || !npmFolder) {
  console.error('usage: node web_test.mjs SITE_FOLDER NPM_FOLDER [SCREENSHOT_FOLDER]');
  process.exit(2);
}
fs.mkdirSync(shots, {recursive: true});

const toLevelOne = [
  {until_active: 'Canvas/Consent/Dialog', timeout: 10},
  {tap_label: 'Yes'},
  {until_scene: 'Splash', timeout: 10},
  {until_scene: 'MainMenu', timeout: 30},
  // A fresh install is owed its first daily reward, whose screen opens over the menu.
  {frames: 3},
  {until_active: 'Canvas/DailyRewardsScreen', timeout: 5},
  {tap_label: 'Claim'},
  {frames: 2},
  {tap_label: 'OK'},
  {tap: 'Canvas/DailyRewardsScreen/Panel/Close'},
  {frames: 2},
  {tap_label: 'Play'},
  {until_scene: 'shop 1', timeout: 20},
  {until_active: 'Canvas/Play', timeout: 5},
  {tap_label: 'Play'},
  {until_scene: 'LevelSelection', timeout: 10},
  {tap_label: '1'},
  {until_scene: 'Main 1', timeout: 20},
  {autopilot: true, timeout: 120},
  {until_active: 'Canvas/CompletePanel', timeout: 5},
  {dump: '/tmp/level.json'},
  {frames: 5},
];
// Enough frames for the first scene to have asked its question, if it were going to.
const afterReload = [{frames: 90}, {dump: '/tmp/reload.json'}];

const feedAddress = 'https://promo.curbside.example/games.json';
const thumbnailAddress = 'https://promo.curbside.example/thumbnail.png';

// A 2x2 RGB PNG, made here: the smallest picture the image decoder will take.
function tinyPng() {
  const crcTable = Array.from({length: 256}, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
    const out = Buffer.alloc(8 + data.length + 4);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc(body), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(2, 0);
  header.writeUInt32BE(2, 4);
  header[8] = 8;  // bits per sample
  header[9] = 2;  // RGB
  const rows = Buffer.from([0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 255, 255, 255, 255]);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
                        chunk('IDAT', zlib.deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]);
}

const failures = [];
let passed = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (ok) ++passed;
  else failures.push(what);
}

const {server, origin} = await serve(path.resolve(site));
const {browser, close} = await launch(path.resolve(npmFolder));
try {
  const page = await browser.newPage();
  // A phone: small, twice the pixels, touch.
  await page.setViewport({width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
  // Nothing leaves the machine: requests for anything but the page are refused, which the game
  // meets as a network that is down (the promotion feed then stays empty).
  // The promotion feed and its thumbnail are answered here, as their server would (CORS
  // included), so the browser's fetch backend is exercised without the network.
  const refused = new Set();
  const answered = new Set();
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const url = request.url();
    const cors = {'access-control-allow-origin': '*'};
    if (url.startsWith(origin + '/') || url.startsWith('data:')) {
      request.continue();
    } else if (url === feedAddress) {
      answered.add(url);
      request.respond({status: 200, headers: cors, contentType: 'application/json',
                       body: JSON.stringify([{thumbnail_url: thumbnailAddress,
                                              bundleId: 'com.example.other', status: true}])});
    } else if (url === thumbnailAddress) {
      answered.add(url);
      request.respond({status: 200, headers: cors, contentType: 'image/png', body: tinyPng()});
    } else {
      refused.add(url);
      request.abort('addressunreachable');
    }
  });
  const errors = [];
  const lines = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    lines.push(message.text());
    if (message.type() !== 'error') return;
    if (refused.has(message.location()?.url)) return;  // the browser's own note of a refusal
    errors.push(message.text());
  });

  const started = Date.now();
  await page.goto(scriptAddress(origin, toLevelOne));
  await waitFor(page, () => window.Module && Module.frameStats && Module.frameStats.scene === 'MainMenu',
                'reaching the main menu', 120000);
  console.log(`figure: navigation to the main menu took ${Date.now() - started} ms`);
  check(true, 'the page loads and the script reaches the main menu');
  await waitFor(page, () => window.Module && Module.frameStats && Module.frameStats.scene === 'Main 1',
                'reaching level 1', 60000);
  // The course while the autopilot drives it.
  await new Promise((resolve) => setTimeout(resolve, 3000));
  const png = await page.screenshot({path: path.join(shots, 'web_level_1.png')});
  // The phone turned on its side: the canvas follows the page, at twice its size in pixels.
  await page.setViewport({width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
  const turned = await waitFor(page, () => {
    const canvas = document.getElementById('canvas');
    return canvas.width === 1688 && canvas.height === 780 && `${canvas.width}x${canvas.height}`;
  }, 'the canvas following the page into landscape', 10000).catch(() => null);
  check(turned !== null, 'the canvas follows the window and the pixel ratio (1688x780 in landscape)');
  await waitFor(page, () => window.Module && Module.FS && (() => {
    try { Module.FS.stat('/tmp/level.json'); return true; } catch { return false; }
  })(), 'the autopilot parking in level 1', 240000);
  await page.screenshot({path: path.join(shots, 'web_level_1_complete.png')});
  const level = JSON.parse(await page.evaluate(() => Module.FS.readFile('/tmp/level.json', {encoding: 'utf8'})));
  check(level.scene === 'Main 1' && level.active.includes('Canvas/CompletePanel'),
        'the autopilot parks in level 1 and the level is complete');
  check(level.prefs.levelTwo === 1, 'completing level 1 opens level 2 (levelTwo = 1)');
  const variety = await pictureVariety(page, png);
  check(variety.colours >= 64 && variety.commonestShare < 0.9,
        `the level's screenshot is a picture (${variety.colours} colours, commonest ${(100 * variety.commonestShare).toFixed(1)}%)`);

  await waitFor(page, () => window.Module && Module.gameEnded, 'the first run ending', 30000);
  await waitFor(page, () => Module.curbsideSavesWritten() && Module.curbsideStore.written > 0,
                'the saves reaching IndexedDB', 10000);

  await page.goto(scriptAddress(origin, afterReload));
  await waitFor(page, () => window.Module && Module.FS && (() => {
    try { Module.FS.stat('/tmp/reload.json'); return true; } catch { return false; }
  })(), 'the reloaded page running its script', 120000);
  const reloaded = JSON.parse(await page.evaluate(() => Module.FS.readFile('/tmp/reload.json', {encoding: 'utf8'})));
  check(reloaded.prefs.levelTwo === 1, 'after a reload the store still holds levelTwo = 1');
  const playerFiles = await page.evaluate(() => Module.FS.readdir('/data').filter((n) => n !== '.' && n !== '..'));
  check(playerFiles.length === 1 && playerFiles[0] === 'scripted',
        `scripted runs keep their saves apart from the player's (/data holds ${playerFiles.join(', ')})`);
  check(reloaded.scene !== 'Consent' && !reloaded.active.includes('Canvas/Consent/Dialog'),
        `after a reload the consent question is not asked again (scene "${reloaded.scene}")`);
  check(answered.has(feedAddress) && answered.has(thumbnailAddress) &&
        lines.some((line) => line.includes('#### [{')) &&
        !lines.some((line) => /WWW Error|Promotion feed (unavailable|from)/.test(line)),
        'the promotion feed and its thumbnail arrive through the browser\'s fetch');
  check(errors.length === 0, `the page logs no errors${errors.length ? ': ' + errors.slice(0, 5).join(' | ') : ''}`);
} catch (error) {
  check(false, error.message);
} finally {
  await close();
  server.close();
}
console.log(`${passed} passed, ${failures.length} failed`);
process.exit(failures.length ? 1 : 0);
