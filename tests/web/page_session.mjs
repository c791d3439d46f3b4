// Opens the page in headless chromium against a static server of its own on
// 127.0.0.1, and reports what a visitor would see: a screenshot of the drawing, how
// long a key takes to end it, whether the drawing then stands still, and the rate
// of points while it drew.
//   node page_session.mjs SITE_DIR QUERY WIDTHxHEIGHT SETTLE_MS OUT_DIR
// Writes OUT_DIR/drawing.png; prints "name value" lines.

import {spawn} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {extname, join, normalize} from 'node:path';

const [site, query, size, settleText, out] = process.argv.slice(2);
const [width, height] = size.split('x').map(Number);
const settleMs = Number(settleText);
const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm'};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function serve() {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    try {
      const body = readFileSync(join(site, path === '/' ? 'index.html' : path));
      response.writeHead(200, {'Content-Type': types[extname(path)] || 'application/octet-stream'});
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The DevTools protocol over --remote-debugging-pipe: JSON messages ended by NUL,
// sent on the browser's descriptor 3 and read from its descriptor 4.
class Browser {
  constructor() {
    this.profile = mkdtempSync(join(tmpdir(), 'talvo-chromium-'));
    const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                   '--disable-background-networking', '--disable-component-update',
                   '--disable-sync', '--remote-debugging-pipe', `--user-data-dir=${this.profile}`,
                   `--window-size=${width},${height}`, 'about:blank'];
    if (process.getuid() === 0) flags.push('--no-sandbox');
    this.process = spawn('chromium', flags, {stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe']});
    this.next = 1;
    this.waiting = new Map();
    this.listeners = [];
    let pending = Buffer.alloc(0);
    this.process.stdio[4].on('data', (chunk) => {
      pending = Buffer.concat([pending, chunk]);
      for (let end; (end = pending.indexOf(0)) >= 0; pending = pending.subarray(end + 1)) {
        this.receive(JSON.parse(pending.subarray(0, end).toString()));
      }
    });
  }

  receive(message) {
    const call = this.waiting.get(message.id);
    if (call) {
      this.waiting.delete(message.id);
      if (message.error) call.reject(new Error(JSON.stringify(message.error)));
      else call.resolve(message.result);
    } else {
      this.listeners = this.listeners.filter((listener) => !listener(message));
    }
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.next++;
    this.process.stdio[3].write(JSON.stringify({id, method, params, sessionId}) + '\0');
    return new Promise((resolve, reject) => this.waiting.set(id, {resolve, reject}));
  }

  event(method) {
    return new Promise((resolve) => this.listeners.push((message) => {
      if (message.method !== method) return false;
      resolve(message.params);
      return true;
    }));
  }

  async close() {
    await this.send('Browser.close').catch(() => {});
    await new Promise((resolve) => this.process.exitCode !== null ? resolve() : this.process.on('exit', resolve));
    rmSync(this.profile, {recursive: true, force: true});
  }
}

async function openPage(browser, url) {
  const {targetInfos} = await browser.send('Target.getTargets');
  const page = targetInfos.find((target) => target.type === 'page');
  const {sessionId} = await browser.send('Target.attachToTarget', {targetId: page.targetId, flatten: true});
  const call = (method, params) => browser.send(method, params, sessionId);
  await call('Emulation.setDeviceMetricsOverride', {width, height, deviceScaleFactor: 1, mobile: false});
  await call('Page.enable');
  const loaded = browser.event('Page.loadEventFired');
  await call('Page.navigate', {url});
  await loaded;
  return call;
}

async function evaluate(call, expression) {
  const {result} = await call('Runtime.evaluate', {expression, returnByValue: true});
  return result.value;
}

async function screenshot(call) {
  const {data} = await call('Page.captureScreenshot', {format: 'png'});
  return Buffer.from(data, 'base64');
}

async function pressKey(call) {
  const key = {key: 'q', code: 'KeyQ', windowsVirtualKeyCode: 81};
  await call('Input.dispatchKeyEvent', {type: 'keyDown', text: 'q', ...key});
  await call('Input.dispatchKeyEvent', {type: 'keyUp', ...key});
}

const server = await serve();
const browser = new Browser();
// Reports the rate while it draws, then ends it with a key.
async function watchDrawing(call) {
  await sleep(1000);
  const shown = () => evaluate(call, '[talvoPage.shown.points, talvoPage.shown.at]');
  const [firstPoints, firstAt] = await shown();
  await sleep(settleMs);
  const [lastPoints, lastAt] = await shown();
  console.log('points_per_s', Math.round((lastPoints - firstPoints) / ((lastAt - firstAt) / 1000)));
  writeFileSync(join(out, 'drawing.png'), await screenshot(call));
  console.log('ended_before_key', await evaluate(call, 'document.body.dataset.ended === "true"'));
  // When the page saw the key, taken before the page's own listener runs.
  await evaluate(call, `window.addEventListener('keydown', () => { window.keyAt = performance.now(); }, {capture: true});`);
  await pressKey(call);
  for (let tries = 0; tries < 200 && !(await evaluate(call, 'document.body.dataset.ended')); ++tries) await sleep(10);
  console.log('key_to_end_ms', await evaluate(call, 'document.body.dataset.endedAt - window.keyAt'));
}

try {
  const url = `http://127.0.0.1:${server.address().port}/index.html?${query}`;
  const call = await openPage(browser, url);
  // Started once it has presented; a page that refuses its options ends at once.
  const settled = 'document.body.dataset.ended || (window.talvoPage && talvoPage.shown !== null)';
  for (let tries = 0; tries < 600 && !(await evaluate(call, settled)); ++tries) await sleep(50);
  if (await evaluate(call, 'document.body.dataset.ended === "true"')) {
    console.log('ended_before_key', true);
    writeFileSync(join(out, 'drawing.png'), await screenshot(call));
  } else {
    await watchDrawing(call);
  }
  console.log('notice', await evaluate(call, 'document.getElementById("ended").textContent'));
  const first = await screenshot(call);
  await sleep(500);
  console.log('still_after_end', first.equals(await screenshot(call)));
} finally {
  await browser.close();
  server.close();
}
