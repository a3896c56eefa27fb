// What a screen reader hears of the game: a polite live region on the page
// says the maze at load and each maze chosen, a move a wall refused, the
// sound turned on or off, the goal reached, and, when G asks, where the goal
// is as far as the window shows it. What is said is worked out by plain
// functions of the frame (wallLine, goalLine), which a test calls alone.

var LibrarySonarAnnounce = {
  $SonarAnnounce__deps: ['$SonarState'],
  $SonarAnnounce__postset: 'SonarAnnounce.start();',
  $SonarAnnounce: {
    BACK_AT_START: ': back at the start', // after the menu entry's own label, "Map 2"
    GOAL_REACHED: 'Goal reached: the whole maze is shown',
    SOUND_ON: 'Sound on',
    SOUND_OFF: 'Sound off',
    GOAL_OUT_OF_SIGHT: 'The goal is not in sight',
    HOW_TO_PASS_KEYS: 'To play with a screen reader, pass keys to the game: ' +
                      'Orca Insert+A, NVDA Insert+Space, JAWS forms mode.',
    WALL_SIDES: {w: 'Wall above', s: 'Wall below', a: 'Wall on the left', d: 'Wall on the right'},
    STEP: 20,         // one move of the game, in its units
    VIEW_CENTRE_X: 320, VIEW_CENTRE_Y: 240, // where the game draws the player, whatever the window's size
    LINES_KEPT: 8,    // older lines leave the region; they were said already
    won: 0,
    loaded: false,    // the maze at load is said with the first frame
    hinted: false,    // how to pass keys is said once a visit

    // Each line is a new paragraph in the region, so that one said before
    // (the same maze chosen again, a wall bumped again) is said again.
    say: function(text) {
      var region = document.getElementById('announcements');
      if (!region) return;
      var line = document.createElement('p');
      line.textContent = text;
      region.appendChild(line);
      while (region.childNodes.length > SonarAnnounce.LINES_KEPT) region.removeChild(region.firstChild);
    },

    // The last move a wall refused this frame, by the side the wall is on.
    wallLine: function(refused) {
      return refused ? SonarAnnounce.WALL_SIDES[refused.charAt(refused.length - 1).toLowerCase()] : null;
    },

    // Moves along one axis from `at` that end strictly inside low..high,
    // the goal's own test: 0 when already between them.
    stepsInto: function(at, low, high) {
      var step = SonarAnnounce.STEP;
      if (at <= low) return Math.floor((low - at) / step) + 1;
      if (at >= high) return -(Math.floor((at - high) / step) + 1);
      return 0;
    },

    // Whether any of the goal square is inside the window as the screen shows it.
    goalInSight: function(frame) {
      var A = SonarAnnounce, g = frame.goal, left = frame.playerX - A.VIEW_CENTRE_X, top = frame.playerY - A.VIEW_CENTRE_Y;
      return g[2] > left && g[0] < left + frame.windowWidth && g[3] > top && g[1] < top + frame.windowHeight;
    },

    // Where the goal is from the player, in the game's moves, while in sight.
    goalLine: function(frame) {
      var A = SonarAnnounce, g = frame.goal;
      if (!A.goalInSight(frame)) return A.GOAL_OUT_OF_SIGHT;
      var across = A.stepsInto(frame.playerX, g[0], g[2]);
      var down = A.stepsInto(frame.playerY, g[1], g[3]);
      var say = function(n, forward, back) {
        var count = Math.abs(n);
        return count + (count === 1 ? ' step ' : ' steps ') + (n > 0 ? forward : back);
      };
      var parts = [];
      if (across) parts.push(say(across, 'right', 'left'));
      if (down) parts.push(say(down, 'down', 'up'));
      return 'Goal: ' + (parts.length ? parts.join(', ') : 'here');
    },

    // Said once, where the page can tell that a screen reader kept keys
    // meant for the game.
    hintHowToPassKeys: function() {
      if (SonarAnnounce.hinted) return;
      SonarAnnounce.hinted = true;
      SonarAnnounce.say(SonarAnnounce.HOW_TO_PASS_KEYS);
    },

    // The maze's name is its menu entry's label; maze 1 is the game's map 0.
    mazeName: function(map) {
      return 'Map ' + (map === 0 ? 1 : 2);
    },

    afterFrame: function(frame) {
      var A = SonarAnnounce;
      if (!A.loaded) A.say(A.mazeName(frame.map));
      A.loaded = true;
      frame.chosen.forEach(function(label) { A.say(label + A.BACK_AT_START); });
      var wall = A.wallLine(frame.refused);
      if (wall) A.say(wall);
      if (frame.win && !A.won) A.say(A.GOAL_REACHED);
      A.won = frame.win;
      if (frame.goalAsked) A.say(A.goalLine(frame));
    },

    start: function() {
      SonarState.listen(SonarAnnounce.afterFrame);
    },
  },
};

mergeInto(LibraryManager.library, LibrarySonarAnnounce);
