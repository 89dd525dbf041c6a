// The browser side of the web tests: the built page served on 127.0.0.1, and Debian's chromium
// started headless through puppeteer-core (found in the npm folder the test is given).
import {createRequire} from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
               '.data': 'application/octet-stream'};

// Serves the site folder on a free loopback port, compressed as a web server would send it.
export async function serve(site) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const name = url.pathname === '/' ? 'index.html' : decodeURIComponent(url.pathname.slice(1));
    const file = path.join(site, name);
    if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    let body = fs.readFileSync(file);
    const headers = {'content-type': types[path.extname(file)] || 'application/octet-stream',
                     'cache-control': 'no-store'};
    if (/\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
      body = zlib.gzipSync(body, {level: 6});
      headers['content-encoding'] = 'gzip';
    }
    headers['content-length'] = body.length;
    response.writeHead(200, headers);
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {server, origin: `http://127.0.0.1:${server.address().port}`};
}

function findOnPath(name) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(dir, name);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch {}
  }
  return null;
}

// Debian's chromium, headless, drawing WebGL 2 with SwiftShader; a fresh profile every launch
// unless one is given (a reload keeps the same browser and so the same IndexedDB).
export async function launch(npmFolder) {
  const require = createRequire(path.join(npmFolder, 'package.json'));
  const puppeteer = require('puppeteer-core');
  const executablePath = findOnPath('chromium');
  if (!executablePath) throw new Error('chromium is not on PATH (scripts/setup-deps installs it)');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'curbside-chromium-'));
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-quic',
                '--no-first-run', '--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--autoplay-policy=no-user-gesture-required'];
  // Chromium's sandbox refuses to start as root; nowhere else is it turned off.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath, headless: true, userDataDir: profile, args});
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return {browser, close};
}

// Waits for a condition evaluated in the page, polling; fails with `what` after the timeout.
export async function waitFor(page, condition, what, timeoutMs, arg) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await page.evaluate(condition, arg);
    if (value) return value;
    const failure = await page.evaluate(() => window.Module && Module.scriptFailure);
    if (failure) throw new Error(`${what}: the script failed: ${failure}`);
    if (Date.now() > deadline) throw new Error(`${what}: not within ${timeoutMs} ms`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// The address that starts the game with these JSON-line commands.
export function scriptAddress(origin, lines, extra = '') {
  const script = lines.map((line) => JSON.stringify(line)).join('\n');
  return `${origin}/?script=${encodeURIComponent(script)}${extra}`;
}

// How varied a screenshot is: distinct colours and the share of the commonest one, worked out
// by the page itself from the PNG.
export async function pictureVariety(page, png) {
  return page.evaluate(async (base64) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + base64;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    const counts = new Map();
    for (let i = 0; i < pixels.length; i += 4) {
      const key = (pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2];
      counts.set(key, (counts.get(key) || 0) + 1);
    }
    const commonest = Math.max(...counts.values());
    return {colours: counts.size, commonestShare: commonest / (pixels.length / 4)};
  }, Buffer.from(png).toString('base64'));
}
