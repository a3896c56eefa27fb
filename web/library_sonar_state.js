// What the page's own layers learn of the game, after every frame it draws:
// its state then, and what reached it since the frame before (the keys it
// was typed, the moves a wall refused, the menu entries chosen, the pings it
// started). The sound and
// the announcements listen here; nothing of theirs reaches the game.

var LibrarySonarState = {
  $SonarState: {
    listeners: [],
    // One object, filled anew after each frame and handed to every listener.
    frame: {
      playerX: 0, playerY: 0, map: 0, win: 0, pingRadius: 0,
      mazeName: '',               // the maze in play, named as the game's menu names it
      echoCount: 0, echoStore: 0, // the store's first byte in HEAP32/HEAPF32 terms: index = echoStore / 4
      echoCapacity: 0,            // how many echoes the store holds: a full one takes no more
      step: 0,                    // one move's length, in the game's units
      viewCentreX: 0, viewCentreY: 0, // where the game draws the player, whatever the window's size
      goal: [0, 0, 0, 0],         // the goal's corners: x1, y1, x2, y2
      windowWidth: 0, windowHeight: 0,
      keys: '',                   // the characters the game was typed since the last frame
      refused: '',                // the move keys among them that a wall refused, in order
      chosen: [],                 // the labels of the menu entries chosen since the last frame
      pingsStarted: 0,            // pings started (or started again) since the last frame
      goalAsked: false,           // the player asked where the goal is (G) since the last frame
    },
    keys: '',
    refused: '',
    chosen: [],
    NONE_CHOSEN: [],
    mazeNames: [],                // by the game's number for each maze
    pingsStarted: 0,
    goalAsked: false,

    // listener(frame): called after every frame, in the order added.
    listen: function(listener) {
      SonarState.listeners.push(listener);
    },

    typed: function(code) {
      SonarState.keys += String.fromCharCode(code);
    },

    // A move key that left the player where it was: a wall refused it.
    refusedMove: function(code) {
      SonarState.refused += String.fromCharCode(code);
    },

    // The game's menu names its mazes, in the order it numbers them.
    learnedMazes: function(names) {
      SonarState.mazeNames = names;
    },

    choseEntry: function(label) {
      SonarState.chosen.push(label);
    },

    askedGoal: function() {
      SonarState.goalAsked = true;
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
      f.mazeName = SonarState.mazeNames[f.map] || '';
      f.win = Module['_gameWin']();
      f.pingRadius = Module['_gamePingRadius']();
      f.echoCount = Module['_gameEchoCount']();
      f.echoStore = Module['_gameEchoStore']();
      var rules = Module['_gameRules']() >> 2;
      f.step = HEAP32[rules];
      f.viewCentreX = HEAP32[rules + 1];
      f.viewCentreY = HEAP32[rules + 2];
      f.echoCapacity = HEAP32[rules + 3];
      var goal = Module['_gameGoal']() >> 2;
      for (var i = 0; i < 4; i++) f.goal[i] = HEAP32[goal + i];
      f.windowWidth = Module['_gameWindowWidth']();
      f.windowHeight = Module['_gameWindowHeight']();
      f.keys = SonarState.keys;
      f.refused = SonarState.refused;
      f.chosen = SonarState.chosen.length ? SonarState.chosen : SonarState.NONE_CHOSEN;
      f.pingsStarted = SonarState.pingsStarted;
      f.goalAsked = SonarState.goalAsked;
      SonarState.goalAsked = false;
      SonarState.keys = '';
      SonarState.refused = '';
      if (SonarState.chosen.length) SonarState.chosen = [];
      SonarState.pingsStarted = 0;
      for (var l = 0; l < SonarState.listeners.length; l++) SonarState.listeners[l](f);
    },
  },
};

mergeInto(LibraryManager.library, LibrarySonarState);
