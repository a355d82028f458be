// SPDX-License-Identifier: MIT
'use strict';
// Typing on a phone: its keyboard types into a text field kept out of
// sight, composing each word and correcting it as it goes. The programs
// get, at each change of the field, the keys that turn its last text into
// the new one (the programs' own rule, qv_page_typed): a word appears as it
// is typed, a line break (from a keyboard's Enter) is Enter. While the form
// asks for digits the keyboard shows its number pad. The field is named by
// what is asked, for screen readers; it is out of the Tab order, focused
// when the form starts or the screen is tapped.

const QvTyping = (() => {
  const $ = (id) => document.getElementById(id);
  const field = $('typing');
  const NAME = 'Keys for the Quorvale screen';
  let last = '';         // the field's text as the programs have it
  let taking = false;    // a program takes what is typed
  let give = null;       // (before, after) => true when a line ended; wakes the program

  function reset() {
    field.value = '';
    last = '';
  }

  function changed() {
    if (!taking || !give) {
      reset();
      return;
    }
    const now = field.value;
    if (give(last, now)) reset(); else last = now;
  }

  // A line break from a keyboard's Enter key, before it lands in the field.
  field.addEventListener('beforeinput', (e) => {
    if (!taking || e.isComposing) return;
    if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') {
      e.preventDefault();
      if (give) give(last, last + '\n');
      reset();
    }
  });
  field.addEventListener('input', changed);

  return {
    // `giveTyped(before, after)` hands a change of the field to the programs.
    connect(giveTyped) { give = giveTyped; },
    field,
    // A program starts or ends: what is typed goes to it, or nowhere.
    take(on) {
      taking = on;
      reset();
      field.inputMode = 'text';
      field.setAttribute('autocapitalize', 'off');
      field.setAttribute('aria-label', NAME);
    },
    // The form asks for a line: 1 text (a name), 2 digits; `prompt` names the
    // field for screen readers. The field's text stays: a word may be in
    // the making (the keys typed ahead are the programs' already), and the
    // last line's Enter emptied it.
    ask(kind, prompt) {
      field.inputMode = kind === 2 ? 'numeric' : 'text';
      field.setAttribute('autocapitalize', kind === 1 ? 'words' : 'off');
      field.setAttribute('aria-label', prompt);
    },
    // A key the page gave on its own (Enter from a keyboard of keys) ends
    // the line the field holds.
    lineEnded: reset,
    // With `again`, a keyboard put away while the field kept the focus comes
    // back.
    focus(again) {
      if (again) field.blur();
      field.focus({ preventScroll: true });
    },
  };
})();
