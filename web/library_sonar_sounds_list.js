// The Sounds list, where a player learns the page's sounds: each entry names
// a sound and what it means in the game, and choosing it plays that sound
// through the very calls the game's moments make, an echo at a made-up
// place. L or the Sounds button opens it; by keyboard it is a WAI-ARIA
// listbox (arrows, Home and End move, Enter or space plays, Escape closes
// and gives the focus back), by touch or mouse a tap plays. It plays with
// sound switched off too, since the player asked, and leaves the switch and
// the game alone.

var LibrarySonarSoundsList = {
  $SonarSoundsList__deps: ['$SonarSound', '$SonarSoundDesign', '$SonarGameKeys'],
  $SonarSoundsList__postset: 'SonarSoundsList.start();',
  $SonarSoundsList: {
    NAME: 'Sounds',
    // [sound, what is heard, what it means, where from (dx, dy; y grows downward)].
    // Near is within full level's reach; far, twenty steps off, at under half of it.
    ENTRIES: [
      ['ping', 'A short bright ping, in the middle', 'a ping has started (the space bar, or a wall in the way)'],
      ['echo', 'An echo on the left, near', 'a wall to the left, close: nearer walls answer sooner', [-40, 0]],
      ['echo', 'An echo on the left, far', 'a wall to the left, far off: softer, and later after the ping', [-400, 0]],
      ['echo', 'An echo on the right, near', 'a wall to the right, close', [40, 0]],
      ['echo', 'An echo on the right, far', 'a wall to the right, far off', [400, 0]],
      ['echo', 'A higher echo, near', 'a wall above you, close', [0, -40]],
      ['echo', 'A higher echo, far', 'a wall above you, far off', [0, -400]],
      ['echo', 'A lower echo, near', 'a wall below you, close', [0, 40]],
      ['echo', 'A lower echo, far', 'a wall below you, far off', [0, 400]],
      ['beacon', 'Three buzzing pulses, placed and pitched as an echo from the goal would be',
        'you pressed G and the goal is in sight: it lies that way, and it is nearer the louder they are', [120, -80]],
      ['nothing', 'Two low notes, falling, in the middle', 'you pressed G and the goal is beyond the window: nothing there'],
      ['step', 'A soft footstep', 'you took a step'],
      ['bump', 'A dull bump, then the ping', 'a wall stopped you'],
      ['chime', 'A rising three-note chime', 'you reached the goal, and the whole maze is shown'],
      ['reset', 'A short falling tone', 'you chose a maze from the menu: back at its start'],
    ],
    KEY: {UP: 'ArrowUp', DOWN: 'ArrowDown', HOME: 'Home', END: 'End', ENTER: 'Enter', SPACE: ' ', ESCAPE: 'Escape', TAB: 'Tab'},
    el: null,     // the open list, if any
    opener: null, // where the focus was: it goes back there
    button: null,

    // An entry's words, which are also its accessible name.
    label: function(entry) {
      return entry[1] + ': ' + entry[2];
    },

    // Plays entry i now, into the limiter, past the sound switch's gain.
    play: function(i) {
      var S = SonarSound, D = SonarSoundDesign, entry = SonarSoundsList.ENTRIES[i], sound = entry[0];
      if (!S.awake()) return;
      var at = S.context.currentTime + D.LEAD_MAX, into = S.limiter;
      var place = entry[3] && D.addEcho(entry[3][0], entry[3][1], D.clearSums({}));
      if (sound === 'ping') S.play(S.sounds.ping, at, into);
      else if (sound === 'echo') S.echo(place, at, into);
      else if (sound === 'beacon') S.beacon(D.voiceOf(place, {}), at, into);
      else S[sound](at, into);
    },

    toggle: function() {
      if (SonarSoundsList.el) SonarSoundsList.close();
      else SonarSoundsList.show();
    },

    show: function() {
      var L = SonarSoundsList, el = document.createElement('div'), focused = document.activeElement;
      if (L.el) return;
      L.opener = focused && focused !== document.body ? focused : Module['canvas'];
      el.id = 'sounds-list';
      el.setAttribute('role', 'listbox');
      el.setAttribute('aria-label', L.NAME);
      L.ENTRIES.forEach(function(entry, i) {
        var option = document.createElement('div');
        option.setAttribute('role', 'option');
        option.textContent = L.label(entry);
        option.addEventListener('click', function() { L.focusEntry(i); L.play(i); });
        el.appendChild(option);
      });
      (document.querySelector('main') || document.body).appendChild(el);
      L.cover(el);
      L.el = el;
      if (L.button) L.button.setAttribute('aria-expanded', 'true');
      L.focusEntry(0);
    },

    // Over the canvas, as wide as it, and no taller: on a touch screen the
    // controls beside it stay free, Sounds among them to close the list.
    cover: function(el) {
      var box = Module['canvas'].getBoundingClientRect(), style = el.style;
      style.left = box.left + window.scrollX + 'px';
      style.top = box.top + window.scrollY + 'px';
      style.width = box.width + 'px';
      style.maxHeight = box.height + 'px';
    },

    // The focus back where it was, if it was in the list.
    close: function() {
      var L = SonarSoundsList, el = L.el;
      if (!el) return;
      L.el = null;
      if (L.button) L.button.setAttribute('aria-expanded', 'false');
      if (el.contains(document.activeElement)) L.opener.focus({preventScroll: true});
      el.remove();
    },

    // Roving focus: the focused entry, selected, is the only one Tab reaches.
    focusEntry: function(i) {
      var options = SonarSoundsList.el.children, n = options.length, at = Math.max(0, Math.min(n - 1, i));
      for (var k = 0; k < n; k++) {
        options[k].tabIndex = k === at ? 0 : -1;
        options[k].setAttribute('aria-selected', k === at ? 'true' : 'false');
      }
      options[at].focus({preventScroll: true});
    },

    // The list's responder, after the menus': while the focus is in it, it
    // takes every key, so the game gets none; Escape closes it from anywhere.
    // A pad works the list as the keyboard does: its ways the arrows, its face button Enter.
    onKey: function(event) {
      var L = SonarSoundsList, K = L.KEY, el = L.el;
      var key = event.device === 'pad' ? SonarGameKeys.menuKey(event.key) : event.key;
      if (!el) return false;
      var at = Array.prototype.indexOf.call(el.children, document.activeElement);
      if (at < 0 && key !== K.ESCAPE) return false;
      if (key === K.DOWN || key === K.UP) L.focusEntry(at + (key === K.DOWN ? 1 : -1));
      else if (key === K.HOME || key === K.END) L.focusEntry(key === K.HOME ? 0 : el.children.length);
      else if (key === K.ENTER || key === K.SPACE) { if (!event.repeat) L.play(at); }
      else if (key === K.ESCAPE) L.close();
      else if (key === K.TAB) { L.close(); return true; } // and Tab goes on from where the focus was
      else return true;
      event.preventDefault();
      return true;
    },

    start: function() {
      var begin = function() {
        var button = SonarSoundsList.button = document.getElementById('sounds');
        if (button) {
          // A click leaves the focus where it was, for the list to give it back.
          button.addEventListener('mousedown', function(event) { event.preventDefault(); });
          button.addEventListener('click', SonarSoundsList.toggle);
        }
        // A press outside the list and its button closes it.
        window.addEventListener('pointerdown', function(event) {
          var el = SonarSoundsList.el;
          if (el && !el.contains(event.target) && event.target !== button) SonarSoundsList.close();
        });
      };
      if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', begin);
      else begin();
    },
  },
};

mergeInto(LibraryManager.library, LibrarySonarSoundsList);
