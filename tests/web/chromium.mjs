// Headless chromium driven over its DevTools pipe, and a static server of the page's
// files on 127.0.0.1 at a port of the system's choosing: what the page tests share.

import {spawn} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {extname, join, normalize} from 'node:path';

const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
               '.webmanifest': 'application/manifest+json', '.png': 'image/png'};
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Addresses as long as browsers take, beyond Node.js's usual 16 KiB of header.
// `beside`: other files of the site, by path, each a function of the request's URL
// that gives its text.
export function serve(site, beside = {}) {
  const server = createServer({maxHeaderSize: 1 << 20}, (request, response) => {
    const url = new URL(request.url, 'http://x');
    const path = normalize(decodeURIComponent(url.pathname));
    if (Object.hasOwn(beside, path)) {
      response.writeHead(200, {'Content-Type': 'text/plain'}).end(beside[path](url));
      return;
    }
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
export class Browser {
  constructor(width, height) {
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

// The time zone that many hours ahead of UTC (Etc/GMT-N is N hours ahead).
export const zone = (hoursAhead) => `Etc/GMT${hoursAhead >= 0 ? '-' : '+'}${Math.abs(hoursAhead)}`;

// The browser's page at that size, touch emulated if asked; `call` sends it commands.
// The page keeps the blank minutes after midnight by the browser's time of day. A
// zone where it is now between noon and one o'clock, `call.hoursAhead` of UTC, keeps
// a session far from them, whenever it runs; the time of day jumps forward when a
// zone further ahead is set.
export async function attachPage(browser, width, height, touch = false) {
  const {targetInfos} = await browser.send('Target.getTargets');
  const page = targetInfos.find((target) => target.type === 'page');
  const {sessionId} = await browser.send('Target.attachToTarget', {targetId: page.targetId, flatten: true});
  const call = (method, params) => browser.send(method, params, sessionId);
  await call('Emulation.setDeviceMetricsOverride', {width, height, deviceScaleFactor: 1, mobile: touch});
  call.hoursAhead = 12 - new Date().getUTCHours();
  await call('Emulation.setTimezoneOverride', {timezoneId: zone(call.hoursAhead)});
  if (touch) await call('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 1});
  await call('Page.enable');
  call.targetId = page.targetId;
  return call;
}

// The page's console errors from now on, as they come: exceptions that nothing
// caught, and console.error's lines.
export async function consoleErrors(browser, call) {
  const errors = [];
  const text = (value) => value.description ?? String(value.value);
  browser.listeners.push(({method, params}) => {
    if (method === 'Runtime.exceptionThrown') {
      const {exception, text: said} = params.exceptionDetails;
      errors.push(exception ? text(exception) : said);
    } else if (method === 'Runtime.consoleAPICalled' && params.type === 'error') {
      errors.push(params.args.map(text).join(' '));
    }
    return false;
  });
  await call('Runtime.enable');
  return errors;
}

export async function navigate(browser, call, url) {
  const loaded = browser.event('Page.loadEventFired');
  await call('Page.navigate', {url});
  await loaded;
}

export async function evaluate(call, expression) {
  const {result} = await call('Runtime.evaluate', {expression, returnByValue: true, awaitPromise: true});
  return result.value;
}

// Whether `expression` came true within `seconds`, looked at every 50 ms.
export async function waitFor(call, expression, seconds = 30) {
  for (let tries = 0; tries < seconds * 20; ++tries) {
    if (await evaluate(call, expression)) return true;
    await sleep(50);
  }
  return false;
}

// The points drawn per second over `ms`, counted from a second on, past the start:
// `counted` is an expression giving [points drawn so far, milliseconds].
export async function pointsPerSecond(call, counted, ms) {
  await sleep(1000);
  const [firstPoints, firstAt] = await evaluate(call, counted);
  await sleep(ms);
  const [lastPoints, lastAt] = await evaluate(call, counted);
  return Math.round((lastPoints - firstPoints) / ((lastAt - firstAt) / 1000));
}

export async function screenshot(call) {
  const {data} = await call('Page.captureScreenshot', {format: 'png'});
  return Buffer.from(data, 'base64');
}

export async function pressKey(call, key = {key: 'q', code: 'KeyQ', windowsVirtualKeyCode: 81}) {
  await call('Input.dispatchKeyEvent', {type: 'keyDown', text: key.key, ...key});
  await call('Input.dispatchKeyEvent', {type: 'keyUp', ...key});
}

// A finger's tap, or a mouse's click, at that point.
export async function tap(call, x, y, touch) {
  if (touch) {
    await call('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y}]});
    await call('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  } else {
    const click = {x, y, button: 'left', clickCount: 1};
    await call('Input.dispatchMouseEvent', {type: 'mousePressed', ...click});
    await call('Input.dispatchMouseEvent', {type: 'mouseReleased', ...click});
  }
}
