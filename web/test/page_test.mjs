// SPDX-License-Identifier: MIT
// Quorvale's web page in a real browser: headless chromium driven over the
// DevTools protocol (puppeteer-core) against the built site, served from
// 127.0.0.1. Run by scripts/web-test, which builds the site and the native
// qvchart first:
//   node --test web/test/page_test.mjs
// with QV_SITE (the site's folder), QV_QVCHART (the native program) and
// QV_CHROMIUM (the browser) in the environment. Figures (sizes, first
// picture, frame times, the pulse's processor time) are printed as a
// table at the end; they are measured, not tested.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { PNG } from 'pngjs';
import puppeteer from 'puppeteer-core';

const SITE = process.env.QV_SITE;
const QVCHART = process.env.QV_QVCHART;
const CHROMIUM = process.env.QV_CHROMIUM || '/usr/bin/chromium';
const OUT = process.env.QV_TEST_OUT || fs.mkdtempSync(path.join(os.tmpdir(), 'qv-web-test-'));
fs.mkdirSync(OUT, { recursive: true });
assert.ok(SITE && fs.existsSync(path.join(SITE, 'index.html')), 'QV_SITE must name the built site');
assert.ok(QVCHART && fs.existsSync(QVCHART), 'QV_QVCHART must name the native qvchart');

const WIDTH = 640;
const HEIGHT = 350;
const DAY = '1993-06-10';
const figures = {};

// A phone held upright, with touch (the screen of a common phone); the
// other sizes the page must fit.
const PHONE = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 };
const SIZES = [
  ['phone', PHONE],
  ['small phone', { width: 360, height: 640, isMobile: true, hasTouch: true, deviceScaleFactor: 2 }],
  ['phone on its side', { width: 844, height: 390, isMobile: true, hasTouch: true, deviceScaleFactor: 3 }],
  ['tablet', { width: 768, height: 1024, isMobile: true, hasTouch: true, deviceScaleFactor: 2 }],
  ['desktop', { width: 1280, height: 800 }],
];

// A record as qvsetup writes it: the length byte, the text, zero bytes.
function recordOf(text) {
  const bytes = Buffer.alloc(36);
  bytes[0] = text.length;
  Buffer.from(text, 'latin1').copy(bytes, 1);
  return bytes;
}
const SAMPLE = recordOf('05051960xSample Name');
const ANNA = recordOf('03141971xAnna Example');
const base64url = (bytes) => bytes.toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// ---- the site on a local server ----------------------------------------------

const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};

// Serves the site on a free port of 127.0.0.1.
async function serve(port = Number(process.env.QV_PORT || 0)) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(SITE, name === '/' ? 'index.html' : name);
    if (!file.startsWith(SITE) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    res.end(fs.readFileSync(file));
  });
  // QV_PORT: a port of one's own on a shared machine; else any free one.
  await new Promise((resolve) => server.listen(port, '127.0.0.1', resolve));
  return { server, origin: `http://127.0.0.1:${server.address().port}/` };
}

// Chromium, headless, in a profile of its own; `preferences` go into it.
function launch(preferences) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-chromium-'));
  if (preferences) {
    fs.mkdirSync(path.join(profile, 'Default'));
    fs.writeFileSync(path.join(profile, 'Default', 'Preferences'), JSON.stringify(preferences));
  }
  return puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run'],
  });
}

let site;
let browser;

before(async () => {
  site = await serve();
  browser = await launch();
});

after(async () => {
  if (browser) await browser.close();
  if (site) site.server.close();
  const rows = Object.entries(figures);
  if (rows.length) {
    console.log('\nFigures of the web page (measured, not tested):');
    for (const [what, value] of rows) console.log(`  ${what}: ${value}`);
  }
});

// What the page announced through its live regions, in order, noted from
// the start.
function noteAnnouncements(page) {
  return page.evaluateOnNewDocument(() => {
    window.qvSaid = [];
    document.addEventListener('DOMContentLoaded', () => {
      for (const id of ['said', 'alert']) {
        const region = document.getElementById(id);
        if (!region) return;  // not the page (a blank one)
        new MutationObserver(() => {
          if (region.textContent) window.qvSaid.push(region.textContent);
        }).observe(region, { childList: true, subtree: true, characterData: true });
      }
    });
  });
}

// A page of its own (storage and all) at the site's address with `query`.
async function open(query = '', { viewport = { width: 800, height: 640 }, into = browser, origin = site.origin } = {}) {
  const context = await into.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warn') errors.push(m.text()); });
  await noteAnnouncements(page);
  await page.setViewport(viewport);
  await page.goto(origin + query);
  await page.waitForFunction(() => window.quorvale && quorvale.mode() === 'start');
  return { page, context, errors };
}

// Every name in the page's accessibility tree, one a line, as a screen
// reader gets them.
async function accessibleText(page) {
  const names = [];
  const walk = (node) => {
    if (node.name) names.push(node.name);
    for (const child of node.children || []) walk(child);
  };
  walk(await page.accessibility.snapshot({ interestingOnly: false }));
  return names.join('\n');
}

