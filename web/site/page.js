// SPDX-License-Identifier: MIT
'use strict';
// Quorvale's web page around the programs: the start screen with the people
// kept in the browser's storage, the options of the address, the canvas, the
// keys, taps and clicks, and Web Audio. The programs themselves run in
// quorvale.wasm (loaded by quorvale.js); they call QvPage for what only the
// page can do, and the page calls them through the functions they export.
// What the screen shows as text is facts.js's, typing on phones typing.js's.

const QvPage = (() => {
  const $ = (id) => document.getElementById(id);
  const STORE = 'quorvale.records';  // a JSON list of 36-byte records, each in URL-safe base64
  const CHOSEN = 'quorvale.chosen';  // the name of the person chosen last
  const WIDTH = 640;
  const HEIGHT = 350;
  const CHART = 1;
  const SETUP = 2;
  const MAX_FILE = 65536;  // a QV_CYC.CFG holds one record of 36 bytes
  // Below this width (CSS pixels) the picture's small print is hard to read:
  // the start screen takes the whole window and the facts stand under the
  // picture as text.
  const SMALL = 640;

  const params = new URLSearchParams(location.search);
  const address = {
    date: params.get('date') || '',
    days: params.get('days') || '',
    outlook: params.has('outlook'),
    outlookValue: params.get('outlook') || '',
    palette: params.get('palette') || '',
    record: params.get('record'),  // null when not given
  };

  // 'loading'; 'start': the start screen; 'running': a program has the
  // screen; 'ended': its last screen waits for a key to start again.
  let mode = 'loading';
  let program = 0;       // the program that has the screen
  let people = [];       // {name, born, record, fromLink, session}
  let chosen = 0;
  let chosenName = null;
  let linked = null;     // the person the address gives
  let addressError = '';
  let request = null;
  let resolveRequest = null;
  let wakeProgram = null;

  // What the tests and the README's figures read.
  const stats = { starts: 0, taps: 0, startAt: 0, presents: [], samples: 0 };

  // ---- calls into the programs --------------------------------------------

  function withText(text, f) {
    const size = Module.lengthBytesUTF8(text) + 1;
    const p = Module._malloc(size);
    Module.stringToUTF8(text, p, size);
    try { return f(p); } finally { Module._free(p); }
  }
  function withBytes(bytes, f) {
    const p = Module._malloc(Math.max(1, bytes.length));
    Module.HEAPU8.set(bytes, p);
    try { return f(p); } finally { Module._free(p); }
  }
  const describeFile = (bytes) =>
    JSON.parse(Module.UTF8ToString(withBytes(bytes, (p) => Module._qv_page_record(p, bytes.length))));
  const describeRecord = (text) =>
    JSON.parse(Module.UTF8ToString(withText(text, (p) => Module._qv_page_record_base64(p))));
  // What the start screen asks for: the address's options with the start
  // screen's boxes.
  const requestOf = (record) => ({
    record,
    // The people ticked to go with the chosen one (group.js).
    compare: record && typeof QvGroup !== 'undefined' ? QvGroup.with(record) : [],
    date: address.date,
    outlook: $('outlook').checked,
    outlook_value: address.outlookValue,
    days: address.days,
    palette: $('palette').checked ? 'colour-blind' : 'standard',
  });
  const optionsError = (asked) =>
    withText(asked.date, (date) => withText(asked.outlook_value, (value) => withText(asked.days, (days) =>
      withText(asked.palette, (palette) =>
        Module.UTF8ToString(Module._qv_page_options(date, asked.outlook ? 1 : 0, value, days, palette))))));
  const recordBytes = (record) =>
    Uint8Array.from(atob(record.replace(/-/g, '+').replace(/_/g, '/')), (c) => c.charCodeAt(0));

  // ---- the screen ---------------------------------------------------------

  const screen = $('screen');
  const picture = $('picture');
  const view = picture.getContext('2d');
  const page = document.createElement('canvas');
  page.width = WIDTH;
  page.height = HEIGHT;
  const pageContext = page.getContext('2d');
  const image = pageContext.createImageData(WIDTH, HEIGHT);
  let palette = new Uint8Array(16);

  // The page enlarged by whole numbers with hard edges onto the canvas; the
  // browser scales that by less than two to the box, which blends only the
  // pixels on the edges: sharp pixels with even rows.
  function show() {
    view.imageSmoothingEnabled = false;
    view.drawImage(page, 0, 0, picture.width, picture.height);
  }

  // The room the page has: the layout viewport without scroll bars, less
  // what covers it (a phone's keyboard) while it is not zoomed in. A pinch
  // zoom leaves the layout as it is.
  function room() {
    const root = document.documentElement;
    let w = root.clientWidth;
    let h = root.clientHeight;
    const visual = window.visualViewport;
    if (visual && visual.scale <= 1.01) {
      w = Math.min(w, Math.floor(visual.width));
      h = Math.min(h, Math.floor(visual.height));
    }
    return { w, h };
  }

  // The largest 4:3 box that fits above the bar under it (the programs' own
  // rule, once they are loaded).
  function fit() {
    if (mode === 'loading') return;
    const { w: roomW, h: roomH } = room();
    const bar = $('bar').offsetHeight;
    const box = Module._qv_page_fit(Math.max(160, roomW), Math.max(120, roomH - bar));
    const w = Math.floor(box / 65536);
    const h = box % 65536;
    screen.style.width = w + 'px';
    screen.style.height = h + 'px';
    screen.style.setProperty('--row', (h / 25) + 'px');
    document.body.classList.toggle('small', w < SMALL);
    const ratio = window.devicePixelRatio || 1;
    const kx = Math.max(1, Math.floor(w * ratio / WIDTH));
    const ky = Math.max(1, Math.floor(h * ratio / HEIGHT));
    if (picture.width !== WIDTH * kx || picture.height !== HEIGHT * ky) {
      picture.width = WIDTH * kx;
      picture.height = HEIGHT * ky;
      show();
    }
  }

  function blank() {
    image.data.fill(0);
    for (let i = 3; i < image.data.length; i += 4) image.data[i] = 255;
    pageContext.putImageData(image, 0, 0);
    show();
  }

  function status(text) { $('status').textContent = text; }
  function message(text, done) {
    const m = $('message');
    m.textContent = text;
    m.classList.toggle('done', !!done);
  }

  // ---- the people -----------------------------------------------------------

  // The browser's storage, or why it keeps nothing: blocked (as in some
  // private windows, or where a page may keep no data) or full. People made
  // or loaded then are kept for this visit only.
  const store = {
    trouble: '',
    session: [],  // {name, born, record}
    why() {
      return this.trouble === 'full'
        ? 'This browser\u2019s storage for this page is full'
        : 'This browser keeps nothing for this page (its storage is blocked, as in some private windows)';
    },
    failed(e) {
      this.trouble = e && e.name === 'QuotaExceededError' ? 'full' : 'blocked';
    },
    probe() {
      try {
        localStorage.setItem('quorvale.probe', '1');
        localStorage.removeItem('quorvale.probe');
        this.trouble = '';
      } catch (e) {
        this.failed(e);
      }
    },
    get(key) {
      try { return localStorage.getItem(key); } catch (e) { return null; }
    },
    // The records kept, as their base64 texts.
    kept() {
      let list;
      try { list = JSON.parse(localStorage.getItem(STORE) || '[]'); } catch (e) { list = []; }
      return Array.isArray(list) ? list.filter((r) => typeof r === 'string') : [];
    },
    write(list) {
      localStorage.setItem(STORE, JSON.stringify(list.map((p) => p.record)));
    },
  };

  function readStore() {
    const kept = store.kept().map(describeRecord).filter((p) => !p.error);
    const names = new Set(kept.map((p) => p.name));
    return kept.concat(store.session.filter((p) => !names.has(p.name)));
  }
  function remember(name) {
    chosenName = name;
    try { localStorage.setItem(CHOSEN, name); } catch (e) { /* kept for this visit only */ }
  }
  // Keeps a person in the storage, or for this visit where the storage
  // keeps nothing. Gives true when the storage has it.
  function keep(person) {
    const entry = { name: person.name, born: person.born, record: person.record };
    store.session = store.session.filter((p) => p.name !== entry.name);
    try {
      store.write(store.kept().map(describeRecord).filter((p) => !p.error && p.name !== entry.name).concat([entry]));
      remember(entry.name);
      return true;
    } catch (e) {
      store.failed(e);
      store.session.push(Object.assign(entry, { session: true }));
      chosenName = entry.name;
      return false;
    }
  }
  const keptWords = (name, inStorage) => inStorage
    ? name + ' is kept in this browser.'
    : store.why() + ': ' + name + ' is kept only until this page is closed.';

  function renderStart() {
    const stored = readStore();
    people = linked ? [linked].concat(stored.filter((p) => p.record !== linked.record)) : stored;
    const i = people.findIndex((p) => p.name === chosenName);
    chosen = i >= 0 ? i : 0;
    const list = $('people');
    list.textContent = '';
    people.forEach((p, i) => {
      const item = document.createElement('li');
      const button = document.createElement('button');
      button.type = 'button';
      button.setAttribute('aria-pressed', String(i === chosen));
      const who = document.createElement('span');
      who.textContent = p.name;
      const born = document.createElement('span');
      born.textContent = (p.fromLink ? 'from the link, ' : p.session ? 'for this visit, ' : '') + 'born ' + p.born;
      if (p.fromLink || p.session) born.className = 'from-link';
      button.append(who, born, QvCritical.line(p.record, address.date));
      button.addEventListener('click', (e) => {
        e.stopPropagation();
        choose(i);
        start(CHART, e);
      });
      item.append(button);
      list.append(item);
    });
    $('day').textContent = (address.date ? 'The day: ' + address.date : 'The day: today') +
      ($('outlook').checked ? ', and the days ahead' : '');
    $('prompt').textContent = people.length
      ? 'Click, tap or press any key to start' + (people.length > 1 ? ' (\u2191 \u2193 choose the person).' : '.')
      : 'No record yet: click, tap or press any key to enter your name and birth date.';
    const none = people.length === 0;
    $('download').disabled = none;
    $('link').disabled = none;
    $('remove').disabled = none;
    $('remove').textContent = !none && people[chosen].fromLink ? 'Keep' : 'Remove';
    $('storage').textContent = store.trouble
      ? store.why() + ': the people you make or load are kept only until this page is closed.'
      : '';
    document.dispatchEvent(new Event('quorvale-people'));
  }

  // Chooses person i; with `focus` the focus follows, so that a screen
  // reader says who is chosen.
  function choose(i, focus) {
    if (i < 0 || i >= people.length) return;
    chosen = i;
    if (people[i].fromLink || people[i].session) chosenName = people[i].name; else remember(people[i].name);
    const buttons = document.querySelectorAll('#people button');
    buttons.forEach((b, j) => b.setAttribute('aria-pressed', String(j === i)));
    if (focus && buttons[i]) buttons[i].focus();
    $('remove').textContent = people[i].fromLink ? 'Keep' : 'Remove';
    document.dispatchEvent(new Event('quorvale-people'));
  }

  // ---- starting a program -------------------------------------------------

  // `event`, the key or click that starts it, times the first picture.
  function start(wanted, event) {
    if (mode !== 'start' || !resolveRequest) return;
    // A wrong address starts nothing until it is put right.
    if (addressError) {
      message(addressError);
      return;
    }
    const which = wanted === CHART && people.length === 0 ? SETUP : wanted;
    request = requestOf(which === CHART ? people[chosen].record : '');
    if (which === CHART) {
      const problem = optionsError(request);
      if (problem) {
        message(problem);
        return;
      }
    }
    stats.starts++;
    stats.startAt = event && event.timeStamp ? event.timeStamp : performance.now();
    audio.start();  // sound may start only from a key or a click
    mode = 'running';
    program = which;
    message('');
    status('');
    QvFacts.clear();
    $('start').hidden = true;
    QvTyping.take(true);
    // The form takes typing: its field gets the focus now, while the key or
    // tap that started it lets a phone show its keyboard.
    if (which === SETUP) {
      QvTyping.focus();
    } else if (document.activeElement && document.activeElement.blur) {
      document.activeElement.blur();
    }
    runTools();
    stats.presents = [];
    const resolve = resolveRequest;
    resolveRequest = null;
    resolve(which);
  }

  // The buttons under the screen while the form runs: on a touch screen a
  // hint to tap to type (which brings the keyboard back), and the way out,
  // which is Ctrl-C.
  const touchScreen = () => navigator.maxTouchPoints > 0 || window.matchMedia('(any-pointer: coarse)').matches;
  function runTools() {
    const form = mode === 'running' && program === SETUP;
    $('leave').hidden = !form;
    $('keyboard').hidden = !form || !touchScreen();
    fit();
  }

  // ---- keys, taps and clicks ----------------------------------------------

  const IGNORED = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock', 'ScrollLock',
    'Dead', 'Unidentified', 'Process', 'Compose', 'ContextMenu', 'OS']);
  // Keys the browser keeps for itself even while a program runs.
  const BROWSER = new Set(['F5', 'F11', 'F12']);

  function wake() { if (wakeProgram) wakeProgram(); }

  function giveKey(e) {
    const code = withText(e.key, (p) => Module._qv_page_key(p, e.ctrlKey ? 1 : 0, e.altKey ? 1 : 0));
    if (code && !e.metaKey && !BROWSER.has(e.key) && !(e.ctrlKey && !e.altKey && e.key.toLowerCase() !== 'c')) {
      e.preventDefault();
    }
    if (e.key === 'Enter') QvTyping.lineEnded();
    if (code) wake();
  }

  function onStartKey(e) {
    if (e.target.closest && e.target.closest('#group')) return;  // the group's own fields
    const control = e.target.closest && e.target.closest('button, input, label, a');
    // (A key held down from the program's last screen starts nothing.)
    if (e.repeat || IGNORED.has(e.key) || e.key === 'Tab' || e.metaKey || (e.ctrlKey && !e.altKey)) return;
    if (control && (e.key === 'Enter' || e.key === ' ')) return;  // the button's own action
    if (e.key === 'ArrowUp' || e.key === 'ArrowDown') {
      e.preventDefault();
      choose(chosen + (e.key === 'ArrowUp' ? -1 : 1), true);
      return;
    }
    e.preventDefault();
    start(CHART, e);
  }

  window.addEventListener('keydown', (e) => {
    if (e.isComposing || e.keyCode === 229) return;  // a phone's keyboard composing: typing.js
    if (mode === 'start') onStartKey(e);
    else if (mode === 'running' || mode === 'ended') giveKey(e);
  });

  QvTyping.connect((before, after) => {
    if (mode !== 'running' && mode !== 'ended') return false;
    const ended = withText(before, (b) => withText(after, (a) => Module._qv_page_typed(b, a)));
    wake();
    return !!ended;
  });

  // One tap is one action: a click whose press began on another screen (the
  // tap that left the end lines) does nothing on the start screen.
  let pressedIn = null;  // the screen the last press began on
  window.addEventListener('pointerdown', (e) => { if (e.isPrimary) pressedIn = mode; }, true);
  window.addEventListener('click', (e) => {
    if (mode === 'start' && e.detail > 0 && pressedIn !== null && pressedIn !== 'start' &&
        $('start').contains(e.target)) {
      e.preventDefault();
      e.stopPropagation();
    }
  }, true);

  // A click on the screen is a key at once; a touch is one when it is
  // lifted where it came down, so that a finger may scroll to the facts
  // under the picture or zoom it (the browser then cancels the touch).
  let touch = null;
  function screenKey() {
    stats.taps++;
    Module._qv_page_click();
    wake();
  }
  picture.addEventListener('pointerdown', (e) => {
    if (mode !== 'running' && mode !== 'ended') return;
    e.preventDefault();  // the text field keeps the focus
    if (e.pointerType === 'touch') {
      touch = { id: e.pointerId, x: e.clientX, y: e.clientY };
    } else {
      screenKey();
    }
  });
  picture.addEventListener('pointerup', (e) => {
    if (!touch || touch.id !== e.pointerId) return;
    const still = Math.hypot(e.clientX - touch.x, e.clientY - touch.y) < 16;
    touch = null;
    if (!still || (mode !== 'running' && mode !== 'ended')) return;
    if (mode === 'running' && program === SETUP) QvTyping.focus(true);
    screenKey();
  });
  picture.addEventListener('pointercancel', () => { touch = null; });

  $('start').addEventListener('click', (e) => {
    // The tools, and the texts one may want to select (a link), start nothing.
    if (e.target.closest('button, input, label, a, #tools, #message, #note, #storage, #group')) return;
    start(CHART, e);
  });

  $('keyboard').addEventListener('click', () => QvTyping.focus(true));
  // Out of the form as Ctrl-C: nothing is kept.
  $('leave').addEventListener('click', () => {
    if (mode !== 'running') return;
    withText('c', (p) => Module._qv_page_key(p, 1, 0));
    wake();
  });

  // ---- the tools of the start screen --------------------------------------

  $('new').addEventListener('click', (e) => start(SETUP, e));

  $('load').addEventListener('click', () => $('file').click());
  $('file').addEventListener('change', async () => {
    const file = $('file').files[0];
    $('file').value = '';
    if (!file) return;
    if (file.size > MAX_FILE) {
      message(file.name + ' is too large for a QV_CYC.CFG.');
      return;
    }
    const person = describeFile(new Uint8Array(await file.arrayBuffer()));
    if (person.error) {
      message(file.name + ': ' + person.error);
      return;
    }
    const inStorage = keep(person);
    renderStart();
    message('Loaded ' + person.name + ', born ' + person.born + '. ' + keptWords(person.name, inStorage), inStorage);
  });

  $('download').addEventListener('click', () => {
    const person = people[chosen];
    if (!person) return;
    const url = URL.createObjectURL(new Blob([recordBytes(person.record)], { type: 'application/octet-stream' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = 'QV_CYC.CFG';
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
    message('QV_CYC.CFG of ' + person.name + ' downloaded: put it in the folder where qvchart runs.', true);
  });

  $('remove').addEventListener('click', () => {
    const person = people[chosen];
    if (!person) return;
    if (person.fromLink) {
      const inStorage = keep(person);
      linked = null;
      renderStart();
      message(keptWords(person.name, inStorage), inStorage);
      return;
    }
    if (!window.confirm('Remove ' + person.name + ' from this browser?')) return;
    store.session = store.session.filter((p) => p.record !== person.record);
    if (!person.session) {
      try {
        store.write(store.kept().map(describeRecord).filter((p) => !p.error && p.record !== person.record));
      } catch (e) {
        message('This browser does not let the record go.');
        return;
      }
    }
    if (chosenName === person.name) {
      chosenName = null;
      try { localStorage.removeItem(CHOSEN); } catch (e) { /* nothing kept */ }
    }
    chosen = 0;
    renderStart();
    message(person.name + ' is removed.', true);
  });

  $('link').addEventListener('click', () => {
    const person = people[chosen];
    if (!person) return;
    const url = location.origin + location.pathname + '?record=' + person.record +
      ($('outlook').checked ? '&outlook' : '') + ($('palette').checked ? '&palette=colour-blind' : '');
    const said = 'A link to the chart of ' + person.name + ' (it carries the name and the birth date): ' + url;
    if (navigator.clipboard && window.isSecureContext) {
      navigator.clipboard.writeText(url).then(() => message('Copied. ' + said, true), () => message(said, true));
    } else {
      message(said, true);
    }
  });

  $('outlook').addEventListener('change', () => {
    message(addressError || optionsError(requestOf('')));
    renderStart();
  });

  // ---- sound ----------------------------------------------------------------

  // The speaker's samples, 44.1 kHz, played one after the other by a worklet.
  // A second after the last sound has played the audio rests (the context
  // is suspended), so the page idles between sounds.
  const RATE = 44100;
  const audio = {
    context: null,
    node: null,
    end: 0,       // when the samples handed over will have played
    rest: 0,
    start() {
      if (this.context) {
        if (this.context.state === 'suspended') this.context.resume();
        return;
      }
      const AudioContext = window.AudioContext || window.webkitAudioContext;
      if (!AudioContext) return;
      try {
        this.context = new AudioContext({ sampleRate: RATE });
      } catch (e) {
        this.context = null;
        return;
      }
      if (!this.context.audioWorklet) return;
      this.context.audioWorklet.addModule('speaker-worklet.js').then(() => {
        this.node = new AudioWorkletNode(this.context, 'quorvale-speaker',
          { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1] });
        this.node.connect(this.context.destination);
        this.restLater();
      }, () => { this.node = null; });
      this.context.resume();
    },
    restLater() {
      clearTimeout(this.rest);
      const left = Math.max(0, this.end - this.context.currentTime);
      this.rest = setTimeout(() => {
        if (this.end > this.context.currentTime) this.restLater();
        else if (this.context.state === 'running') this.context.suspend();
      }, 1000 + left * 1000);
    },
    // The speaker queues silence only behind a sound still to be heard, so
    // after the last sound nothing more comes.
    queue(samples) {
      stats.samples += samples.length;
      if (!this.node || this.context.state === 'closed') return;
      if (this.context.state === 'suspended') this.context.resume();
      const f = new Float32Array(samples.length);
      for (let i = 0; i < samples.length; i++) f[i] = samples[i] / 32768;
      this.node.port.postMessage(f, [f.buffer]);
      this.end = Math.max(this.end, this.context.currentTime) + samples.length / RATE;
      this.restLater();
    },
    // The samples still to play.
    queued() {
      return this.node ? Math.max(0, Math.round((this.end - this.context.currentTime) * RATE)) : 0;
    },
  };

  // ---- the start ----------------------------------------------------------

  window.addEventListener('resize', fit);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', fit);
  fit();
  blank();

  function loaded() {
    $('loading').hidden = true;
    mode = 'start';
    fit();
    store.probe();
    $('outlook').checked = address.outlook;
    $('palette').checked = /^colou?r-blind$/.test(address.palette);
    if (address.record !== null) {
      const person = describeRecord(address.record);
      if (person.error) {
        addressError = 'The address\u2019s record=\u2026 is wrong: ' + person.error;
      } else {
        linked = Object.assign(person, { fromLink: true });
      }
    }
    chosenName = store.get(CHOSEN);
    if (linked) chosenName = linked.name;
    if (!addressError) {
      addressError = optionsError({
        date: address.date, outlook: address.outlook, outlook_value: address.outlookValue, days: address.days,
        palette: address.palette,
      });
    }
    if (addressError) {
      addressError += ' Nothing starts until the address is right (or open the page without it).';
    }
    message(addressError);
  }

  // What the tests read: the page at 1:1 and its palette, and the times.
  window.quorvale = {
    mode: () => mode,
    picture: () => {
      let s = '';
      for (let i = 0; i < image.data.length; i += 8192) s += String.fromCharCode.apply(null, image.data.subarray(i, i + 8192));
      return btoa(s);
    },
    palette: () => Array.from(palette),
    stats,
  };

  return {
    address,
    get request() { return request; },
    // Calls f with `text` in the programs' memory, as the C string their
    // exports take (critical.js, group.js).
    withText,
    // The people on the start screen and the chosen one's index (group.js).
    people: () => people,
    chosen: () => chosen,

    // ---- called by the programs
    awaitRequest() {
      const first = mode === 'loading';
      if (first) loaded();
      mode = 'start';
      program = 0;
      QvTyping.take(false);
      QvFacts.clear();
      renderStart();
      $('start').hidden = false;
      status('');
      runTools();
      // Back from a program: the chosen person has the focus.
      if (!first) {
        const buttons = document.querySelectorAll('#people button');
        (buttons[chosen] || $('new')).focus({ preventScroll: true });
      }
      return new Promise((resolve) => { resolveRequest = resolve; });
    },
    // Rows `first` to `end` (not included) of the page look different now.
    showRows(rgba, first, end) {
      image.data.set(rgba, first * WIDTH * 4);
      pageContext.putImageData(image, 0, 0, 0, first, WIDTH, end - first);
      const ky = picture.height / HEIGHT;
      view.imageSmoothingEnabled = false;
      view.drawImage(page, 0, first, WIDTH, end - first, 0, first * ky, picture.width, (end - first) * ky);
    },
    // A picture was shown (some rows may have changed), with this palette.
    presented(newPalette) {
      palette = newPalette;
      if (stats.presents.length < 20000) stats.presents.push(performance.now());
    },
    sleepUntilKey(ms) {
      return new Promise((resolve) => {
        const done = () => {
          clearTimeout(timer);
          wakeProgram = null;
          resolve();
        };
        const timer = setTimeout(done, ms);
        wakeProgram = done;
      });
    },
    audio,
    // The form's record: kept, or kept for this visit. Never an error
    // number: the form goes on either way, and the page says which.
    storeRecord(person) {
      if (!person || person.error) return 5;
      const inStorage = keep(person);
      if (!inStorage) {
        status(keptWords(person.name, false));
        QvFacts.say(keptWords(person.name, false), true);
      }
      return 0;
    },
    recordStored(record) {
      return store.kept().includes(record) || store.session.some((p) => p.record === record);
    },
    chartShown(facts, isOutlook) { QvFacts.show(facts, isOutlook); },
    formSaid(text, asking, refusal) {
      QvFacts.say(text, refusal);
      if (asking) QvTyping.ask(asking, text);
    },
    programEnded(ended, code, waits) {
      if (ended === SETUP && code === 0) {
        const inStorage = !store.session.some((p) => p.name === chosenName);
        message(keptWords(chosenName, inStorage), inStorage);
        if (!inStorage) status(keptWords(chosenName, false));
      }
      mode = waits ? 'ended' : mode;
      if (waits) status('Press any key, click or tap to start again.');
      runTools();
    },
    refused(text) { message(text); },
  };
})();

