// The page's side of the program: the canvas, the keys and taps, and the turns given
// to the browser. Linked into talvo.js with --js-library; page.cpp declares these
// calls. Each start of the program is a new instance of the module, with its own.

mergeInto(LibraryManager.library, {
  $talvoPage: {
    canvas: null,
    context: null,
    image: null,
    keys: [],     // key events not yet taken, packed as talvo_page_take_key gives them
    held: 0,      // the modifier keys held, as Modifiers bits, left and right apart
    turns: null,  // a message channel: the browser's turn ends when its message comes
    shown: null,  // how many points the last present showed, and when
    frameDue: false,  // a refresh has come since the last present
    onFrame: function () { talvoPage.frameDue = true; },
    figure: 0,         // the number of the figure drawn, 0 before the first
    keepScreenOn: false,  // the address asked for the screen to stay on
    wakeLock: null,    // the screen's wake lock, as a promise, once asked for
    alarm: null,       // wakes the program while the page is hidden

    // A resumed program that ends throws emscripten's ExitStatus, which the runtime
    // takes as the clean end it is only inside its own callback.
    resume: function (wakeUp, value) { callUserCallback(() => wakeUp(value)); },

    // A dedicated worker's timer, which a hidden page's own timers would be throttled
    // past (to a minute apart after some minutes); the page's timer where no worker
    // can be made. Calls `then` once, after `ms`, unless set or cancelled before.
    makeAlarm: function () {
      let then = null, setting = 0, worker = null;
      const ring = (rung) => {
        const due = rung === setting ? then : null;
        then = null;
        if (due) due();
      };
      let start = (ms, set) => setTimeout(() => ring(set), ms);
      const code = 'onmessage = (event) => setTimeout(() => postMessage(event.data[1]), event.data[0]);';
      const url = URL.createObjectURL(new Blob([code], {type: 'text/javascript'}));
      try {
        worker = new Worker(url);
        worker.onmessage = (event) => ring(event.data);
        start = (ms, set) => worker.postMessage([ms, set]);
      } catch (error) {
        // the page's own timer, then
      }
      const cancel = () => { then = null; ++setting; };
      return {
        set: (ms, due) => { then = due; start(ms, ++setting); },
        cancel,
        stop: () => { cancel(); if (worker) worker.terminate(); URL.revokeObjectURL(url); },
      };
    },

    // While the page is hidden the program rests: it draws a moment once a second,
    // so that the figures' clock runs on and each figure begins when it is due, and
    // goes on at once when the page is shown again. `wakeUp` is told that it rested.
    restWhileHidden: function (wakeUp) {
      const wake = () => {
        document.removeEventListener('visibilitychange', onShown);
        talvoPage.alarm.cancel();
        talvoPage.resume(wakeUp, true);
      };
      const onShown = () => { if (!document.hidden) wake(); };
      document.addEventListener('visibilitychange', onShown);
      talvoPage.alarm.set(1000, wake);
    },

    // The next refresh. A hidden page has none: it rests instead, also when it is
    // hidden while it waits.
    nextFrame: function (wakeUp) {
      if (document.hidden) {
        talvoPage.restWhileHidden(wakeUp);
        return;
      }
      const onHidden = () => {
        if (!document.hidden) return;
        document.removeEventListener('visibilitychange', onHidden);
        cancelAnimationFrame(frame);
        talvoPage.restWhileHidden(wakeUp);
      };
      const frame = requestAnimationFrame(() => {
        document.removeEventListener('visibilitychange', onHidden);
        talvoPage.resume(wakeUp);
      });
      document.addEventListener('visibilitychange', onHidden);
    },

    // The screen kept on while the page is shown, where the address asked for it and
    // the browser allows it; the browser lets go of it whenever the page is hidden.
    // The requests are chained, so that only one lock is ever held.
    holdScreenOn: function () {
      if (!talvoPage.keepScreenOn || document.hidden || !navigator.wakeLock) return;
      talvoPage.wakeLock = (talvoPage.wakeLock || Promise.resolve(null))
          .then((lock) => lock && !lock.released ? lock : navigator.wakeLock.request('screen'))
          .catch(() => null);
    },

    letScreenSleep: function () {
      const asked = talvoPage.wakeLock;
      talvoPage.keepScreenOn = false;
      talvoPage.wakeLock = null;
      if (asked) asked.then((lock) => lock && lock.release()).catch(() => {});
    },

    // The code of each physical key (KeyboardEvent.code) as its USB HID usage id.
    usages: (function () {
      const usages = {};
      const run = (names, first) => names.forEach((name, i) => { usages[name] = first + i; });
      run('ABCDEFGHIJKLMNOPQRSTUVWXYZ'.split('').map((letter) => 'Key' + letter), 0x04);
      run('1234567890'.split('').map((digit) => 'Digit' + digit), 0x1e);
      run(['Enter', 'Escape', 'Backspace', 'Tab', 'Space', 'Minus', 'Equal', 'BracketLeft',
           'BracketRight', 'Backslash', 'IntlHash', 'Semicolon', 'Quote', 'Backquote', 'Comma',
           'Period', 'Slash', 'CapsLock'], 0x28);
      run(Array.from({length: 12}, (_, i) => 'F' + (i + 1)), 0x3a);
      run(['PrintScreen', 'ScrollLock', 'Pause', 'Insert', 'Home', 'PageUp', 'Delete', 'End',
           'PageDown', 'ArrowRight', 'ArrowLeft', 'ArrowDown', 'ArrowUp', 'NumLock',
           'NumpadDivide', 'NumpadMultiply', 'NumpadSubtract', 'NumpadAdd', 'NumpadEnter'], 0x46);
      run(['Numpad1', 'Numpad2', 'Numpad3', 'Numpad4', 'Numpad5', 'Numpad6', 'Numpad7',
           'Numpad8', 'Numpad9', 'Numpad0', 'NumpadDecimal', 'IntlBackslash'], 0x59);
      run(['ControlLeft', 'ShiftLeft', 'AltLeft', 'MetaLeft', 'ControlRight', 'ShiftRight',
           'AltRight', 'MetaRight'], 0xe0);
      return usages;
    })(),

    // Modifiers bits: shift 1 (left), 2 (right); ctrl 4, 8; alt 16, 32; locks 64, 128.
    sides: {ShiftLeft: 1, ShiftRight: 2, ControlLeft: 4, ControlRight: 8, AltLeft: 16,
            AltRight: 32},

    // The held modifiers after the event. A modifier held down before the page had the
    // focus counts as the left one.
    modifiers: function (event, pressed) {
      const side = talvoPage.sides[event.code] || 0;
      talvoPage.held = pressed ? talvoPage.held | side : talvoPage.held & ~side;
      let bits = 0;
      [[event.shiftKey, 3], [event.ctrlKey, 12], [event.altKey, 48]].forEach(([down, both]) => {
        if (down) bits |= talvoPage.held & both || both & 21;
      });
      if (event.getModifierState('CapsLock')) bits |= 64;
      if (event.getModifierState('NumLock')) bits |= 128;
      return bits;
    },

    onKey: function (event) {
      const usage = talvoPage.usages[event.code];
      if (usage === undefined) return;
      event.preventDefault();
      const pressed = event.type === 'keydown';
      talvoPage.keys.push(usage | (pressed ? 1 << 16 : 0) | talvoPage.modifiers(event, pressed) << 17);
    },

    // A tap or a click is a key: Space, pressed and let go.
    onPointer: function (event) {
      event.preventDefault();
      const space = talvoPage.usages.Space;
      talvoPage.keys.push(space | 1 << 16, space);
    },

    onBlur: function () { talvoPage.held = 0; },

    listen: function (add) {
      const change = (add ? window.addEventListener : window.removeEventListener).bind(window);
      change('keydown', talvoPage.onKey);
      change('keyup', talvoPage.onKey);
      change('pointerdown', talvoPage.onPointer);
      change('blur', talvoPage.onBlur);
      (add ? document.addEventListener : document.removeEventListener)
          .call(document, 'visibilitychange', talvoPage.holdScreenOn);
    },
  },

  $talvoPage__deps: ['$callUserCallback'],

  talvo_page_open__deps: ['$talvoPage'],
  talvo_page_open: function (width, height, keepScreenOn) {
    const canvas = document.getElementById('picture');
    const context = canvas && canvas.getContext('2d', {alpha: false});
    if (!context) return false;
    canvas.width = width;
    canvas.height = height;
    talvoPage.canvas = canvas;
    talvoPage.context = context;
    talvoPage.image = context.createImageData(width, height);
    talvoPage.turns = new MessageChannel();
    talvoPage.alarm = talvoPage.makeAlarm();
    talvoPage.keepScreenOn = keepScreenOn;
    window.talvoPage = talvoPage;  // for a look from outside: the rate, the keys
    requestAnimationFrame(talvoPage.onFrame);
    talvoPage.listen(true);
    talvoPage.holdScreenOn();
    window.focus();
    return true;
  },

  talvo_page_show__deps: ['$talvoPage'],
  talvo_page_show: function (rgba, points) {
    talvoPage.shown = {points, at: performance.now()};
    const image = talvoPage.image;
    image.data.set(HEAPU8.subarray(rgba, rgba + image.data.length));
    talvoPage.context.putImageData(image, 0, 0);
    talvoPage.frameDue = false;
    requestAnimationFrame(talvoPage.onFrame);
  },

  talvo_page_take_key__deps: ['$talvoPage'],
  talvo_page_take_key: function () {
    return talvoPage.keys.length > 0 ? talvoPage.keys.shift() : -1;
  },

  talvo_page_wait_for_frame__deps: ['$talvoPage'],
  talvo_page_wait_for_frame: function () { return Asyncify.handleSleep(talvoPage.nextFrame); },

  talvo_page_frame_due__deps: ['$talvoPage'],
  talvo_page_frame_due: function () { return talvoPage.frameDue; },

  // A message to itself comes after the events already waiting, and after the
  // page has been drawn if a refresh was due. Whether it rested, hidden.
  talvo_page_let_browser_run__deps: ['$talvoPage'],
  talvo_page_let_browser_run: function () {
    return Asyncify.handleSleep((wakeUp) => {
      if (document.hidden) {
        talvoPage.restWhileHidden(wakeUp);
        return;
      }
      talvoPage.turns.port1.onmessage = () => talvoPage.resume(wakeUp, false);
      talvoPage.turns.port2.postMessage(0);
    });
  },

  talvo_page_begin_figure__deps: ['$talvoPage'],
  talvo_page_begin_figure: function (figure) { talvoPage.figure = figure; },

  // The page (index.html) keeps the start-up's time in its address.
  talvo_page_started: function (timeOfDay) {
    Module['talvoStarted'](UTF8ToString(timeOfDay));
  },

  // From here on the keys and taps are the page's again, to start anew.
  talvo_page_end__deps: ['$talvoPage'],
  talvo_page_end: function (notice, figure, restartable) {
    talvoPage.listen(false);
    talvoPage.letScreenSleep();
    if (talvoPage.alarm) talvoPage.alarm.stop();
    Module['talvoEnded'](UTF8ToString(notice), figure, restartable);
  },
});
