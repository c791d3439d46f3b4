// The page as an app in headless chromium: a tap (or a click) ends it and a second
// starts it again with a new reading in the address, a key ends it, the address
// brings the figure back, a double tap goes full screen; with `offline`, the
// manifest and its icons, the worker keeping the app's files only, a second visit
// with the server stopped (the explorer's too), the single file page from file://,
// and the site's page from its folder.
//   node page_app_session.mjs SITE_DIR SINGLE_FILE WIDTHxHEIGHT touch|mouse OUT_DIR [offline]
// Writes OUT_DIR/{drawing,ended,replayed[,offline,single,folder]}.png; prints "name value"
// lines.

import {copyFileSync, mkdirSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';

import {attachPage, Browser, evaluate, navigate, pressKey, screenshot, serve, tap, waitFor}
  from './chromium.mjs';

const [site, singleFile, size, pointer, out, offline] = process.argv.slice(2);
const [width, height] = size.split('x').map(Number);
const touch = pointer === 'touch';

const ended = 'document.body.dataset.ended === "true"';
const restartable = 'document.body.dataset.restartable === "true"';
const drawing = '!document.body.dataset.ended && window.talvoPage && talvoPage.shown !== null';
const address = 'location.search';
const report = (name, value) => console.log(name, value);

// Once it draws and the first-time line has gone: what it started as, and a picture.
async function drawn(call, picture) {
  report(`${picture}_drawing`, await waitFor(call, drawing));
  await waitFor(call, 'document.getElementById("hint").hidden');
  writeFileSync(join(out, `${picture}.png`), await screenshot(call));
  const shown = await evaluate(call, address);
  report(`${picture}_address`, shown);
  return shown;
}

async function endsAndStartsAgain(call) {
  const [x, y] = [Math.round(width / 2), Math.round(height / 2)];
  await tap(call, x, y, touch);
  report('tap_ended', await waitFor(call, ended, 10));
  writeFileSync(join(out, 'ended.png'), await screenshot(call));
  report('notice', await evaluate(call, 'document.getElementById("notice").textContent'));
  report('kept', await evaluate(call, 'document.getElementById("kept").textContent'));
  report('kept_link', await evaluate(call, 'document.querySelector("#kept a").href === location.href'));
  report('explore_link', await evaluate(call, `(() => {
    const link = document.getElementById('explore');
    return link.href === new URL('explore.html', location.href).href && link.offsetHeight > 0;
  })()`));
  await waitFor(call, restartable, 10);
  await tap(call, x, y, touch);
  report('tap_restarted', await waitFor(call, drawing, 10));
  await waitFor(call, `${address} !== ${JSON.stringify(await evaluate(call, address))}`, 10);
  report('restarted_address', await evaluate(call, address));
  await pressKey(call);
  report('key_ended', await waitFor(call, ended, 10));
  // A double tap starts it again full screen; the end leaves full screen.
  await waitFor(call, restartable, 10);
  await tap(call, x, y, touch);
  await tap(call, x, y, touch);
  report('double_tap_full_screen', await waitFor(call, `${drawing} && document.fullscreenElement !== null`, 10));
  await pressKey(call);
  report('end_leaves_full_screen', await waitFor(call, `${ended} && document.fullscreenElement === null`, 10));
}

async function manifest(call) {
  const {errors, data} = await call('Page.getAppManifest');
  report('manifest_errors', errors.length);
  const parsed = JSON.parse(data);
  report('manifest_display', parsed.display);
  // Each icon fetched: its size (the manifest's if it says another), its purpose,
  // and whether every pixel is opaque.
  const icons = JSON.stringify(parsed.icons);
  report('icons', await evaluate(call, `Promise.all(${icons}.map(async (icon) => {
    const image = await createImageBitmap(await (await fetch(icon.src)).blob());
    const size = image.width + 'x' + image.height;
    const context = new OffscreenCanvas(image.width, image.height).getContext('2d');
    context.drawImage(image, 0, 0);
    const {data} = context.getImageData(0, 0, image.width, image.height);
    const opaque = data.every((value, i) => i % 4 !== 3 || value === 255);
    return [icon.sizes === size ? size : icon.sizes + ' of ' + size, icon.purpose || 'any',
            opaque ? 'opaque' : 'see-through'].join(' ');
  })).then((icons) => icons.join(', '))`));
}

// The site's page opened from its folder, and from a copy of the page without the
// program that it loads from a folder.
async function fromFolder(call) {
  await navigate(browser, call, `file://${site}/index.html?time=12:34:56.78`);
  await drawn(call, 'folder');
  const bare = join(out, 'bare');
  mkdirSync(bare);
  for (const file of ['index.html', 'talvo.js']) copyFileSync(join(site, file), join(bare, file));
  await navigate(browser, call, `file://${bare}/index.html`);
  report('bare_ended', await waitFor(call, ended, 10));
  report('bare_notice', await evaluate(call, 'document.getElementById("notice").textContent'));
}

// A file of someone else's beside the app, whose text depends on its query.
const server = await serve(site, {'/secret.txt': (url) => `for ${url.searchParams.get('user')} only`});
const origin = `http://127.0.0.1:${server.address().port}`;
const fetchText = (file) => `fetch(${JSON.stringify(file)}).then((r) => r.text(), () => 'no answer')`;

// Before the app's first visit: the cache of a release before this one, and another
// app's, at the same address.
async function cachesOfOthers(call) {
  await navigate(browser, call, `${origin}/secret.txt?user=0`);
  await evaluate(call, `Promise.all(['talvo', 'talvo 0.9.0 ${origin}/', 'another app']
    .map((name) => caches.open(name)))`);
}

// What the worker keeps: the caches' names (the address shown as ORIGIN), and the
// paths in its own.
async function kept(call) {
  report('caches', await evaluate(call, `caches.keys().then((names) =>
    names.map((name) => name.replace(${JSON.stringify(origin)}, 'ORIGIN')).sort().join('|'))`));
  report('kept_files', await evaluate(call, `caches.keys()
    .then((names) => caches.open(names.find((name) => name.startsWith('talvo '))))
    .then((cache) => cache.keys())
    .then((requests) => requests.map((request) => new URL(request.url).pathname).sort().join(' '))`));
}

const browser = new Browser(width, height);
try {
  const call = await attachPage(browser, width, height, touch);
  const page = `${origin}/index.html`;
  if (offline) await cachesOfOthers(call);
  // A parameter of its own that the address must keep; far above any machine's rate.
  await navigate(browser, call, `${page}?pace=1000000000`);
  const first = await drawn(call, 'drawing');
  await endsAndStartsAgain(call);
  if (offline) {
    await manifest(call);
    report('worker_ready', await waitFor(call, 'navigator.serviceWorker.controller !== null'));
    report('secret_online', await evaluate(call, fetchText('secret.txt?user=1')));
    await kept(call);
  }
  await navigate(browser, call, page + first);
  await drawn(call, 'replayed');
  if (offline) {
    server.closeAllConnections();
    await new Promise((resolve) => server.close(resolve));
    await navigate(browser, call, await evaluate(call, 'location.href'));
    await drawn(call, 'offline');
    report('secret_offline', await evaluate(call, fetchText('secret.txt?user=2')));
    await navigate(browser, call, `${origin}/explore.html?a=0.81`);
    report('explorer_offline', await waitFor(call, 'Number(document.body.dataset.points) > 0', 10));
    await navigate(browser, call, `file://${singleFile}?time=12:34:56.78`);
    await drawn(call, 'single');
    await fromFolder(call);
  }
} finally {
  await browser.close();
  server.close();
}
