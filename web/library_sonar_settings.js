// The Settings dialog: the sound and speech set in one place, each control
// applied at once and kept on the device. A volume for each kind of sound,
// mono, how much a ping's findings say (as V chooses), the low-vision
// view and the walking keys (library_sonar_walk_keys.js). O or the Settings button opens it: a WAI-ARIA modal dialog, where
// the focus moves in, Tab and Shift+Tab go round inside it, and Escape or
// Close give the focus back where it was.
// It is a <dialog> shown non-modal, with the rest of the page but the live
// region made inert here: Chromium's showModal() makes the body inert, the
// page's application, and Orca then says nothing as the focus moves in. It
// lies outside <main>: Firefox takes the canvas from its tree as it turns
// inert, and Orca, finding its place again in what held the canvas, would
// land inside the dialog and leave its title unsaid.
// The low-vision view is a file of its own. The checkbox only sends window
// a CustomEvent 'sonar-low-vision' with detail {on: true or false}; that view
// listens, applies it and stores it under 'sonar-maze-low-vision' as 'on' or
// 'off'. The dialog reads that key to show the box checked or not.

var LibrarySonarSettings = {
  $SonarSettings__deps: ['$SonarSound', '$SonarAnnounce', '$SonarStorage', '$SonarWalkKeys'],
  $SonarSettings__postset: 'SonarSettings.start();',
  $SonarSettings: {
    KINDS: ['echoes', 'steps', 'beacon', 'chimes'], // SonarSound.volumes' kinds, each a range: #setting-volume-KIND
    VOLUME_KEY: 'sonar-maze-volume-', // and the kind
    MONO_KEY: 'sonar-maze-mono',
    LOW_VISION_KEY: 'sonar-maze-low-vision',
    LOW_VISION_EVENT: 'sonar-low-vision',
    FULL_VOLUME: 100,
    TAB_CODE: 9,
    el: null,     // the dialog
    opener: null, // where the focus was: it goes back there
    outside: [],  // what it made inert

    // A stored volume, a whole percent from 0 to 100; anything else is full, as if none were stored.
    volumeOf: function(text) {
      if (typeof text !== 'string' || !/^\s*\d+(\.\d*)?\s*$/.test(text)) return SonarSettings.FULL_VOLUME;
      return Math.min(SonarSettings.FULL_VOLUME, Math.round(Number(text)));
    },

    // A kind's gain: exactly 1 at full volume, so that the sound is as it always was.
    gainOf: function(percent) {
      return percent / SonarSettings.FULL_VOLUME;
    },

    // A stored switch: on only where 'on' was stored.
    switchOf: function(text) {
      return text === 'on';
    },

    setVolume: function(kind, percent) {
      var level = SonarSound.volumes[kind] = SonarSettings.gainOf(percent);
      if (SonarSound.ways) SonarSound.ways[kind].gain.value = level;
    },

    // At load, before any sound is made: what the player chose on an earlier visit.
    restore: function() {
      var S = SonarSettings;
      S.KINDS.forEach(function(kind) { S.setVolume(kind, S.volumeOf(SonarStorage.read(S.VOLUME_KEY + kind))); });
      SonarSound.mono = S.switchOf(SonarStorage.read(S.MONO_KEY));
    },

    field: function(name) {
      return document.getElementById('setting-' + name);
    },

    // The controls show what holds now: V may have changed the findings, the view its own state.
    showValues: function() {
      var S = SonarSettings;
      S.KINDS.forEach(function(kind) {
        S.field('volume-' + kind).value = String(Math.round(SonarSound.volumes[kind] * S.FULL_VOLUME));
      });
      S.field('mono').checked = SonarSound.mono;
      S.field('findings').value = SonarAnnounce.verbosity;
      S.field('low-vision').checked = S.switchOf(SonarStorage.read(S.LOW_VISION_KEY));
      SonarWalkKeys.showKeys();
    },

    // Each control applied as it changes: a range while it moves.
    listen: function() {
      var S = SonarSettings;
      S.KINDS.forEach(function(kind) {
        S.field('volume-' + kind).addEventListener('input', function(event) {
          var percent = S.volumeOf(event.target.value);
          S.setVolume(kind, percent);
          SonarStorage.write(S.VOLUME_KEY + kind, String(percent));
        });
      });
      S.field('mono').addEventListener('change', function(event) {
        SonarSound.mono = event.target.checked;
        SonarStorage.write(S.MONO_KEY, SonarSound.mono ? 'on' : 'off');
      });
      S.field('findings').addEventListener('change', function(event) { SonarAnnounce.setVerbosity(event.target.value); });
      S.field('low-vision').addEventListener('change', function(event) {
        window.dispatchEvent(new CustomEvent(S.LOW_VISION_EVENT, {detail: {on: event.target.checked}}));
      });
      SonarWalkKeys.listen();
    },

    toggle: function() {
      if (SonarSettings.isOpen()) SonarSettings.close();
      else SonarSettings.show();
    },

    isOpen: function() {
      return !!SonarSettings.el && SonarSettings.el.open;
    },

    show: function() {
      var S = SonarSettings, focused = document.activeElement;
      if (!S.el || S.el.open) return;
      S.opener = focused && focused !== document.body ? focused : Module['canvas'];
      S.showValues();
      S.el.show();
      S.focusable()[0].focus(); // first: the canvas made inert with the focus would drop it
      S.outside = S.background(document.body);
      S.outside.forEach(function(el) { el.inert = true; });
    },

    // What the dialog makes inert under root: all but the live region.
    background: function(root) {
      var S = SonarSettings, live = document.getElementById('announcements'), found = [];
      Array.prototype.forEach.call(root.children, function(el) {
        if (el === S.el || el.tagName === 'SCRIPT' || el.inert || el === live) return;
        if (live && el.contains(live)) found = found.concat(S.background(el));
        else found.push(el);
      });
      return found;
    },

    // The focus goes back at once, not at the close event: a key pressed
    // between the two, on a control the player moved to, must stay there.
    close: function() {
      var S = SonarSettings;
      if (!S.isOpen()) return;
      SonarWalkKeys.capturing = null;
      SonarWalkKeys.say('');
      S.release(); // before the focus goes back: an inert canvas takes none
      S.el.close();
      if (S.opener) S.opener.focus({preventScroll: true});
    },

    release: function() {
      SonarSettings.outside.forEach(function(el) { el.inert = false; });
      SonarSettings.outside = [];
    },

    focusable: function() {
      return SonarSettings.el.querySelectorAll('input, select, button');
    },

    // The dialog's responder, first in the keys' order: while it is open it
    // takes every key from the game, and leaves the focused control its own.
    // Tab goes round inside it, as a browser's own modal dialog may let it
    // out to the browser's toolbar.
    onKey: function(event) {
      var S = SonarSettings;
      if (!S.isOpen()) return false;
      if (SonarWalkKeys.onKey(event)) return true; // a way's button waiting for its key
      if (event.key === 'Escape') {
        S.close();
        event.preventDefault();
      } else if (event.key === 'Tab' || event.keyCode === S.TAB_CODE) { // WebKitGTK's Shift+Tab may come 'Unidentified'
        var all = S.focusable(), first = all[0], last = all[all.length - 1], at = document.activeElement;
        var out = event.shiftKey ? at === first || !S.el.contains(at) : at === last;
        if (out) {
          (event.shiftKey ? last : first).focus();
          event.preventDefault();
        }
      }
      return true;
    },

    start: function() {
      SonarSettings.restore();
      var begin = function() {
        var S = SonarSettings, el = S.el = document.getElementById('settings'), button = document.getElementById('settings-open');
        if (!el || !el.show) return; // no dialog: the stored settings still hold
        S.listen();
        document.getElementById('settings-close').addEventListener('click', S.close);
        // Closed some other way: the page back, and the focus, unless it went on
        // already. The event comes a task late, maybe once the dialog is open again.
        el.addEventListener('close', function() {
          var at = document.activeElement;
          if (el.open) return;
          S.release();
          if (S.opener && (!at || at === document.body || el.contains(at))) S.opener.focus({preventScroll: true});
        });
        if (button) {
          // A click leaves the focus where it was, for the dialog to give it back.
          button.addEventListener('mousedown', function(event) { event.preventDefault(); });
          button.addEventListener('click', S.toggle);
        }
      };
      if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', begin);
      else begin();
    },
  },
};

mergeInto(LibraryManager.library, LibrarySonarSettings);
