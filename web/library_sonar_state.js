// What the page's own layers learn of the game, after every frame it draws:
// its state then, and what reached it since the frame before (the keys it
// was typed, the menu entries chosen, the pings it started). The sound and
// the announcements listen here; nothing of theirs reaches the game.

var LibrarySonarState = {
  $SonarState: {
    listeners: [],
    // One object, filled anew after each frame and handed to every listener.
    frame: {
      playerX: 0, playerY: 0, map: 0, win: 0, pingRadius: 0,
      echoCount: 0, echoStore: 0, // the store's first byte in HEAP32/HEAPF32 terms: index = echoStore / 4
      keys: '',                   // the characters the game was typed since the last frame
      chosen: [],                 // the labels of the menu entries chosen since the last frame
      pingsStarted: 0,            // pings started (or started again) since the last frame
    },
    keys: '',
    chosen: [],
    NONE_CHOSEN: [],
    pingsStarted: 0,

    // listener(frame): called after every frame, in the order added.
    listen: function(listener) {
      SonarState.listeners.push(listener);
    },

    typed: function(code) {
      SonarState.keys += String.fromCharCode(code);
    },

    choseEntry: function(label) {
      SonarState.chosen.push(label);
    },

    // The game registers its idle callback exactly when it starts a ping.
    startedPing: function() {
      SonarState.pingsStarted++;
    },

    afterFrame: function() {
      var f = SonarState.frame;
      f.playerX = Module['_gamePlayerX']();
      f.playerY = Module['_gamePlayerY']();
      f.map = Module['_gameMap']();
      f.win = Module['_gameWin']();
      f.pingRadius = Module['_gamePingRadius']();
      f.echoCount = Module['_gameEchoCount']();
      f.echoStore = Module['_gameEchoStore']();
      f.keys = SonarState.keys;
      f.chosen = SonarState.chosen.length ? SonarState.chosen : SonarState.NONE_CHOSEN;
      f.pingsStarted = SonarState.pingsStarted;
      SonarState.keys = '';
      if (SonarState.chosen.length) SonarState.chosen = [];
      SonarState.pingsStarted = 0;
      for (var i = 0; i < SonarState.listeners.length; i++) SonarState.listeners[i](f);
    },
  },
};

mergeInto(LibraryManager.library, LibrarySonarState);