// The page's 640 x 350 picture as it was last shown, once the fanfare is
// over, with its palette, read in one go. The fanfare leaves palette entry
// 11 at 62 (yellow), as qvchart's snapshot shows it, and the pulse comes
// back to that value twice a cycle.
async function pictureAfterFanfare(page) {
  const handle = await page.waitForFunction(() => {
    const palette = quorvale.palette();
    return palette[11] === 62 && { picture: quorvale.picture(), palette };
  }, { timeout: 30000, polling: 10 });
  const { picture, palette } = await handle.jsonValue();
  return { rgba: Buffer.from(picture, 'base64'), palette };
}

// Types text key by key as a keyboard with every character would.
async function type(page, text) {
  const cdp = await page.createCDPSession();
  for (const ch of text) {
    const key = ch === '\n' ? 'Enter' : ch;
    const typed = ch === '\n' ? '\r' : ch;
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key, text: typed, unmodifiedText: typed });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key });
  }
  await cdp.detach();
}

// Types as a phone's keyboard does: each word composed letter by letter and
// then committed, a blank between words, and a line break as text.
async function typeOnPhone(page, text) {
  const cdp = await page.createCDPSession();
  for (const piece of text.split(/( |\n)/)) {
    if (piece === '') continue;
    if (piece === ' ' || piece === '\n') {
      await cdp.send('Input.insertText', { text: piece });
      continue;
    }
    for (let n = 1; n <= piece.length; n++) {
      await cdp.send('Input.imeSetComposition', { text: piece.slice(0, n), selectionStart: n, selectionEnd: n });
    }
    await cdp.send('Input.insertText', { text: piece });
  }
  await cdp.detach();
}

// qvchart run in a folder of its own with these record files.
function native(files, args) {
  const dir = fs.mkdtempSync(path.join(OUT, 'native-'));
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
  return { dir, out: execFileSync(QVCHART, args, { cwd: dir }).toString() };
}

function nativeSnapshot(record, args) {
  const { dir } = native({ 'QV_CYC.CFG': record }, [...args, '--snapshot', 'chart.png']);
  return PNG.sync.read(fs.readFileSync(path.join(dir, 'chart.png'))).data;
}

function savePicture(rgba, name) {
  const png = new PNG({ width: WIDTH, height: HEIGHT });
  rgba.copy(png.data);
  const file = path.join(OUT, name);
  fs.writeFileSync(file, PNG.sync.write(png));
  return file;
}

function differingPixels(a, b) {
  let n = 0;
  for (let i = 0; i < WIDTH * HEIGHT * 4; i += 4) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) n++;
  }
  return n;
}

function assertSamePicture(rgba, expected, name) {
  assert.equal(rgba.length, WIDTH * HEIGHT * 4);
  const n = differingPixels(rgba, expected);
  if (n !== 0) savePicture(rgba, name);
  assert.equal(n, 0, `${n} pixels differ from qvchart's snapshot (the page's picture: ${path.join(OUT, name)})`);
}

// Keeps records in the page's storage, as the page keeps them.
async function keepPeople(page, records) {
  await page.evaluate((list) => localStorage.setItem('quorvale.records', JSON.stringify(list)), records.map(base64url));
  await page.reload();
  await page.waitForFunction(() => window.quorvale && quorvale.mode() === 'start');
}

const mode = (page) => page.evaluate(() => quorvale.mode());

// Waits until the page has said `words`; if it does not, says what it said.
async function waitSaid(page, words, timeout = 20000) {
  try {
    await page.waitForFunction((w) => window.qvSaid.includes(w), { timeout }, words);
  } catch (e) {
    const said = await page.evaluate(() => [window.qvSaid, document.activeElement.id, document.getElementById('typing').value]);
    assert.fail(`"${words}" was not said: ${JSON.stringify(said)}`);
  }
}
const text = (page, selector) => page.$eval(selector, (e) => e.textContent);

// ---- the tests -------------------------------------------------------------------

test('the site is small and installable: under 500 KB compressed, a manifest with icons, every file kept', () => {
  let raw = 0;
  let gzip = 0;
  let brotli = 0;
  const names = fs.readdirSync(SITE);
  for (const name of names) {
    const bytes = fs.readFileSync(path.join(SITE, name));
    raw += bytes.length;
    gzip += zlib.gzipSync(bytes, { level: 9 }).length;
    brotli += zlib.brotliCompressSync(bytes).length;
  }
  figures['site, as stored / gzip / brotli'] = `${(raw / 1024).toFixed(0)} / ${(gzip / 1024).toFixed(0)} / ${(brotli / 1024).toFixed(0)} KB` +
    ` (quorvale.wasm ${(fs.statSync(path.join(SITE, 'quorvale.wasm')).size / 1024).toFixed(0)} KB)`;
  assert.ok(gzip < 500 * 1024, `${gzip} bytes with gzip`);
  const manifest = JSON.parse(fs.readFileSync(path.join(SITE, 'quorvale.webmanifest'), 'utf8'));
  for (const icon of manifest.icons) {
    const png = PNG.sync.read(fs.readFileSync(path.join(SITE, icon.src)));
    assert.equal(`${png.width}x${png.height}`, icon.sizes);
  }
  // The service worker keeps every file but itself.
  const worker = fs.readFileSync(path.join(SITE, 'sw.js'), 'utf8');
  for (const name of names.filter((n) => n !== 'sw.js')) assert.ok(worker.includes(`'${name}'`), name);
});

