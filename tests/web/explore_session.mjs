// Opens the explorer in headless chromium at an address, and reports what it drew
// and how a drag and a zoom changed it.
//   node explore_session.mjs SITE_DIR QUERY WIDTHxHEIGHT touch|mouse [RATE_MS]
// Prints "name value" lines. With RATE_MS, "points_per_s": the rate of the first
// drawing over so long. Else, for the first drawing, after the drag, after the zoom
// and for a figure of the program (first_, dragged_, zoomed_, program_): the address,
// the view shown, the canvas's size, the points drawn, its lit pixels (index:RRGGBB,
// as taken in one look between two frames) and the message shown; or, when it drew
// nothing, first_message and first_canvas (drawn or blank). Last, console_errors.

import {attachPage, Browser, consoleErrors, evaluate, navigate, pointsPerSecond, serve, waitFor}
  from './chromium.mjs';

const [site, query, size, input, rateMs] = process.argv.slice(2);
const [width, height] = size.split('x').map(Number);
const touch = input === 'touch';
const enoughPoints = 200000;

const look = `(() => {
  const canvas = document.getElementById('canvas');
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const lit = [];
  for (let i = 0; i < data.length; i += 4) {
    if (data[i + 3] !== 0) {
      lit.push((i / 4) + ':' + ((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]).toString(16));
    }
  }
  return [location.search.slice(1), document.body.dataset.shownView, canvas.width + 'x' + canvas.height,
          document.body.dataset.points, lit.join(' '), document.getElementById('message').textContent];
})()`;

async function report(call, name) {
  await waitFor(call, `Number(document.body.dataset.points) >= ${enoughPoints}`);
  const [address, view, canvasSize, points, lit, message] = await evaluate(call, look);
  for (const [what, value] of [['address', address], ['view', view], ['size', canvasSize],
                               ['points', points], ['lit', lit], ['message', message]]) {
    console.log(`${name}_${what}`, value || '-');
  }
}

// One finger, or the mouse's left button, from the canvas's centre by (dx, dy).
async function drag(call, x, y, dx, dy) {
  const steps = 4;
  if (touch) {
    await call('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y}]});
    for (let i = 1; i <= steps; ++i) {
      await call('Input.dispatchTouchEvent',
                 {type: 'touchMove', touchPoints: [{x: x + dx * i / steps, y: y + dy * i / steps}]});
    }
    await call('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    return;
  }
  await call('Input.dispatchMouseEvent', {type: 'mousePressed', x, y, button: 'left', clickCount: 1});
  for (let i = 1; i <= steps; ++i) {
    await call('Input.dispatchMouseEvent', {type: 'mouseMoved', x: x + dx * i / steps,
                                            y: y + dy * i / steps, button: 'left', buttons: 1});
  }
  await call('Input.dispatchMouseEvent', {type: 'mouseReleased', x: x + dx, y: y + dy, button: 'left',
                                          clickCount: 1});
}

const server = await serve(site);
const browser = new Browser(width, height);
try {
  const call = await attachPage(browser, width, height, touch);
  const errors = await consoleErrors(browser, call);
  await navigate(browser, call, `http://127.0.0.1:${server.address().port}/explore.html?${query}`);
  if (!await waitFor(call, 'document.body.dataset.points || document.getElementById("message").textContent')) {
    throw new Error('the explorer neither drew nor said why');
  }
  if (rateMs) {
    console.log('points_per_s', await pointsPerSecond(
        call, '[Number(document.body.dataset.points), performance.now()]', Number(rateMs)));
  } else if (await evaluate(call, 'Boolean(document.body.dataset.points)')) {
    await report(call, 'first');
    const [x, y] = await evaluate(call, `(() => {
      const box = document.getElementById('canvas').getBoundingClientRect();
      return [box.left + box.width / 2, box.top + box.height / 2];
    })()`);
    await drag(call, x, y, 40, 20);
    await report(call, 'dragged');
    await call('Input.dispatchMouseEvent', {type: 'mouseWheel', x, y, deltaX: 0, deltaY: -200});
    await report(call, 'zoomed');
    // A figure of the program, by its reading's time and number.
    await evaluate(call, `(() => {
      document.getElementById('time').value = '12:34:56.78';
      document.getElementById('figure').value = '2';
      document.getElementById('program').click();
    })()`);
    await report(call, 'program');
  } else {
    console.log('first_message', await evaluate(call, 'document.getElementById("message").textContent'));
    console.log('first_canvas', await evaluate(call, `(() => {
      const canvas = document.getElementById('canvas');
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      return data.some((byte) => byte !== 0) ? 'drawn' : 'blank';
    })()`));
  }
  console.log('console_errors', JSON.stringify(errors));
} finally {
  await browser.close();
  server.close();
}
