// Opens the page in headless chromium against a static server of its own on
// 127.0.0.1, and reports what a visitor would see: a screenshot of the drawing, how
// long a key takes to end it, whether the drawing then stands still, the rate of
// points while it drew, and what its console said.
//   node page_session.mjs SITE_DIR QUERY WIDTHxHEIGHT SETTLE_MS OUT_DIR
// Writes OUT_DIR/drawing.png; prints "name value" lines.

import {writeFileSync} from 'node:fs';
import {join} from 'node:path';

import {attachPage, Browser, consoleErrors, evaluate, navigate, pointsPerSecond, pressKey,
  screenshot, serve, sleep, waitFor} from './chromium.mjs';

const [site, query, size, settleText, out] = process.argv.slice(2);
const [width, height] = size.split('x').map(Number);
const settleMs = Number(settleText);

const server = await serve(site);
const browser = new Browser(width, height);
// Reports the rate while it draws, then ends it with a key.
async function watchDrawing(call) {
  const counted = '[talvoPage.shown.points, talvoPage.shown.at]';
  console.log('points_per_s', await pointsPerSecond(call, counted, settleMs));
  // The line for a first-time visitor goes after a few seconds.
  await waitFor(call, 'document.getElementById("hint").hidden');
  writeFileSync(join(out, 'drawing.png'), await screenshot(call));
  console.log('ended_before_key', await evaluate(call, 'document.body.dataset.ended === "true"'));
  // When the page saw the key, taken before the page's own listener runs.
  await evaluate(call, `window.addEventListener('keydown', () => { window.keyAt = performance.now(); }, {capture: true});`);
  await pressKey(call);
  await waitFor(call, 'document.body.dataset.ended', 10);
  console.log('key_to_end_ms', await evaluate(call, 'document.body.dataset.endedAt - window.keyAt'));
}

try {
  const call = await attachPage(browser, width, height);
  const errors = await consoleErrors(browser, call);
  await navigate(browser, call, `http://127.0.0.1:${server.address().port}/index.html?${query}`);
  // Started once it has presented; a page that refuses its options ends at once.
  await waitFor(call, 'document.body.dataset.ended || (window.talvoPage && talvoPage.shown !== null)');
  if (await evaluate(call, 'document.body.dataset.ended === "true"')) {
    console.log('ended_before_key', true);
    console.log('presented', await evaluate(call, 'Boolean(window.talvoPage && talvoPage.shown)'));
    writeFileSync(join(out, 'drawing.png'), await screenshot(call));
  } else {
    await watchDrawing(call);
  }
  console.log('notice', await evaluate(call, 'document.getElementById("notice").textContent'));
  // However long, the notice is wrapped inside the window, and holds only text.
  console.log('notice_fits', await evaluate(call, `(() => {
    const shown = document.getElementById('ended'), box = shown.getBoundingClientRect();
    return shown.scrollWidth <= shown.clientWidth && box.left >= 0 && box.right <= innerWidth &&
           box.top >= 0 && box.bottom <= innerHeight;
  })()`));
  console.log('markup_run', await evaluate(call,
    'document.querySelectorAll("#notice *").length > 0 || window.injected !== undefined'));
  const first = await screenshot(call);
  await sleep(500);
  console.log('still_after_end', first.equals(await screenshot(call)));
  console.log('console_errors', JSON.stringify(errors));
} finally {
  await browser.close();
  server.close();
}
