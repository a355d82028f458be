'use strict';
// Quorvale's web page around the programs: the start screen with the people
// kept in the browser's storage, the options of the address, the canvas, the
// keys and clicks, and Web Audio. The programs themselves run in
// quorvale.wasm (loaded by quorvale.js); they call QvPage for what only the
// page can do, and the page calls them through the functions they export.

const QvPage = (() => {
  const $ = (id) => document.getElementById(id);
  const STORE = 'quorvale.records';  // a JSON list of 36-byte records, each in URL-safe base64
  const CHOSEN = 'quorvale.chosen';  // the name of the person chosen last
  const WIDTH = 640;
  const HEIGHT = 350;
  const CHART = 1;
  const SETUP = 2;
  const MAX_FILE = 65536;  // a QV_CYC.CFG holds one record of 36 bytes

  const params = new URLSearchParams(location.search);
  const address = {
    date: params.get('date') || '',
    days: params.get('days') || '',
    outlook: params.has('outlook'),
    record: params.get('record'),  // null when not given
  };

  // 'loading'; 'start': the start screen; 'running': a program has the
  // screen; 'ended': its last screen waits for a key to start again.
  let mode = 'loading';
  let people = [];       // {name, born, record, fromLink}
  let chosen = 0;
  let chosenName = null;
  let linked = null;     // the person the address gives
  let addressError = '';
  let request = null;
  let resolveRequest = null;
  let wakeProgram = null;

  // What the tests and the README's figures read.
  const stats = { startAt: 0, presents: [], samples: 0 };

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
  const optionsError = (outlook) =>
    withText(address.date, (date) => withText(address.days, (days) =>
      Module.UTF8ToString(Module._qv_page_options(date, outlook ? 1 : 0, days))));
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

  // The largest 4:3 box that fits above the status line (the programs' own
  // rule, once they are loaded).
  function fit() {
    if (mode === 'loading') return;
    const status = $('status').offsetHeight;
    const box = Module._qv_page_fit(Math.max(160, window.innerWidth), Math.max(120, window.innerHeight - status));
    const w = Math.floor(box / 65536);
    const h = box % 65536;
    screen.style.width = w + 'px';
    screen.style.height = h + 'px';
    screen.style.setProperty('--row', (h / 25) + 'px');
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

  // ---- the people ---------------------------------------------------------

  function readStore() {
    let list;
    try { list = JSON.parse(localStorage.getItem(STORE) || '[]'); } catch (e) { list = []; }
    if (!Array.isArray(list)) return [];
    return list.filter((r) => typeof r === 'string').map(describeRecord).filter((p) => !p.error);
  }
  function writeStore(list) {
    localStorage.setItem(STORE, JSON.stringify(list.map((p) => p.record)));
  }
  function remember(name) {
    chosenName = name;
    try { localStorage.setItem(CHOSEN, name); } catch (e) { /* kept for this visit only */ }
  }
  // Gives 0, or the error number of a failed write: 101 when the storage is
  // full, 5 when it may not be written.
  function keep(person) {
    if (!person || person.error) return 5;
    try {
      writeStore(readStore().filter((p) => p.name !== person.name).concat([person]));
    } catch (e) {
      return e && e.name === 'QuotaExceededError' ? 101 : 5;
    }
    remember(person.name);
    return 0;
  }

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
      born.textContent = (p.fromLink ? 'from the link, ' : '') + 'born ' + p.born;
      if (p.fromLink) born.className = 'from-link';
      button.append(who, born, QvCritical.line(p.record, address.date));
      button.addEventListener('click', (e) => {
        e.stopPropagation();
        choose(i);
        start(CHART);
      });
      item.append(button);
      list.append(item);
    });
    $('day').textContent = (address.date ? 'The day: ' + address.date : 'The day: today') +
      ($('outlook').checked ? ', and the days ahead' : '');
    $('prompt').textContent = people.length
      ? 'Click or press any key to start' + (people.length > 1 ? ' (\u2191 \u2193 choose the person).' : '.')
      : 'No record yet: click or press any key to enter your name and birth date.';
    const none = people.length === 0;
    $('download').disabled = none;
    $('link').disabled = none;
    $('remove').disabled = none;
    $('remove').textContent = !none && people[chosen].fromLink ? 'Keep' : 'Remove';
    document.dispatchEvent(new Event('quorvale-people'));
  }

  function choose(i) {
    if (i < 0 || i >= people.length) return;
    chosen = i;
    if (people[i].fromLink) chosenName = people[i].name; else remember(people[i].name);
    document.querySelectorAll('#people button').forEach((b, j) => b.setAttribute('aria-pressed', String(j === i)));
    $('remove').textContent = people[i].fromLink ? 'Keep' : 'Remove';
    document.dispatchEvent(new Event('quorvale-people'));
  }

  // ---- starting a program -------------------------------------------------

  function start(program) {
    if (mode !== 'start' || !resolveRequest) return;
    if (program === CHART && people.length === 0) program = SETUP;
    if (program === CHART) {
      const problem = optionsError($('outlook').checked);
      if (problem) {
        message(problem);
        return;
      }
    }
    audio.start();  // sound may start only from a key or a click
    request = {
      record: program === CHART ? people[chosen].record : '',
      outlook: $('outlook').checked,
      // The people ticked to go with the chosen one (group.js).
      compare: program === CHART && typeof QvGroup !== 'undefined' ? QvGroup.with(people[chosen].record) : [],
    };
    mode = 'running';
    if (document.activeElement && document.activeElement.blur) document.activeElement.blur();
    message('');
    status('');
    $('start').hidden = true;
    stats.startAt = performance.now();
    stats.presents = [];
    const resolve = resolveRequest;
    resolveRequest = null;
    resolve(program);
  }

  // ---- keys and clicks ----------------------------------------------------

  const IGNORED = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock', 'ScrollLock',
    'Dead', 'Unidentified', 'Process', 'Compose', 'ContextMenu', 'OS']);
  // Keys the browser keeps for itself even while a program runs.
  const BROWSER = new Set(['F5', 'F11', 'F12']);

  function giveKey(e) {
    const code = withText(e.key, (p) => Module._qv_page_key(p, e.ctrlKey ? 1 : 0, e.altKey ? 1 : 0));
    if (code && !e.metaKey && !BROWSER.has(e.key) && !(e.ctrlKey && !e.altKey && e.key.toLowerCase() !== 'c')) {
      e.preventDefault();
    }
    if (code && wakeProgram) wakeProgram();
  }

  function onStartKey(e) {
    if (e.target.closest && e.target.closest('#group')) return;  // the group's own fields
    const control = e.target.closest && e.target.closest('button, input, label');
    // (A key held down from the program's last screen starts nothing.)
    if (e.repeat || IGNORED.has(e.key) || e.key === 'Tab' || e.metaKey || (e.ctrlKey && !e.altKey)) return;
    if (control && (e.key === 'Enter' || e.key === ' ')) return;  // the button's own action
    if (e.key === 'ArrowUp' || e.key === 'ArrowDown') {
      e.preventDefault();
      choose(chosen + (e.key === 'ArrowUp' ? -1 : 1));
      return;
    }
    e.preventDefault();
    start(CHART);
  }

  window.addEventListener('keydown', (e) => {
    if (e.isComposing) return;
    if (mode === 'start') onStartKey(e);
    else if (mode === 'running' || mode === 'ended') giveKey(e);
  });

  // Text from on-screen keyboards, whose key events name no key.
  const typing = $('typing');
  typing.addEventListener('input', () => {
    if (mode === 'running' || mode === 'ended') {
      for (const ch of typing.value) giveKey({ key: ch, ctrlKey: false, altKey: false, metaKey: false, preventDefault() {} });
    }
    typing.value = '';
  });

  picture.addEventListener('pointerdown', (e) => {
    if (mode !== 'running' && mode !== 'ended') return;
    e.preventDefault();
    if (e.pointerType === 'touch') typing.focus();
    Module._qv_page_click();
    if (wakeProgram) wakeProgram();
  });

  $('start').addEventListener('click', (e) => {
    // The tools, and the texts one may want to select (a link), start nothing.
    if (e.target.closest('button, input, label, a, #tools, #message, #note, #group')) return;
    start(CHART);
  });

  // ---- the tools of the start screen --------------------------------------

  $('new').addEventListener('click', () => start(SETUP));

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
    const code = keep(person);
    if (code !== 0) {
      message('This browser does not keep the record (error ' + code + ').');
      return;
    }
    renderStart();
    message('Loaded ' + person.name + ', born ' + person.born + '.', true);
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
      const code = keep({ name: person.name, born: person.born, record: person.record });
      if (code === 0) {
        linked = null;
        renderStart();
        message(person.name + ' is kept in this browser.', true);
      } else {
        message('This browser does not keep the record (error ' + code + ').');
      }
      return;
    }
    if (!window.confirm('Remove ' + person.name + ' from this browser?')) return;
    try {
      writeStore(readStore().filter((p) => p.record !== person.record));
    } catch (e) {
      message('This browser does not let the record go.');
      return;
    }
    chosen = 0;
    renderStart();
    message(person.name + ' is removed.', true);
  });

  $('link').addEventListener('click', () => {
    const person = people[chosen];
    if (!person) return;
    const url = location.origin + location.pathname + '?record=' + person.record +
      ($('outlook').checked ? '&outlook' : '');
    const said = 'A link to the chart of ' + person.name + ' (it carries the name and the birth date): ' + url;
    if (navigator.clipboard && window.isSecureContext) {
      navigator.clipboard.writeText(url).then(() => message('Copied. ' + said, true), () => message(said, true));
    } else {
      message(said, true);
    }
  });

  $('outlook').addEventListener('change', () => {
    message(optionsError($('outlook').checked));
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
  fit();
  blank();

  function loaded() {
    $('loading').hidden = true;
    mode = 'start';
    fit();
    $('outlook').checked = address.outlook;
    if (address.record !== null) {
      const person = describeRecord(address.record);
      if (person.error) {
        addressError = person.error;
      } else {
        linked = Object.assign(person, { fromLink: true });
      }
    }
    try { chosenName = localStorage.getItem(CHOSEN); } catch (e) { /* none */ }
    if (linked) chosenName = linked.name;
    if (!addressError) addressError = optionsError(address.outlook);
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
    // The people on the start screen and the chosen one's index (group.js).
    people: () => people,
    chosen: () => chosen,

    // ---- called by the programs
    awaitRequest() {
      if (mode === 'loading') loaded();
      mode = 'start';
      renderStart();
      $('start').hidden = false;
      status('');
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
    storeRecord: keep,
    recordStored(record) {
      try { return JSON.parse(localStorage.getItem(STORE) || '[]').includes(record); } catch (e) { return false; }
    },
    programEnded(program, code, waits) {
      if (program === SETUP && code === 0) message(chosenName + ' is kept in this browser.', true);
      if (waits) {
        mode = 'ended';
        status('Press any key or click to start again.');
      }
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
