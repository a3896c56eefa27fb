// Walking keys of the player's choosing, set in the Settings dialog: each
// way walks by the game's own letter and, if the player chose one, by a key
// of their own (an arrow, or a letter for another layout), which the page
// types to the game as that letter. A key the page or the game uses already
// is refused, with what it does. Kept on the device as JSON, {up: 'ArrowUp'}.

var LibrarySonarWalkKeys = {
  $SonarWalkKeys__deps: ['$SonarGameKeys', '$SonarStorage'],
  $SonarWalkKeys: {
    STORE_KEY: 'sonar-maze-walk-keys',
    WAYS: ['up', 'left', 'down', 'right'],
    ARROW_NAMES: {ArrowUp: 'Up arrow', ArrowDown: 'Down arrow', ArrowLeft: 'Left arrow', ArrowRight: 'Right arrow'},
    CLEAR_KEYS: ['Backspace', 'Delete'], // on a way's button: back to its letter alone
    MODIFIERS: ['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock', 'NumLock', 'Fn', 'OS'],
    capturing: null, // the way whose button waits for a key
    status: null,    // the dialog's status line, where what a key did is said
    taken: {},       // what the page's own keys do, by key (SonarKeys.taken), given at load

    // A key as a person reads it.
    spoken: function(key) {
      if (key.length > 1) return SonarWalkKeys.ARROW_NAMES[key] || key;
      return key === ' ' ? 'Space' : key.toUpperCase();
    },

    // Why `key` cannot walk `way`, or null where it can. `chosen` holds each
    // way's own key, `taken` what the page's keys do, by key.
    refusal: function(key, way, chosen, taken) {
      var W = SonarWalkKeys, name = SonarGameKeys.keyName(key), walks = SonarGameKeys.WALKS;
      if (name.length !== 1 && !W.ARROW_NAMES[name]) return W.spoken(name) + ' cannot walk: choose a letter, a digit or an arrow';
      if (walks[name]) return W.spoken(name) + ' walks ' + walks[name] + ' already';
      if (taken[name]) return W.spoken(name) + ' is taken: ' + taken[name];
      for (var other in chosen) {
        if (other !== way && chosen[other] === name) return W.spoken(name) + ' walks ' + other + ' already';
      }
      return null;
    },

    // A stored choice, each way's key kept only where it may walk there.
    parsed: function(text, taken) {
      var W = SonarWalkKeys, stored = null, chosen = {};
      try { stored = JSON.parse(text); } catch (e) { /* nothing chosen */ }
      if (!stored || typeof stored !== 'object') return chosen;
      W.WAYS.forEach(function(way) {
        var key = stored[way];
        if (typeof key === 'string' && key && !W.refusal(key, way, chosen, taken)) chosen[way] = SonarGameKeys.keyName(key);
      });
      return chosen;
    },

    // The game's letter each chosen key types, as SonarGameKeys looks it up.
    apply: function(chosen) {
      var typed = {};
      for (var way in chosen) typed[chosen[way]] = SonarGameKeys.walkKey(way);
      SonarWalkKeys.chosen = chosen;
      SonarGameKeys.chosenKeys = typed;
    },

    chosen: {},

    restore: function(taken) {
      SonarWalkKeys.taken = taken;
      SonarWalkKeys.apply(SonarWalkKeys.parsed(SonarStorage.read(SonarWalkKeys.STORE_KEY), taken));
    },

    button: function(way) {
      return document.getElementById('setting-walk-' + way);
    },

    // Each way's button names its keys: "Walk up: W, Up arrow".
    showKeys: function() {
      var W = SonarWalkKeys;
      W.WAYS.forEach(function(way) {
        var button = W.button(way), own = W.chosen[way];
        if (button) button.textContent = 'Walk ' + way + ': ' + W.spoken(SonarGameKeys.walkKey(way)) + (own ? ', ' + W.spoken(own) : '');
      });
    },

    say: function(text) {
      if (SonarWalkKeys.status) SonarWalkKeys.status.textContent = text;
    },

    // A way's button pressed: its next key is the way's own, Escape keeps what was.
    startCapture: function(way) {
      var W = SonarWalkKeys;
      W.capturing = way;
      W.say('Press a key to walk ' + way + '; Escape keeps it as it is, Delete leaves ' +
            W.spoken(SonarGameKeys.walkKey(way)) + ' alone.');
    },

    // The dialog's keys while a way's button waits: true where the key was its.
    onKey: function(event) {
      var W = SonarWalkKeys, way = W.capturing;
      if (!way || W.MODIFIERS.indexOf(event.key) >= 0) return false;
      if (event.key === 'Tab') { W.capturing = null; W.say(''); return false; }
      event.preventDefault();
      W.capturing = null;
      var chosen = {};
      for (var w in W.chosen) chosen[w] = W.chosen[w];
      var refused = event.key === 'Escape' ? 'Walk ' + way + ': as it was' : W.refusal(event.key, way, chosen, W.taken);
      if (W.CLEAR_KEYS.indexOf(event.key) >= 0) delete chosen[way];
      else if (refused) return W.said(refused + '.');
      else chosen[way] = SonarGameKeys.keyName(event.key);
      W.apply(chosen);
      SonarStorage.write(W.STORE_KEY, JSON.stringify(chosen));
      W.showKeys();
      return W.said(W.button(way).textContent + '.');
    },

    said: function(text) {
      SonarWalkKeys.say(text);
      return true;
    },

    listen: function() {
      var W = SonarWalkKeys;
      W.status = document.getElementById('setting-walk-status');
      W.WAYS.forEach(function(way) {
        var button = W.button(way);
        if (button) button.addEventListener('click', function() { W.startCapture(way); });
      });
    },
  },
};

mergeInto(LibraryManager.library, LibrarySonarWalkKeys);
