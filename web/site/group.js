// SPDX-License-Identifier: MIT
'use strict';
// Several people together, on the start screen: the kept people ticked to go
// with the chosen one, on the outlook (up to two more, drawn dotted and
// dashed) and in the finder of the days that suit them all (up to seven
// more). The finder's days come from the programs (qv_page_find), as
// qvchart --json --find gives them, and are shown as a table. The ticks last
// for the visit.

const QvGroup = (() => {
  const $ = (id) => document.getElementById(id);
  const ticked = new Set();  // records (URL-safe base64)
  const STATES = { P: 'high', C: 'critical', M: 'low' };
  const CYCLES = ['physical', 'emotional', 'intellectual'];

  const chosenRecord = () => {
    const person = QvPage.people()[QvPage.chosen()];
    return person ? person.record : null;
  };
  // The records of the people ticked to go with `record`, in the list's order.
  const withRecord = (record) =>
    QvPage.people().map((p) => p.record).filter((r, i, all) => r !== record && ticked.has(r) && all.indexOf(r) === i);

  function render() {
    const people = QvPage.people();
    const chosen = QvPage.chosen();
    $('group').hidden = people.length === 0;
    const list = $('group-people');
    list.textContent = '';
    people.forEach((p, i) => {
      const item = document.createElement('li');
      const label = document.createElement('label');
      const box = document.createElement('input');
      box.type = 'checkbox';
      box.checked = i === chosen || ticked.has(p.record);
      box.disabled = i === chosen;
      box.addEventListener('change', () => {
        if (box.checked) ticked.add(p.record); else ticked.delete(p.record);
      });
      label.append(box, document.createTextNode(p.name + (i === chosen ? ' (chosen)' : '')));
      item.append(label);
      list.append(item);
    });
    $('find-top-label').hidden = $('find-what').value !== 'best';
  }

  // "PPM" as words for those who hear the page.
  const spoken = (code) => CYCLES.map((c, i) => c + ' ' + STATES[code[i]]).join(', ');

  function cell(row, text, header) {
    const c = document.createElement(header ? 'th' : 'td');
    if (header) c.scope = header;
    c.textContent = text;
    row.append(c);
    return c;
  }

  function show(result) {
    const out = $('found');
    out.textContent = '';
    if (result.error) {
      const p = document.createElement('p');
      p.className = 'found-error';
      p.textContent = result.error;
      out.append(p);
      return;
    }
    const table = document.createElement('table');
    const caption = document.createElement('caption');
    caption.textContent = result.title + '. ' + result.range + '.';
    table.append(caption);
    const head = document.createElement('tr');
    ['Date', 'Day'].concat(result.names).forEach((t) => cell(head, t, 'col'));
    const what = result.find.what;
    if (what === 'best') cell(head, 'Mean %', 'col');
    if (what === 'critical') cell(head, 'Critical', 'col');
    const thead = document.createElement('thead');
    thead.append(head);
    const body = document.createElement('tbody');
    for (const day of result.found) {
      const row = document.createElement('tr');
      cell(row, day.date, 'row');
      cell(row, day.weekday);
      day.codes.forEach((code) => cell(row, code).setAttribute('aria-label', spoken(code)));
      if (what === 'best') cell(row, day.mean.toFixed(1));
      if (what === 'critical') cell(row, day.critical.map((c) => c.name + ': ' + c.cycles.join(', ')).join('; '));
      body.append(row);
    }
    table.append(thead, body);
    out.append(table);
    if (result.found.length === 0) {
      const p = document.createElement('p');
      p.textContent = 'No such day.';
      out.append(p);
    }
  }

  function find(e) {
    e.preventDefault();
    const record = chosenRecord();
    const records = record ? [record].concat(withRecord(record)) : [];
    const text = QvPage.withText;
    const json = text(records.map((r) => r + '\n').join(''), (r) => text($('find-what').value, (w) =>
      text($('find-days').value, (d) => text($('find-top').value, (t) => text(QvPage.address.date, (a) =>
        Module.UTF8ToString(Module._qv_page_find(r, w, d, t, a)))))));
    show(JSON.parse(json));
  }

  $('finder').addEventListener('submit', find);
  $('find-what').addEventListener('change', render);
  document.addEventListener('quorvale-people', render);

  return { with: withRecord };
})();