test('the chart after the intro is qvchart --snapshot pixel for pixel, its facts are read out once; a key ends it', async () => {
  const expected = nativeSnapshot(SAMPLE, ['--date', DAY]);
  const { page, context, errors } = await open(`?record=${base64url(SAMPLE)}&date=${DAY}`);
  const people = await text(page, '#people');
  assert.match(people, /Sample Name.*born 05\/05\/1960/);

  await page.click('#prompt');  // a click on the start screen starts
  await page.waitForFunction(() => quorvale.stats.presents.length > 0);
  const { rgba: picture, palette } = await pictureAfterFanfare(page);
  assertSamePicture(picture, expected, 'chart.png');
  assert.equal(palette[11], 62);

  // Frame times of the intro, and how soon the first picture came after
  // the click.
  const stats = await page.evaluate(() => ({ start: quorvale.stats.startAt, presents: quorvale.stats.presents }));
  const first = stats.presents[0];
  figures['first picture after the start click'] = `${(first - stats.start).toFixed(0)} ms`;
  const intro = stats.presents.filter((t) => t - first < 10500);
  const gaps = intro.slice(1).map((t, i) => t - intro[i]).sort((a, b) => a - b);
  const span = (intro[intro.length - 1] - first) / 1000;
  figures['intro frames a second (10.5 s)'] = ((intro.length - 1) / span).toFixed(1);
  figures['intro frame time, median / 95th percentile / longest'] =
    `${gaps[gaps.length >> 1].toFixed(1)} / ${gaps[Math.floor(gaps.length * 0.95)].toFixed(1)} / ${gaps[gaps.length - 1].toFixed(1)} ms`;

  // The chart's facts are in the page for a screen reader, announced once
  // as the chart came; on a wide screen they are out of sight.
  const read = await accessibleText(page);
  for (const fact of ['Sample Name: Thursday, June 10, 1993', 'Physical', '\u221250', 'Emotional', '\u2212100',
    'Intellectual', '+63', 'high', 'Age in days = 12,089', 'Age in years = 33.10', 'Astrological sign: Taurus',
    'Born: Thursday, May 05, 1960']) {
    assert.ok(read.includes(fact), `the accessibility tree lacks "${fact}"`);
  }
  assert.match(read, /The low Physical and Emotional rhythms/);
  const said = await page.evaluate(() => window.qvSaid);
  assert.equal(said.filter((s) => s.startsWith('The chart of Sample Name')).length, 1, said.join(' | '));
  assert.match(said.at(-1), /Physical \u221250, low\. Emotional \u2212100, low\. Intellectual \+63, high\./);
  assert.equal(await page.$eval('#facts', (e) => e.getBoundingClientRect().width), 1, 'out of sight');

  // The pulse: processor time of the page while it glows.
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const busy = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    const value = (name) => metrics.find((m) => m.name === name).value;
    return { task: value('TaskDuration'), script: value('ScriptDuration') };
  };
  const before = await busy();
  const t0 = Date.now();
  await pause(3000);
  const now = await busy();
  const seconds = (Date.now() - t0) / 1000;
  figures['the pulse: the page\'s thread busy / running scripts'] =
    `${((now.task - before.task) / seconds * 100).toFixed(1)} / ${((now.script - before.script) / seconds * 100).toFixed(1)} % of the time`;
  assert.equal(await mode(page), 'running', 'the pulse goes on until a key');

  // A key ends the pulse; the text screen shows the end lines: a clear
  // screen, the cursor in column 1 of row 4.
  await page.keyboard.press('x');
  await page.waitForFunction(() => quorvale.mode() === 'ended');
  const end = Buffer.from(await page.evaluate(() => quorvale.picture()), 'base64');
  for (let y = 0; y < HEIGHT; y++) {
    for (let x = 0; x < WIDTH; x++) {
      const i = (y * WIDTH + x) * 4;
      const cursor = x < 8 && (y === 3 * 14 + 11 || y === 3 * 14 + 12);
      const black = end[i] === 0 && end[i + 1] === 0 && end[i + 2] === 0;
      const grey = end[i] === 0xaa && end[i + 1] === 0xaa && end[i + 2] === 0xaa;
      if (!(black || (cursor && grey))) assert.fail(`pixel (${x}, ${y}) of the end screen is not blank`);
    }
  }
  assert.match(await text(page, '#status'), /key/);

  // Space there goes back to the start screen, where the chosen person has
  // the focus: the release of that Space starts nothing again.
  const starts = await page.evaluate(() => quorvale.stats.starts);
  await page.keyboard.down('Space');
  await page.waitForFunction(() => quorvale.mode() === 'start' && !document.getElementById('start').hidden);
  await page.keyboard.up('Space');
  await pause(100);
  assert.equal(await page.evaluate(() => quorvale.stats.starts), starts);
  assert.match(await page.evaluate(() => document.activeElement.textContent), /^Sample Namefrom the link, born 05\/05\/1960/);
  assert.equal(await page.$eval('#facts', (e) => e.hidden), true, 'the facts go with the chart');
  assert.deepEqual(errors, []);
  await context.close();
});

