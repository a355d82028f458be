// SPDX-License-Identifier: MIT
'use strict';
// What the screen shows, as text in the page, for screen readers and small
// screens: the day's chart or the outlook's table, made from the programs'
// own report JSON (qvchart --json, and --json --days N for the outlook), and
// what the set-up form says. Each is announced once when it appears; the
// facts stay in the page (under the picture on a small screen) until the
// program ends.

const QvFacts = (() => {
  const $ = (id) => document.getElementById(id);
  const section = $('facts');
  const title = $('facts-title');
  const body = $('facts-body');

  // An element with its text and attributes.
  function el(tag, text, attributes) {
    const e = document.createElement(tag);
    if (text !== undefined && text !== null) e.textContent = text;
    for (const [k, v] of Object.entries(attributes || {})) e.setAttribute(k, v);
    return e;
  }
  const plain = (text) => String(text).replace(/\s+/g, ' ').trim();
  const capital = (word) => word.charAt(0).toUpperCase() + word.slice(1);
  // "- LOW -" -> "low", "+ HIGH +" -> "high", "CRITICAL" -> "critical".
  const stateWord = (label) => plain(label.replace(/[^A-Za-z ]/g, ' ')).toLowerCase();
  const signed = (n) => (n > 0 ? '+' : n < 0 ? '\u2212' : '') + Math.abs(n);

  // Says `text` through a live region: each time a new paragraph, so that a
  // text said twice (a prompt asked again) is announced twice.
  function say(text, urgent) {
    const region = $(urgent ? 'alert' : 'said');
    region.replaceChildren(el('span', text));
  }

  function table(caption, head, rows) {
    const t = el('table');
    t.append(el('caption', caption));
    const thead = el('thead');
    const tr = el('tr');
    for (const h of head) tr.append(el('th', h, { scope: 'col' }));
    thead.append(tr);
    t.append(thead);
    const tbody = el('tbody');
    for (const row of rows) {
      const r = el('tr');
      row.forEach((cell, i) => r.append(el(i === 0 ? 'th' : 'td', cell, i === 0 ? { scope: 'row' } : {})));
      tbody.append(r);
    }
    t.append(tbody);
    return t;
  }

  // The day's chart: who and which day, the three cycles, the ages, the
  // sign and the reading. Gives what is announced.
  function chart(f) {
    const day = plain(f.today.weekday + ', ' + f.date_line);
    title.textContent = f.name + ': ' + day;
    const cycles = f.cycles.map((c) => [capital(c.name), signed(c.percentage), stateWord(c.label)]);
    const list = el('ul');
    body.append(table('The three cycles', ['Cycle', 'Percent', 'State'], cycles), list);
    for (const line of ['Born: ' + f.birth.weekday + ', ' + f.birth_date_line, f.age_days_line, f.age_years_line,
      f.sign_line, 'State code: ' + f.state_code]) {
      list.append(el('li', plain(line)));
    }
    body.append(el('h3', 'Reading'), el('p', plain(f.reading.join(' '))));
    return 'The chart of ' + f.name + ' for ' + day + '. ' +
      cycles.map(([name, percent, state]) => name + ' ' + percent + ', ' + state).join('. ') + '. ' +
      'The ages, the sign and the reading follow the picture.';
  }

  // The outlook: the table of the days and the critical days.
  function outlook(f) {
    const first = f.days[0];
    const last = f.days[f.days.length - 1];
    title.textContent = 'Outlook of ' + f.name + ': ' + f.day_count + ' days from ' + first.weekday + ', ' +
      first.date + ' to ' + last.weekday + ', ' + last.date;
    const rows = f.days.map((d) => [d.weekday + ', ' + d.date, signed(d.physical), signed(d.emotional),
      signed(d.intellectual), d.critical.length ? d.critical.join(', ') : '']);
    body.append(table('The days ahead, in percent; the critical cycles of each day',
      ['Day', 'Physical (P)', 'Emotional (E)', 'Intellectual (I)', 'Critical'], rows));
    const s = f.summary;
    const critical = s.critical_days.map((c) => c.weekday + ', ' + c.date + ': ' + c.kind + ' (' + c.cycles.join(', ') + ')');
    body.append(el('h3', 'Critical days'));
    const list = el('ul');
    for (const c of critical.length ? critical : ['None in these days.']) list.append(el('li', c));
    body.append(list);
    if (s.next_triple) {
      body.append(el('p', 'The next triple critical day: ' + s.next_triple.weekday + ', ' + s.next_triple.date + '.'));
    }
    return 'The outlook of ' + f.name + ' for ' + f.day_count + ' days from ' + first.weekday + ', ' + first.date +
      ': ' + (critical.length ? critical.length + ' critical days, the first on ' + critical[0] : 'no critical day') +
      '. The table of the days follows the picture.';
  }

  return {
    say,
    // The chart (or the outlook) came on view: its facts into the page,
    // announced once.
    show(facts, isOutlook) {
      body.textContent = '';
      section.hidden = false;
      say(isOutlook ? outlook(facts) : chart(facts));
    },
    clear() {
      section.hidden = true;
      title.textContent = '';
      body.textContent = '';
      $('said').textContent = '';
      $('alert').textContent = '';
    },
  };
})();
