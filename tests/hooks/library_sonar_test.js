// The test page's hooks, never in the shipped page: the same holds and frame
// log as the desktop's test build (tests/hooks/step_hold.cpp), so a test can
// stop both after the same idle step and compare their frames and echoes.
// window.sonarTest.hold([1, 100]) stops the idle steps once step 1's frame
// is drawn, until release(); keys, menus and frames go on meanwhile.
// typed() is every character the game was typed, as its frames report them.

var LibrarySonarTest = {
  $SonarTest__deps: ['$SonarSchedule', '$SonarState', '$GLUT'],
  $SonarTest__postset: 'SonarTest.install();',
  $SonarTest: {
    steps: 0,
    holds: [],
    releases: 0,
    nextHold: 0,
    log: [],
    typed: '',

    // FNV-1a over each echo's x, y and brightness bytes, as the desktop's hook.
    digest: function() {
      var count = Module._gameEchoCount(), start = Module._gameEchoStore(), hash = 2166136261;
      for (var i = start; i < start + count * 12; i++) hash = Math.imul(hash ^ HEAPU8[i], 16777619) >>> 0;
      return ('0000000' + hash.toString(16)).slice(-8);
    },

    held: function() {
      var t = SonarTest;
      while (t.nextHold < t.holds.length && t.steps === t.holds[t.nextHold]) {
        if (t.log[t.log.length - 1] !== 'held ' + t.steps) t.log.push('held ' + t.steps);
        if (t.releases <= t.nextHold) return true;
        t.nextHold++;
      }
      return false;
    },

    install: function() {
      // Observes and holds, and draws nothing itself: when frames are drawn is
      // what the tests judge.
      var turn = SonarSchedule.turn, idle = SonarSchedule.idle, drawPending = SonarSchedule.drawPending;
      SonarSchedule.turn = function() {
        if (GLUT.idleFunc && SonarTest.held()) {
          SonarSchedule.turnQueued = false; // release() queues the next turn
          SonarSchedule.drawPending();      // a key's frame, drawn while the ping is held
          return;
        }
        turn();
      };
      SonarSchedule.idle = function() {
        SonarTest.steps++;
        idle();
      };
      SonarSchedule.drawPending = function() {
        var drawing = SonarSchedule.redisplayPending && GLUT.displayFunc;
        drawPending();
        if (drawing) SonarTest.log.push('frame ' + SonarTest.steps + ' ' + Module._gameEchoCount() + ' ' + SonarTest.digest());
      };
      SonarState.listen(function(frame) { SonarTest.typed += frame.keys; });
      SonarGL.overflow = function() {
        throw new Error('glVertex2f past the GL layer\'s capacity of ' + SonarGL.CAPACITY + ' vertices in one primitive');
      };
      window.sonarTest = {
        hold: function(steps) { SonarTest.holds = steps; SonarTest.nextHold = 0; SonarTest.releases = 0; },
        release: function() { SonarTest.releases++; SonarSchedule.queueTurn(); },
        steps: function() { return SonarTest.steps; },
        log: function() { return SonarTest.log; },
        frames: function() { return SonarTest.log.filter(function(line) { return line.indexOf('frame ') === 0; }).length; },
        clearLog: function() { SonarTest.log = []; },
        quiet: function() { return !SonarSchedule.redisplayPending; },
        running: function() { return !!GLUT.idleFunc; },
        typed: function() { return SonarTest.typed; },
      };
    },
  },
};

mergeInto(LibraryManager.library, LibrarySonarTest);