test('the outlook, in either palette, is qvchart --outlook --snapshot; on a phone its table stands under it', async () => {
  const run = async (palette) => {
    const args = ['--date', DAY, '--outlook', '--days', '14', '--palette', palette];
    const expected = nativeSnapshot(SAMPLE, args);
    const { page, context, errors } = await open(
      `?record=${base64url(SAMPLE)}&date=${DAY}&outlook&days=14&palette=${palette}`, { viewport: PHONE });
    assert.equal(await page.$eval('#palette', (e) => e.checked), palette === 'colour-blind');
    await page.tap('#prompt');
    const { rgba } = await pictureAfterFanfare(page);
    assertSamePicture(rgba, expected, `outlook-${palette}.png`);
    // A finger drawn up over the picture scrolls to the table: it is no
    // key, and the outlook stays.
    const taps = await page.evaluate(() => quorvale.stats.taps);
    const cdp = await page.createCDPSession();
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: 200, y: 250 }] });
    for (const y of [230, 200, 150, 100]) {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: 200, y }] });
    }
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    assert.equal(await page.evaluate(() => quorvale.stats.taps), taps, 'the drag was a key');
    // The days as a table of text under the picture, large enough to read,
    // inside the screen's width.
    const facts = await page.$eval('#facts', (e) => {
      const box = e.getBoundingClientRect();
      const picture = document.getElementById('picture').getBoundingClientRect();
      return { rows: e.querySelectorAll('tbody tr').length, top: box.top, left: box.left, right: box.right,
        below: picture.bottom, font: parseFloat(getComputedStyle(e.querySelector('td')).fontSize) };
    });
    assert.equal(facts.rows, 14);
    assert.ok(facts.top >= facts.below, `the table at ${facts.top}, the picture ends at ${facts.below}`);
    assert.ok(facts.left >= 0 && facts.right <= PHONE.width, JSON.stringify(facts));
    assert.ok(facts.font >= 16, `${facts.font} px`);
    const read = await accessibleText(page);
    assert.match(read, /Tuesday, 1993-06-15/);
    assert.match(read, /single \(intellectual\)/);
    assert.deepEqual(errors, []);
    await context.close();
  };
  // Both at once: an intro is eleven seconds.
  await Promise.all([run('standard'), run('colour-blind')]);
});

test('on a phone without keys: words composed as typed, a number pad for digits, prompts and errors read out', async () => {
  const { page, context, errors } = await open('', { viewport: PHONE });
  await page.tap('#prompt');  // no record yet: the form
  await page.waitForFunction(() => quorvale.mode() === 'running' && quorvale.stats.presents.length > 0);
  // The field that takes the typing has the focus (a phone shows its
  // keyboard), named by the question; the way out is on the screen.
  await page.waitForFunction(() => document.activeElement.id === 'typing' &&
    document.activeElement.getAttribute('aria-label') === 'Please enter your first & last name:');
  assert.equal(await page.$eval('#leave', (e) => e.hidden), false);
  assert.equal(await page.$eval('#keyboard', (e) => e.hidden), false, 'the hint to tap');
  assert.match(await accessibleText(page), /Please enter your first & last name:/);

  await typeOnPhone(page, 'Zoe Ann\n');
  await page.waitForFunction(() => document.getElementById('typing').inputMode === 'numeric');
  // A wrong month is refused aloud, and asked again.
  await typeOnPhone(page, '13\n');
  await page.waitForFunction(() => /Two digits are needed, \(01 - 12\)/.test(document.getElementById('alert').textContent));
  await page.waitForFunction(() => window.qvSaid.filter((s) => s.startsWith('Please enter your Birth Month')).length === 2);
  // Enter as a phone's keyboard sends it: a key, not text.
  const cdp = await page.createCDPSession();
  const enter = async () => {
    await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13 });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13 });
  };
  await typeOnPhone(page, '05');
  await enter();
  await typeOnPhone(page, '05\n1960');
  await enter();
  const stored = await page.waitForFunction(() => localStorage.getItem('quorvale.records'), { timeout: 20000 });
  assert.deepEqual(JSON.parse(await stored.jsonValue()), [base64url(recordOf('05051960xZoe Ann'))]);
  await waitSaid(page, 'Operation Complete! Press ANY KEY to return to DOS...');
  await pause(2000);  // the completion tune
  await page.tap('#picture');
  await page.waitForFunction(() => quorvale.mode() === 'start');
  assert.match(await text(page, '#people'), /Zoe Ann.*born 05\/05\/1960/);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the set-up form takes a record from the keys and keeps its 36 bytes; downloaded, qvchart reads it', async () => {
  const { page, context, errors } = await open();
  assert.match(await text(page, '#prompt'), /No record yet/);
  await page.keyboard.press('Enter');  // no record yet: the form
  await page.waitForFunction(() => quorvale.mode() === 'running' && quorvale.stats.presents.length > 0);
  // A refused month first: the form asks again.
  await type(page, '\u00c9mile Sample\n13\n05\n05\n1960\n');
  const stored = await page.waitForFunction(() => localStorage.getItem('quorvale.records'), { timeout: 20000 });
  const expected = recordOf('05051960x\u0090mile Sample');  // É is byte 0x90 in code page 437
  assert.deepEqual(JSON.parse(await stored.jsonValue()), [base64url(expected)]);

  // The completion tune, then "Press ANY KEY"; a key goes back to the start
  // screen, which offers the person.
  await pause(2000);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => quorvale.mode() === 'start');
  assert.match(await text(page, '#people'), /\u00c9mile Sample.*born 05\/05\/1960/);
  assert.match(await text(page, '#message'), /\u00c9mile Sample is kept in this browser\./);
  assert.ok(await page.evaluate(() => quorvale.stats.samples) > 44100, 'the chirps, warble and tune were played');

  // Downloaded, it is the same 36 bytes.
  const dir = fs.mkdtempSync(path.join(OUT, 'download-'));
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir, browserContextId: context.id });
  await page.click('#download');
  const file = path.join(dir, 'QV_CYC.CFG');
  for (let i = 0; i < 100 && !fs.existsSync(file); i++) await pause(50);
  assert.deepEqual(fs.readFileSync(file), expected);
  // and the desktop program reads it.
  const report = execFileSync(QVCHART, ['--report', '--date', DAY], { cwd: dir }).toString('latin1');
  assert.match(report, /mile Sample/);
  assert.deepEqual(errors, []);
  await context.close();
});

