// The keys that reach the game, from the keyboard, a button or a pad, as
// the characters they type; the walking keys, the one list the page goes
// by; and each move a wall refused, read from the game's answer.

var LibrarySonarGameKeys = {
  $SonarGameKeys__deps: ['$GLUT', '$Browser', '$SonarState', '$SonarSchedule'],
  $SonarGameKeys: {
    // The character a key types, as an X server gives it, so Shift+1 is '!'.
    // Tab is the page's: it moves the focus, where the game only redrew.
    character: function(event) {
      var named = {Enter: 13, Escape: 27, Backspace: 8, Delete: 127};
      if (event.key in named) return named[event.key];
      if (event.key.length === 1 && event.key.charCodeAt(0) < 256) return event.key.charCodeAt(0);
      return null;
    },

    // The game has the keys while the canvas, or nothing, has the focus; a
    // focused control or menu keeps its keys.
    gameHasKeys: function() {
      var focused = document.activeElement;
      return !focused || focused === Module['canvas'] || focused === document.body;
    },

    // The game's walking keys, in either case, by the way each walks: the
    // one list the page's pads, buttons, menus and spoken walls go by.
    WALKS: {w: 'up', s: 'down', a: 'left', d: 'right'},

    // What a pad's press is in a menu or list: its ways the arrows, its face
    // button (the ping's space) Enter.
    menuKey: function(key) {
      var way = SonarGameKeys.WALKS[key];
      return way ? 'Arrow' + way.charAt(0).toUpperCase() + way.slice(1) : key === ' ' ? 'Enter' : key;
    },

    // The walking keys the player chose (library_sonar_walk_keys.js), each
    // typed as the game's letter for its way: {arrowup: 'w'}.
    chosenKeys: {},

    // A key as the page compares it: a character in lower case, or its name.
    keyName: function(key) {
      return key.length === 1 ? key.toLowerCase() : key;
    },

    codeOf: function(event) {
      if (event.ctrlKey || event.altKey || event.metaKey) return null;
      var chosen = SonarGameKeys.chosenKeys[SonarGameKeys.keyName(event.key)];
      if (chosen) return chosen.charCodeAt(0);
      return GLUT.getSpecialKey(event.keyCode) === null ? SonarGameKeys.character(event) : null;
    },

    walkKey: function(way) {
      for (var key in SonarGameKeys.WALKS) if (SonarGameKeys.WALKS[key] === way) return key;
      return null;
    },

    walks: function(character) {
      return Object.prototype.hasOwnProperty.call(SonarGameKeys.WALKS, character.toLowerCase());
    },

    // Every key the game is typed, from the keyboard, a button or a pad,
    // comes through here. A move key that leaves the player where it was
    // was refused by a wall: the game's own answer, read, never guessed.
    // Its frame is drawn at once, as the desktop draws after its events: a
    // browser may hold a message posted in a key's handler until its next
    // display (60 ms, seen in Chromium), and the key's sound starts there.
    // So do the first steps of a ping it starts (library_sonar_schedule.js).
    typeToGame: function(code) {
      if (!GLUT.keyboardFunc) return;
      var x = Module['_gamePlayerX'](), y = Module['_gamePlayerY']();
      SonarState.typed(code);
      SonarSchedule.pingStarted = false;
      {{{ makeDynCall('viii', 'GLUT.keyboardFunc') }}}(code, Browser.mouseX, Browser.mouseY);
      var pinged = SonarSchedule.pingStarted;
      var move = SonarGameKeys.walks(String.fromCharCode(code));
      if (move && x === Module['_gamePlayerX']() && y === Module['_gamePlayerY']()) SonarState.refusedMove(code);
      SonarSchedule.drawPending();
      if (pinged) SonarSchedule.turnsAtOnce(SonarState.frame.step);
    },

    // The game's responder, last in the keys' order: a key it takes reaches
    // its keyboard callback, and the browser does nothing else with it.
    // GLUT's special keys (arrows, F-keys, Backspace, Delete) are for a
    // special-key callback, which the game never registers.
    onKey: function(event) {
      var code = SonarGameKeys.codeOf(event);
      if (code === null || !GLUT.keyboardFunc) return false;
      event.preventDefault();
      SonarGameKeys.typeToGame(code);
      return true;
    },
  },
};

mergeInto(LibraryManager.library, LibrarySonarGameKeys);
