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

// A record as qvsetup writes it: the length byte, the text, zero bytes.
function recordOf(text) {
  const bytes = Buffer.alloc(36);
  bytes[0] = text.length;
  Buffer.from(text, 'latin1').copy(bytes, 1);
  return bytes;
}
const SAMPLE = recordOf('05051960xSample Name');
const base64url = (bytes) => bytes.toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');

// ---- the site on a local server ----------------------------------------------

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };
let server;
let origin;
let browser;

before(async () => {
  server = http.createServer((req, res) => {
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
  await new Promise((resolve) => server.listen(Number(process.env.QV_PORT || 0), '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}/`;
  browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'qv-chromium-')),
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run'],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  const rows = Object.entries(figures);
  if (rows.length) {
    console.log('\nFigures of the web page (measured, not tested):');
    for (const [what, value] of rows) console.log(`  ${what}: ${value}`);
  }
});

// A page of its own (storage and all) at the site's address with `query`.
async function open(query = '') {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warn') errors.push(m.text()); });
  await page.setViewport({ width: 800, height: 640 });
  await page.goto(origin + query);
  await page.waitForFunction(() => window.quorvale && quorvale.mode() === 'start');
  return { page, context, errors };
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

function nativeSnapshot(record, args) {
  const dir = fs.mkdtempSync(path.join(OUT, 'native-'));
  fs.writeFileSync(path.join(dir, 'QV_CYC.CFG'), record);
  const png = path.join(dir, 'chart.png');
  execFileSync(QVCHART, [...args, '--snapshot', png], { cwd: dir });
  return PNG.sync.read(fs.readFileSync(png)).data;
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

// ---- the tests -------------------------------------------------------------------

test('the site is small: under 500 KB compressed', () => {
  let raw = 0;
  let gzip = 0;
  let brotli = 0;
  for (const name of fs.readdirSync(SITE)) {
    const bytes = fs.readFileSync(path.join(SITE, name));
    raw += bytes.length;
    gzip += zlib.gzipSync(bytes, { level: 9 }).length;
    brotli += zlib.brotliCompressSync(bytes).length;
  }
  figures['site, as stored / gzip / brotli'] = `${(raw / 1024).toFixed(0)} / ${(gzip / 1024).toFixed(0)} / ${(brotli / 1024).toFixed(0)} KB`;
  assert.ok(gzip < 500 * 1024, `${gzip} bytes with gzip`);
});

test('the chart after the intro is qvchart --snapshot pixel for pixel; a key ends the pulse', async () => {
  const expected = nativeSnapshot(SAMPLE, ['--date', DAY]);
  const { page, context, errors } = await open(`?record=${base64url(SAMPLE)}&date=${DAY}`);
  const people = await page.$eval('#people', (e) => e.textContent);
  assert.match(people, /Sample Name.*born 05\/05\/1960/);

  await page.click('#prompt');  // a click on the start screen starts
  await page.waitForFunction(() => quorvale.stats.presents.length > 0);
  const { rgba: picture, palette } = await pictureAfterFanfare(page);
  assertSamePicture(picture, expected, 'chart.png');
  assert.equal(palette[11], 62);

  // Frame times of the intro, and how soon the first picture came.
  const stats = await page.evaluate(() => ({ start: quorvale.stats.startAt, presents: quorvale.stats.presents }));
  const first = stats.presents[0];
  figures['first picture after the start click'] = `${(first - stats.start).toFixed(0)} ms`;
  const intro = stats.presents.filter((t) => t - first < 10500);
  const gaps = intro.slice(1).map((t, i) => t - intro[i]).sort((a, b) => a - b);
  const span = (intro[intro.length - 1] - first) / 1000;
  figures['intro frames a second (10.5 s)'] = ((intro.length - 1) / span).toFixed(1);
  figures['intro frame time, median / 95th percentile / longest'] =
    `${gaps[gaps.length >> 1].toFixed(1)} / ${gaps[Math.floor(gaps.length * 0.95)].toFixed(1)} / ${gaps[gaps.length - 1].toFixed(1)} ms`;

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
  await new Promise((r) => setTimeout(r, 3000));
  const now = await busy();
  const seconds = (Date.now() - t0) / 1000;
  figures['the pulse: the page\'s thread busy / running scripts'] =
    `${((now.task - before.task) / seconds * 100).toFixed(1)} / ${((now.script - before.script) / seconds * 100).toFixed(1)} % of the time`;
  assert.equal(await page.evaluate(() => quorvale.mode()), 'running', 'the pulse goes on until a key');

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
  assert.match(await page.$eval('#status', (e) => e.textContent), /key/);

  // A key there starts again.
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => quorvale.mode() === 'start' && !document.getElementById('start').hidden);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the outlook is qvchart --outlook --snapshot pixel for pixel', async () => {
  const expected = nativeSnapshot(SAMPLE, ['--date', DAY, '--outlook', '--days', '14']);
  const { page, context, errors } = await open(`?record=${base64url(SAMPLE)}&date=${DAY}&outlook&days=14`);
  await page.keyboard.press('Space');
  const { rgba } = await pictureAfterFanfare(page);
  assertSamePicture(rgba, expected, 'outlook.png');
  assert.deepEqual(errors, []);
  await context.close();
});

test('the set-up form takes a record and keeps its 36 bytes in the browser', async () => {
  const { page, context, errors } = await open();
  assert.match(await page.$eval('#prompt', (e) => e.textContent), /No record yet/);
  await page.keyboard.press('Enter');  // no record yet: the form
  await page.waitForFunction(() => quorvale.mode() === 'running' && quorvale.stats.presents.length > 0);
  // A refused month first: the form asks again.
  await type(page, '\u00c9mile Sample\n13\n05\n05\n1960\n');
  const stored = await page.waitForFunction(() => localStorage.getItem('quorvale.records'), { timeout: 20000 });
  const expected = recordOf('05051960x\u0090mile Sample');  // É is byte 0x90 in code page 437
  assert.deepEqual(JSON.parse(await stored.jsonValue()), [base64url(expected)]);

  // The completion tune, then "Press ANY KEY"; a key goes back to the start
  // screen, which offers the person.
  await new Promise((r) => setTimeout(r, 2000));
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => quorvale.mode() === 'start');
  assert.match(await page.$eval('#people', (e) => e.textContent), /\u00c9mile Sample.*born 05\/05\/1960/);
  assert.ok(await page.evaluate(() => quorvale.stats.samples) > 44100, 'the chirps, warble and tune were played');

  // Downloaded, it is the same 36 bytes.
  const dir = fs.mkdtempSync(path.join(OUT, 'download-'));
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir, browserContextId: context.id });
  await page.click('#download');
  const file = path.join(dir, 'QV_CYC.CFG');
  for (let i = 0; i < 100 && !fs.existsSync(file); i++) await new Promise((r) => setTimeout(r, 50));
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
  assert.match(await page.$eval('#prompt', (e) => e.textContent), /No record yet/);
  assert.deepEqual(errors, []);
  await context.close();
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

test('wrong options in the address are said on the start screen, and no chart starts', async () => {
  for (const [query, said] of [['?date=1993-02-30', /date=YYYY-MM-DD/], ['?outlook&days=100', /7 to 62 days/],
    ['?days=14', /without outlook/], [`?record=${base64url(SAMPLE).slice(2)}`, /36 bytes/]]) {
    const { page, context } = await open(query + (query.includes('record') ? '' : `&record=${base64url(SAMPLE)}`));
    assert.match(await page.$eval('#message', (e) => e.textContent), said, query);
    if (!query.includes('record')) {
      await page.keyboard.press('Enter');
      await new Promise((r) => setTimeout(r, 300));
      assert.equal(await page.evaluate(() => quorvale.mode()), 'start', query);
    }
    await context.close();
  }
});

const ANNA = recordOf('03141971xAnna Example');
const BOB = recordOf('11231985xBob Example');
const CLEO = recordOf('07041980xCleo');

// The first critical day after `date` (and whether `date` is one) for a
// record, from qvchart's own outlook.
function nativeCriticalDays(record, date) {
  const dir = fs.mkdtempSync(path.join(OUT, 'critical-'));
  fs.writeFileSync(path.join(dir, 'QV_CYC.CFG'), record);
  const outlook = JSON.parse(execFileSync(QVCHART, ['--json', '--days', '40', '--date', date], { cwd: dir }));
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

// qvchart run in a folder of its own with these record files.
function native(files, args) {
  const dir = fs.mkdtempSync(path.join(OUT, 'native-'));
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
  return { dir, out: execFileSync(QVCHART, args, { cwd: dir }).toString() };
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