test('Ctrl-C ends the form as on the desktop, and nothing is kept', async () => {
  const { page, context, errors } = await open();
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => quorvale.mode() === 'running' && quorvale.stats.presents.length > 0);
  await type(page, 'Half a na');
  await page.keyboard.down('Control');
  await page.keyboard.press('c');
  await page.keyboard.up('Control');
  // "^C" stays on the text screen until a key; Ctrl-C is one there too.
  await page.waitForFunction(() => quorvale.mode() === 'ended');
  await page.keyboard.down('Control');
  await page.keyboard.press('c');
  await page.keyboard.up('Control');
  await page.waitForFunction(() => quorvale.mode() === 'start');
  assert.equal(await page.evaluate(() => localStorage.getItem('quorvale.records')), null);
  assert.match(await text(page, '#prompt'), /No record yet/);
  assert.deepEqual(errors, []);
  await context.close();
});

test('on a phone the way out of the form is a button, and the tap that leaves the end lines does nothing more', async () => {
  const { page, context, errors } = await open('', { viewport: PHONE });
  // Where "New person" is on the start screen: the tap will land there.
  const button = await page.$eval('#new', (e) => {
    const r = e.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  });
  await page.tap('#new');
  await page.waitForFunction(() => quorvale.mode() === 'running' && quorvale.stats.presents.length > 0);
  await typeOnPhone(page, 'Half');
  await page.tap('#leave');  // as Ctrl-C: "^C", and the screen waits for a key
  await page.waitForFunction(() => quorvale.mode() === 'ended');
  assert.equal(await page.$eval('#leave', (e) => e.hidden), true);
  const picture = await page.$eval('#picture', (e) => e.getBoundingClientRect().bottom);
  assert.ok(button.y < picture, `the button at ${button.y} lies under the picture (to ${picture})`);
  // A tap on the end lines, over where "New person" will be: the start
  // screen comes, and the tap's click on it starts nothing.
  const starts = await page.evaluate(() => quorvale.stats.starts);
  await page.touchscreen.tap(button.x, button.y);
  await page.waitForFunction((n) => quorvale.stats.starts !== n ||
    (quorvale.mode() === 'start' && !document.getElementById('start').hidden), {}, starts);
  await pause(300);
  assert.equal(await page.evaluate(() => quorvale.stats.starts), starts, 'the tap started a program');
  assert.equal(await mode(page), 'start');
  assert.equal(await page.evaluate(() => localStorage.getItem('quorvale.records')), null, 'nothing was kept');
  // The next tap is the start screen's own.
  await page.tap('#outlook');
  assert.equal(await page.$eval('#outlook', (e) => e.checked), true);
  assert.deepEqual(errors, []);
  await context.close();
});

test('every screen size: the page fits, zooms, scrolls what is long, and every target is 24 pixels or more', async () => {
  const { page, context, errors } = await open();
  // Fifteen people: the list is longer than a phone.
  const many = Array.from({ length: 15 }, (_, i) => recordOf(`0101${1950 + i}xPerson ${String.fromCharCode(65 + i)}`));
  await keepPeople(page, many);
  const viewport = await page.$eval('meta[name=viewport]', (e) => e.content);
  assert.doesNotMatch(viewport, /user-scalable=no|maximum-scale/, 'pinch zoom is allowed');
  assert.notEqual(await page.$eval('#picture', (e) => getComputedStyle(e).touchAction), 'none');
  for (const [name, size] of SIZES) {
    await page.setViewport(size);  // a change of touch reloads the page
    await page.waitForFunction((w) => window.quorvale && quorvale.mode() === 'start' &&
      document.documentElement.clientWidth === w, {}, size.width);
    // (The page takes the new size in the frame after it came.)
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const got = await page.evaluate(() => {
      const box = document.getElementById('screen').getBoundingClientRect();
      const start = document.getElementById('start');
      const small = [];
      for (const e of start.querySelectorAll('button, label, input:not([type=file])')) {
        const r = e.getBoundingClientRect();
        if (r.width < 24 || r.height < 24) small.push(`${e.id || e.textContent} ${r.width}x${r.height}`);
      }
      const last = start.querySelector('#people li:last-child button');
      last.scrollIntoView();
      const seen = last.getBoundingClientRect();
      return {
        box: [box.left, box.top, box.right, box.bottom],
        wide: document.scrollingElement.scrollWidth, small,
        font: parseFloat(getComputedStyle(document.getElementById('prompt')).fontSize),
        lastSeen: seen.top >= -1 && seen.bottom <= innerHeight + 1,  // (a fraction of a pixel off is seen)
      };
    });
    const [left, top, right, bottom] = got.box;
    assert.ok(left >= 0 && top >= 0 && right <= size.width && bottom <= size.height, `${name}: box ${got.box}`);
    assert.ok(got.wide <= size.width, `${name}: ${got.wide} pixels wide`);
    assert.deepEqual(got.small, [], `${name}: targets under 24 pixels`);
    assert.ok(got.font >= 14, `${name}: ${got.font} px text`);
    assert.ok(got.lastSeen, `${name}: the last person cannot be reached`);
  }
  assert.deepEqual(errors, []);
  await context.close();
});