// emscripten's settings for quorvale.js.
var Module = {
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  onAbort: (what) => {
    document.getElementById('loading').hidden = false;
    document.getElementById('loading').textContent = 'Quorvale stopped: ' + what;
  },
};

// The programs, where the browser may load them: a page opened as a file
// (file://) may not load its WebAssembly, so it says how to open it instead.
// Served, the page keeps its files for use without a network.
(() => {
  if (location.protocol === 'file:') {
    document.getElementById('loading').textContent =
      'This page cannot run when opened as a file: browsers do not let it load its program (quorvale.wasm) ' +
      'from the disk. Serve its folder with a web server and open that address, for example: ' +
      'python3 -m http.server -d ' + decodeURIComponent(location.pathname.replace(/\/[^/]*$/, '')) +
      ' 8000 --bind 127.0.0.1, then http://127.0.0.1:8000/';
    return;
  }
  const script = document.createElement('script');
  script.src = 'quorvale.js';
  script.async = true;
  script.onerror = () => {
    document.getElementById('loading').textContent =
      'The program (quorvale.js) could not be loaded: open the page again when the network is back.';
  };
  document.body.append(script);
  if ('serviceWorker' in navigator && window.isSecureContext) {
    window.addEventListener('load', () => navigator.serviceWorker.register('sw.js').catch(() => {}));
  }
})();
