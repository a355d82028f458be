// SPDX-License-Identifier: MIT
'use strict';
// The next critical day under each person of the start screen. The day is
// found by the chart's own code in quorvale.wasm (qv_page_next_critical),
// from the address's date or today.

const QvCritical = {
  // The text for a record (URL-safe base64); empty when it has none.
  text(record, date) {
    if (typeof Module === 'undefined' || !Module._qv_page_next_critical) return '';
    return QvPage.withText(record, (r) => QvPage.withText(date || '', (d) =>
      Module.UTF8ToString(Module._qv_page_next_critical(r, d))));
  },
  // The line a person's button shows it in.
  line(record, date) {
    const span = document.createElement('span');
    span.className = 'next-critical';
    span.textContent = QvCritical.text(record, date);
    return span;
  },
};