test('with a keyboard: Tab goes through the start screen with a ring, never to the hidden field; arrows move the focus', async () => {
  const { page, context, errors } = await open();
  await keepPeople(page, [SAMPLE, ANNA]);
  const visited = [];
  for (let i = 0; i < 12; i++) {
    await page.keyboard.press('Tab');
    visited.push(await page.evaluate(() => {
      const e = document.activeElement;
      if (e === document.body) return { id: 'body', ring: true };  // between the last and the first
      const style = getComputedStyle(e);
      return { id: e.id || e.textContent, ring: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2 };
    }));
  }
  assert.ok(!visited.some((v) => v.id === 'typing'), JSON.stringify(visited));
  assert.deepEqual(visited.filter((v) => !v.ring), [], 'each has a focus ring');
  for (const id of ['new', 'load', 'outlook', 'palette']) assert.ok(visited.some((v) => v.id === id), id);
  // The arrows choose the person and the focus follows: a screen reader
  // says who.
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press('ArrowDown');
  const focused = await page.evaluate(() => [document.activeElement.textContent, document.activeElement.getAttribute('aria-pressed')]);
  assert.match(focused[0], /^Anna Exampleborn 03\/14\/1971/);
  assert.equal(focused[1], 'true');
  const tree = await page.accessibility.snapshot();
  const find = (node) => (node.focused ? node : (node.children || []).map(find).find(Boolean));
  assert.match(find(tree).name, /Anna Example/);
  await page.keyboard.press('ArrowUp');
  assert.match(await page.evaluate(() => document.activeElement.textContent), /Sample Name/);
  assert.deepEqual(errors, []);
  await context.close();
});

test('where the browser keeps nothing, the page says so and runs: blocked storage, full storage', async () => {
  // Blocked: a browser that lets pages keep no data.
  const blocking = await launch({ profile: { default_content_setting_values: { cookies: 2 } } });
  try {
    const { page, context, errors } = await open('', { into: blocking, viewport: PHONE });
    assert.match(await text(page, '#storage'), /keeps nothing.*blocked.*kept only until this page is closed/);
    await page.tap('#prompt');
    await page.waitForFunction(() => quorvale.mode() === 'running' && document.activeElement.id === 'typing');
    // A line at a time, as each is asked.
    for (const [line, next] of [['Zoe Ann', 'Please enter your Birth Month (2 digits):'],
      ['05', 'Please enter your Birth Date (2 digits):'], ['05', 'Please enter your Birth Year (4 digits):'],
      ['1960', 'Operation Complete! Press ANY KEY to return to DOS...']]) {
      await typeOnPhone(page, line + '\n');
      await waitSaid(page, next);
    }
    assert.match(await text(page, '#status'), /Zoe Ann is kept only until this page is closed/);
    const said = await page.evaluate(() => window.qvSaid.join('\n'));
    assert.doesNotMatch(said, /Runtime error/);
    await pause(2000);
    await page.tap('#picture');
    await page.waitForFunction(() => quorvale.mode() === 'start');
    assert.match(await text(page, '#people'), /Zoe Ann.*for this visit, born 05\/05\/1960/);
    assert.match(await text(page, '#message'), /Zoe Ann is kept only until this page is closed/);
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await blocking.close();
  }

  // Full: a record loaded into a storage with no room left.
  const { page, context, errors } = await open();
  await page.evaluate(() => {
    for (let size = 1 << 20; size >= 16; size >>= 1) {
      for (let i = 0; ; i++) {
        try { localStorage.setItem(`filler-${size}-${i}`, 'x'.repeat(size)); } catch (e) { break; }
      }
    }
  });
  const file = path.join(fs.mkdtempSync(path.join(OUT, 'full-')), 'QV_CYC.CFG');
  fs.writeFileSync(file, SAMPLE);
  await (await page.$('#file')).uploadFile(file);
  await page.waitForFunction(() => /Sample Name/.test(document.getElementById('people').textContent));
  assert.match(await text(page, '#message'), /storage for this page is full: Sample Name is kept only until/);
  assert.match(await text(page, '#storage'), /full/);
  assert.deepEqual(errors, []);
  await context.close();
});

