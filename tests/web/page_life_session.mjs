// The page in a tab that another tab hides, as a phone or a laptop keeps it: whether
// it rests while hidden, whether it shows the figure that is due once shown again,
// and the screen's wake lock, asked for by the address or not.
//   node page_life_session.mjs SITE_DIR WIDTHxHEIGHT OUT_DIR rest|wake-lock QUERY
// Writes OUT_DIR/shown_again.png when it rests; prints "name value" lines.

import {writeFileSync} from 'node:fs';
import {join} from 'node:path';

import {attachPage, Browser, evaluate, navigate, pressKey, screenshot, serve, sleep, waitFor, zone}
  from './chromium.mjs';

const [site, size, out, part, query] = process.argv.slice(2);
const [width, height] = size.split('x').map(Number);
const report = (name, value) => console.log(name, value);

const drawing = '!document.body.dataset.ended && window.talvoPage && talvoPage.shown !== null';
// Every request for a wake lock the page makes and every lock it is given, kept
// from before its own script runs.
const keepWakeLocks = `window.wakeLocks = [];
  window.wakeLockRequests = 0;
  if (navigator.wakeLock) {
    const request = navigator.wakeLock.request.bind(navigator.wakeLock);
    navigator.wakeLock.request = (type) => {
      ++wakeLockRequests;
      return request(type).then((lock) => (wakeLocks.push(lock), lock));
    };
  }`;
const lockHeld = 'wakeLocks.some((lock) => !lock.released)';

// The CPU time of every renderer, in seconds: the hidden page's, and the blank one's.
async function rendererSeconds(browser) {
  const {processInfo} = await browser.send('SystemInfo.getProcessInfo');
  return processInfo.filter((info) => info.type === 'renderer')
                    .reduce((sum, info) => sum + info.cpuTime, 0);
}

// While hidden: the share of a core the renderers take, then two hours pass by the
// page's clock (its time zone), each ending the figure drawn.
async function whileHidden(browser, call) {
  const measuredSeconds = 5;
  await sleep(1000);  // the turn that was under way when it was hidden
  const before = await rendererSeconds(browser);
  await sleep(measuredSeconds * 1000);
  report('hidden_core_share', ((await rendererSeconds(browser)) - before) / measuredSeconds);
  for (const figure of [2, 3]) {
    await call('Emulation.setTimezoneOverride', {timezoneId: zone(call.hoursAhead + figure - 1)});
    report(`figure_${figure}_begun_hidden`, await waitFor(call, `talvoPage.figure === ${figure}`, 10));
  }
}

// Another tab in front of the page, until the call returned puts the page in front
// again.
async function hideBehindAnotherTab(browser, call) {
  const {targetId} = await browser.send('Target.createTarget', {url: 'about:blank'});
  return async () => {
    await browser.send('Target.activateTarget', {targetId: call.targetId});
    await browser.send('Target.closeTarget', {targetId});
  };
}

async function endWithAKey(call) {
  await pressKey(call);
  await waitFor(call, 'document.body.dataset.ended', 10);
}

// Hidden while it draws, then shown again: the share of a core, the figure then
// drawn and a picture of it, and how the program ends.
async function rests(browser, call, page) {
  await navigate(browser, call, page);
  await waitFor(call, drawing);
  const showAgain = await hideBehindAnotherTab(browser, call);
  report('hidden', await waitFor(call, 'document.hidden', 10));
  await whileHidden(browser, call);
  await showAgain();
  report('shown_again', await waitFor(call, '!document.hidden', 10));
  const shownAt = await evaluate(call, 'performance.now()');
  report('drawing_again', await waitFor(call, `talvoPage.shown.at > ${shownAt + 3000}`, 20));
  report('figure_shown_again', await evaluate(call, 'talvoPage.figure'));
  writeFileSync(join(out, 'shown_again.png'), await screenshot(call));
  await endWithAKey(call);
  report('kept', await evaluate(call, 'document.getElementById("kept").textContent'));
}

// Not asked for, then asked for: whether the page holds the screen's wake lock while
// shown, hidden, shown again and ended.
async function holdsTheScreenOn(browser, call, page) {
  await browser.send('Browser.grantPermissions', {permissions: ['wakeLockScreen']});
  await call('Page.addScriptToEvaluateOnNewDocument', {source: keepWakeLocks});
  await navigate(browser, call, page);
  await waitFor(call, drawing);  // the page has opened, and asked for one if it would
  report('locks_unasked', await evaluate(call, 'wakeLockRequests'));
  await navigate(browser, call, `${page}&screen=on`);
  await waitFor(call, drawing);
  report('lock_shown', await waitFor(call, lockHeld, 10));
  const showAgain = await hideBehindAnotherTab(browser, call);
  await waitFor(call, 'document.hidden', 10);
  report('lock_hidden', await waitFor(call, `!${lockHeld}`, 10));
  await showAgain();
  report('lock_shown_again', await waitFor(call, `!document.hidden && ${lockHeld}`, 10));
  await endWithAKey(call);
  report('lock_ended', await waitFor(call, `!${lockHeld}`, 10));
  report('locks_asked', await evaluate(call, 'wakeLocks.length'));
}

const server = await serve(site);
const browser = new Browser(width, height);
try {
  const call = await attachPage(browser, width, height);
  const page = `http://127.0.0.1:${server.address().port}/index.html?${query}`;
  await (part === 'rest' ? rests : holdsTheScreenOn)(browser, call, page);
} finally {
  await browser.close();
  server.close();
}
