// What a screen reader hears of the game: a polite live region on the page
// says the maze at load and each maze chosen, a move a wall refuses, the
// sound turned on or off, the goal reached, when G asks, where the goal is
// as far as the window shows it, and, once a ping's rings have gone far
// enough, the walls its echo dots show around the player. V chooses how
// much of those findings is said; R says the last line again. What is said
// is worked out by plain functions of the frame (wallLine, goalLine,
// foundWalls, findingsLine), which a test calls alone.

var LibrarySonarAnnounce = {
  $SonarAnnounce__deps: ['$SonarState', '$SonarGameKeys', '$SonarStorage'],
  $SonarAnnounce__postset: 'SonarAnnounce.start();',
  $SonarAnnounce: {
    BACK_AT_START: ': back at the start', // after the menu entry's own label, "Map 2"
    GOAL_REACHED: 'Goal reached: the whole maze is shown',
    SOUND_ON: 'Sound on',
    SOUND_OFF: 'Sound off',
    GOAL_OUT_OF_SIGHT: 'The goal is not in sight',
    HOW_TO_PASS_KEYS: 'To play with a screen reader, pass keys to the game: ', // and how, in the page's own words
    WALL_SAID: {up: 'Wall above', down: 'Wall below', left: 'Wall on the left', right: 'Wall on the right'},
    LINES_KEPT: 8,    // older lines leave the region; they were said already
    // A ping's findings are said when its outer ring reaches this radius,
    // so walls up to 10 moves away are in, or sooner if the echo store fills.
    FINDINGS_REACH: 200,
    SIDES: ['left', 'right', 'up', 'down'],
    VERBOSITIES: ['full', 'near', 'off'],
    VERBOSITY_KEY: 'sonar-maze-findings',
    verbosity: 'full',
    seen: {loaded: false, won: 0, findingsDue: false}, // what linesFor keeps from frame to frame
    hinted: false,    // how to pass keys is said once a visit
    lastLine: '',
    marked: false,    // the last line said ended in a no-break space

    // Each line is a new paragraph in the region, so that one said before
    // (the same maze chosen again, a wall bumped again) is said again. A
    // line the same as the one before it ends in a no-break space every
    // other time: Orca in Chromium passes over a line said again at once.
    say: function(text) {
      var A = SonarAnnounce, region = document.getElementById('announcements');
      if (!region) return;
      var line = document.createElement('p');
      A.marked = text === A.lastLine && !A.marked;
      line.textContent = A.marked ? text + '\u00a0' : text;
      A.lastLine = text;
      region.appendChild(line);
      while (region.childNodes.length > SonarAnnounce.LINES_KEPT) region.removeChild(region.firstChild);
    },

    // The last move a wall refused this frame, by the side the wall is on.
    wallLine: function(refused) {
      return refused ? SonarAnnounce.WALL_SAID[SonarGameKeys.WALKS[refused.charAt(refused.length - 1).toLowerCase()]] : null;
    },

    // Moves along one axis from `at` that end strictly inside low..high,
    // the goal's own test: 0 when already between them.
    stepsInto: function(at, low, high, step) {
      if (at <= low) return Math.floor((low - at) / step) + 1;
      if (at >= high) return -(Math.floor((at - high) / step) + 1);
      return 0;
    },

    // Whether any of the goal square is inside the window as the screen shows it.
    goalInSight: function(frame) {
      var g = frame.goal, left = frame.playerX - frame.viewCentreX, top = frame.playerY - frame.viewCentreY;
      return g[2] > left && g[0] < left + frame.windowWidth && g[3] > top && g[1] < top + frame.windowHeight;
    },

    // Where the goal is from the player, in the game's moves, while in sight.
    goalLine: function(frame) {
      var A = SonarAnnounce, g = frame.goal;
      if (!A.goalInSight(frame)) return A.GOAL_OUT_OF_SIGHT;
      var across = A.stepsInto(frame.playerX, g[0], g[2], frame.step);
      var down = A.stepsInto(frame.playerY, g[1], g[3], frame.step);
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
      var how = document.getElementById('pass-keys');
      SonarAnnounce.say(SonarAnnounce.HOW_TO_PASS_KEYS + (how ? how.textContent.replace(/\s+/g, ' ') : '') + '.');
    },

    // Whether a wall on a line of dots crosses the player's way at `p`: a
    // dot within a unit of the way, since the rings never put one on it
    // exactly, and every wall across it within their reach gets one there.
    crosses: function(along, p) {
      for (var i = 0; i < along.length; i++) if (Math.abs(along[i] - p) <= 1) return true;
      return false;
    },

    // What the echo dots show on each side: the distance to the nearest
    // wall across the player's way that way, else null, and how far that way
    // the rings and the window let dots show (`seen`). The store is read as
    // the page holds it: `count` echoes of three words from HEAP32-like
    // `words[first]`, x and y first.
    foundWalls: function(words, first, count, frame, reach) {
      var A = SonarAnnounce, px = frame.playerX, py = frame.playerY;
      var rows = new Map(), columns = new Map();
      var add = function(lines, key, value) {
        if (!lines.has(key)) lines.set(key, []);
        lines.get(key).push(value);
      };
      for (var i = 0; i < count; i++) {
        var x = words[first + 3 * i], y = words[first + 3 * i + 1];
        add(rows, y, x);
        add(columns, x, y);
      }
      var seen = {
        left: Math.min(reach, frame.viewCentreX), right: Math.min(reach, frame.windowWidth - 1 - frame.viewCentreX),
        up: Math.min(reach, frame.viewCentreY), down: Math.min(reach, frame.windowHeight - 1 - frame.viewCentreY),
      };
      var found = {seen: seen, step: frame.step, left: null, right: null, up: null, down: null};
      var nearest = function(side, lines, at, across, sign) {
        lines.forEach(function(along, line) {
          var distance = sign * (line - at);
          if (distance > 0 && distance <= seen[side] && (found[side] === null || distance < found[side]) &&
              A.crosses(along, across)) found[side] = distance;
        });
      };
      nearest('left', columns, px, py, -1);
      nearest('right', columns, px, py, 1);
      nearest('up', rows, py, px, -1);
      nearest('down', rows, py, px, 1);
      return found;
    },

    // The move on which a wall that far away stops the player: a wall a
    // whole step away stops the first, as the game's own test has it.
    movesToWall: function(distance, step) {
      return Math.max(1, Math.ceil(distance / step));
    },

    // "Walls: 1 step up, 3 right. Open: left, down", nearest wall first;
    // "near" names only the walls that stop the next move. A side seen less
    // far than the whole reach says how many moves it is known open for.
    findingsLine: function(found, verbosity, reach) {
      var A = SonarAnnounce, walls = [], open = [];
      A.SIDES.forEach(function(side) {
        var moves = found[side] === null ? 0 : A.movesToWall(found[side], found.step);
        if (moves) walls.push({side: side, moves: moves});
        else if (found.seen[side] >= reach) open.push(side);
        else if (found.seen[side] >= found.step) open.push(side + ' for ' + Math.floor(found.seen[side] / found.step));
      });
      if (verbosity === 'near') walls = walls.filter(function(w) { return w.moves === 1; });
      walls.sort(function(a, b) { return a.moves - b.moves; }); // stable: sides keep their order
      var named = walls.map(function(w, i) {
        return w.moves + (i ? '' : w.moves === 1 ? ' step' : ' steps') + ' ' + w.side;
      });
      if (verbosity === 'near') return named.length ? 'Walls: ' + named.join(', ') : 'No wall near';
      var parts = [];
      if (named.length) parts.push('Walls: ' + named.join(', '));
      if (open.length) parts.push('Open: ' + open.join(', '));
      return parts.join('. ');
    },

    // The reach of a ping's findings once they are due, else 0: once a
    // ping, when its outer ring (twice the ping's radius) has reached
    // FINDINGS_REACH or the store can take no more.
    findingsReach: function(frame, seen) {
      var A = SonarAnnounce, outer = 2 * frame.pingRadius;
      if (frame.pingsStarted) seen.findingsDue = true;
      var full = frame.echoCount >= frame.echoCapacity;
      var reach = full ? Math.min(A.FINDINGS_REACH, Math.floor(outer) - 1) : A.FINDINGS_REACH;
      if (!seen.findingsDue || reach < 1 || outer < A.FINDINGS_REACH && !full) return 0;
      seen.findingsDue = false;
      return reach;
    },

    // V: full, near, off, and round again, kept on the device.
    nextVerbosity: function() {
      var A = SonarAnnounce, all = A.VERBOSITIES;
      A.setVerbosity(all[(all.indexOf(A.verbosity) + 1) % all.length]);
      A.say('Findings: ' + A.verbosity);
    },

    // V's choice, or the Settings dialog's, which a screen reader says itself.
    setVerbosity: function(verbosity) {
      var A = SonarAnnounce;
      if (A.VERBOSITIES.indexOf(verbosity) < 0) return;
      A.verbosity = verbosity;
      SonarStorage.write(A.VERBOSITY_KEY, verbosity);
    },

    repeat: function() {
      if (SonarAnnounce.lastLine) SonarAnnounce.say(SonarAnnounce.lastLine);
    },

    // The lines a frame says, in order, from the frame and what the frames
    // before it left in `seen` (the maze at load said, the goal reached, a
    // ping's findings due), which it updates; `words` holds the echo store.
    linesFor: function(frame, seen, verbosity, words) {
      var A = SonarAnnounce, lines = [];
      if (!seen.loaded) lines.push(frame.mazeName);
      seen.loaded = true;
      frame.chosen.forEach(function(label) { lines.push(label + A.BACK_AT_START); });
      var wall = A.wallLine(frame.refused);
      if (wall) lines.push(wall);
      if (frame.win && !seen.won) lines.push(A.GOAL_REACHED);
      seen.won = frame.win;
      if (frame.goalAsked) lines.push(A.goalLine(frame));
      var reach = A.findingsReach(frame, seen);
      if (reach && verbosity !== 'off') {
        var found = A.foundWalls(words, frame.echoStore >> 2, frame.echoCount, frame, reach);
        lines.push(A.findingsLine(found, verbosity, A.FINDINGS_REACH));
      }
      return lines;
    },

    afterFrame: function(frame) {
      var A = SonarAnnounce;
      A.linesFor(frame, A.seen, A.verbosity, HEAP32).forEach(function(line) { A.say(line); });
    },

    start: function() {
      var kept = SonarStorage.read(SonarAnnounce.VERBOSITY_KEY);
      if (SonarAnnounce.VERBOSITIES.indexOf(kept) >= 0) SonarAnnounce.verbosity = kept;
      SonarState.listen(SonarAnnounce.afterFrame);
    },
  },
};

mergeInto(LibraryManager.library, LibrarySonarAnnounce);