test('opened as a file, the page says how to open it', async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto('file://' + path.join(SITE, 'index.html'));
  const said = await text(page, '#loading');
  assert.match(said, /cannot run when opened as a file/);
  assert.match(said, /python3 -m http\.server -d .* 8000/);
  await context.close();
});

test('after one visit the page opens without a network, and it can be installed', async () => {
  const own = await serve(0);  // a server of its own, to be stopped
  const page = await browser.newPage();  // the browser's own profile: installable
  await page.goto(own.origin + `?record=${base64url(SAMPLE)}`);
  await page.waitForFunction(() => window.quorvale && quorvale.mode() === 'start');
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 20000 });
  await page.waitForFunction(async () => (await caches.keys()).length === 1 &&
    (await (await caches.open((await caches.keys())[0])).keys()).length >= 12, { timeout: 20000, polling: 100 });
  const cdp = await page.createCDPSession();
  assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
  own.server.closeAllConnections();
  await new Promise((resolve) => own.server.close(resolve));
  await page.reload();
  await page.waitForFunction(() => window.quorvale && quorvale.mode() === 'start');
  assert.match(await text(page, '#people'), /Sample Name/);
  await page.close();
});

test('a QV_CYC.CFG loaded into the page is offered and kept; a wrong file is refused', async () => {
  const { page, context, errors } = await open();
  const dir = fs.mkdtempSync(path.join(OUT, 'load-'));
  const good = path.join(dir, 'QV_CYC.CFG');
  fs.writeFileSync(good, Buffer.concat([recordOf('01011950xOld Record'), SAMPLE]));  // the last record counts
  const input = await page.$('#file');
  await input.uploadFile(good);
  await page.waitForFunction(() => /Sample Name/.test(document.getElementById('people').textContent));
  assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem('quorvale.records'))), [base64url(SAMPLE)]);

  const bad = path.join(dir, 'notes.txt');
  fs.writeFileSync(bad, 'not a record');
  await input.uploadFile(bad);
  await page.waitForFunction(() => /not whole records/.test(document.getElementById('message').textContent));
  assert.deepEqual(errors, []);
  await context.close();
});

test('wrong options in the address are said on the start screen, and nothing starts', async () => {
  const { page, context } = await open();
  await keepPeople(page, [ANNA]);  // a person to start with: the address still starts nothing
  for (const [query, said] of [['?date=1993-02-30', /date=YYYY-MM-DD/], ['?outlook&days=100', /7 to 62 days/],
    ['?days=14', /without outlook/], [`?record=${base64url(SAMPLE).slice(2)}`, /36 bytes/],
    ['?outlook=no', /outlook=no/], ['?outlook&palette=grey', /palette=grey/]]) {
    await page.goto(site.origin + query);
    await page.waitForFunction(() => window.quorvale && quorvale.mode() === 'start');
    assert.match(await text(page, '#message'), said, query);
    await page.keyboard.press('Enter');
    await page.click('#prompt');
    await page.click('#new');
    await pause(200);
    assert.equal(await mode(page), 'start', query);
    assert.match(await text(page, '#message'), said, query);
  }
  await context.close();
});

const BOB = recordOf('11231985xBob Example');
const CLEO = recordOf('07041980xCleo');

// The first critical day after `date` (and whether `date` is one) for a
// record, from qvchart's own outlook.
function nativeCriticalDays(record, date) {
  const outlook = JSON.parse(native({ 'QV_CYC.CFG': record }, ['--json', '--days', '40', '--date', date]).out);
  return { today: outlook.days[0].critical, next: outlook.days.slice(1).find((d) => d.critical.length > 0) };
}

test('each person kept shows the next critical day, as qvchart counts it', async () => {
  for (const date of ['2026-12-13', '2026-12-16', '2027-05-06']) {
    const { page, context, errors } = await open(`?date=${date}`);
    await page.evaluate((records) => localStorage.setItem('quorvale.records', JSON.stringify(records)),
      [base64url(SAMPLE), base64url(ANNA)]);
    await page.reload();
    await page.waitForFunction(() => quorvale.mode() === 'start' && document.querySelectorAll('#people li').length === 2);
    const shown = await page.$$eval('#people .next-critical', (spans) => spans.map((s) => s.textContent));
    [SAMPLE, ANNA].forEach((record, i) => {
      const { today, next } = nativeCriticalDays(record, date);
      if (today.length > 0) {
        assert.equal(shown[i], `Critical day today (${today.join(', ')})`, date);
      } else {
        assert.match(shown[i], new RegExp(`^Next critical day: .*${next.date} \\(${next.critical.join(', ')}\\)$`), date);
      }
    });
    // The name and the birth date stay where they were, the day on a line of its own.
    const box = await page.$$eval('#people li:first-child button span', (spans) =>
      spans.map((s) => { const r = s.getBoundingClientRect(); return { top: Math.round(r.top), left: Math.round(r.left) }; }));
    assert.equal(box[0].top, box[1].top);
    assert.ok(box[2].top > box[0].top, 'below the name');
    if (date === '2026-12-16') await page.screenshot({ path: path.join(OUT, 'next-critical.png') });
    assert.deepEqual(errors, []);
    await context.close();
  }
});

// ---- several people: the outlook of three and the finder ---------------------------


// A page with these people kept in the browser, the first one chosen.
async function openWithPeople(query, records) {
  const opened = await open(query);
  await opened.page.evaluate((list, first) => {
    localStorage.setItem('quorvale.records', JSON.stringify(list));
    localStorage.setItem('quorvale.chosen', first);
  }, records.map(base64url), 'Sample Name');
  await opened.page.reload();
  await opened.page.waitForFunction(() => window.quorvale && quorvale.mode() === 'start');
  return opened;
}

// Ticks the people of these names to go with the chosen one.
async function tick(page, names) {
  await page.evaluate((wanted) => {
    for (const label of document.querySelectorAll('#group-people label')) {
      const box = label.querySelector('input');
      if (wanted.some((n) => label.textContent.startsWith(n)) && !box.checked) box.click();
    }
  }, names);
}

test('the outlook of the chosen one and two ticked is qvchart --outlook with two --compare; a fourth is refused', async () => {
  const files = { 'QV_CYC.CFG': SAMPLE, 'anna.cfg': ANNA, 'bob.cfg': BOB };
  const { dir } = native(files, ['--date', DAY, '--outlook', '--compare', 'anna.cfg', '--compare', 'bob.cfg',
    '--snapshot', 'three.png']);
  const expected = PNG.sync.read(fs.readFileSync(path.join(dir, 'three.png'))).data;
  const { page, context, errors } = await openWithPeople(`?date=${DAY}&outlook`, [SAMPLE, ANNA, BOB, CLEO]);
  assert.match(await page.$eval('#group-people', (e) => e.textContent), /Sample Name \(chosen\).*Anna Example.*Bob Example.*Cleo/);
  await tick(page, ['Anna Example', 'Bob Example']);
  // Typing in the group's fields starts nothing.
  await page.focus('#find-days');
  await page.keyboard.press('4');
  await page.keyboard.press('Backspace');
  assert.equal(await page.evaluate(() => quorvale.mode()), 'start');

  await page.click('#prompt');
  const { rgba } = await pictureAfterFanfare(page);
  assertSamePicture(rgba, expected, 'outlook-of-three.png');
  await page.keyboard.press('x');
  await page.waitForFunction(() => quorvale.mode() === 'ended');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => quorvale.mode() === 'start' && !document.getElementById('start').hidden);

  // The ticks are still there; a third one is one too many for the outlook.
  await tick(page, ['Cleo']);
  await page.click('#prompt');
  await page.waitForFunction(() => /The outlook draws up to 3 people/.test(document.getElementById('message').textContent));
  assert.equal(await page.evaluate(() => quorvale.mode()), 'start');
  assert.deepEqual(errors, []);
  await context.close();
});

test('the finder shows the days qvchart --find gives for the chosen one and those ticked', async () => {
  const files = { 'QV_CYC.CFG': SAMPLE, 'anna.cfg': ANNA, 'bob.cfg': BOB };
  const { page, context, errors } = await openWithPeople(`?date=${DAY}`, [SAMPLE, ANNA, BOB]);
  await tick(page, ['Anna Example', 'Bob Example']);
  for (const [what, top] of [['best', '3'], ['clear', ''], ['critical', '']]) {
    const args = ['--json', '--days', '45', '--find', what, '--compare', 'anna.cfg', '--compare', 'bob.cfg', '--date', DAY];
    if (top) args.push('--top', top);
    const want = JSON.parse(native(files, args).out).found;
    await page.select('#find-what', what);
    await page.$eval('#find-days', (e) => { e.value = '45'; });
    if (top) await page.$eval('#find-top', (e, t) => { e.value = t; }, top);
    await page.click('#find');
    await page.waitForFunction(() => document.querySelector('#found table'));
    const table = await page.$eval('#found table', (t) => ({
      caption: t.caption.textContent,
      head: [...t.tHead.rows[0].cells].map((c) => c.textContent),
      rows: [...t.tBodies[0].rows].map((r) => [...r.cells].map((c) => c.textContent)),
      spoken: t.tBodies[0].rows[0] ? t.tBodies[0].rows[0].cells[2].getAttribute('aria-label') : '',
    }));
    assert.match(table.caption, /From Thursday, June 10,  1993 to Saturday, July 24,  1993/, what);
    assert.deepEqual(table.head.slice(0, 5), ['Date', 'Day', 'Sample Name', 'Anna Example', 'Bob Example'], what);
    assert.deepEqual(table.rows.map((r) => r[0]), want.map((f) => f.date), what);
    assert.deepEqual(table.rows.map((r) => r.slice(2, 5)), want.map((f) => f.codes), what);
    if (what === 'best') assert.deepEqual(table.rows.map((r) => Number(r[5])), want.map((f) => f.mean));
    assert.match(table.spoken, /^physical (high|low|critical), emotional/);
  }
  assert.equal(await page.evaluate(() => quorvale.mode()), 'start', 'the finder starts no program');

  // A range past the last day is said, not found.
  const late = await openWithPeople('?date=9999-12-20', [SAMPLE]);
  await late.page.click('#find');
  await late.page.waitForFunction(() => /past 9999-12-31/.test(document.getElementById('found').textContent));
  await late.context.close();
  assert.deepEqual(errors, []);
  await context.close();
});
