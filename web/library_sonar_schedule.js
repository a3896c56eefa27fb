// When the game's callbacks run. freeglut's main loop, in each turn, draws
// the window if a redisplay is pending and then calls idle once, so on the
// desktop every ping step gets exactly one frame. Emscripten's GLUT runs idle
// from timers and draws at the display's pace, several steps a frame; the
// game records echoes in every frame it draws, so that would change the game.
// Here a turn is as freeglut's: a pending redisplay, one idle call, and the
// redisplay that call asked for. Requests between turns merge into one
// frame, and a request drawn once is never drawn again. A key's frame is
// drawn at once (library_sonar_window.js), any other at the next turn, as
// on the desktop, not at the display's next refresh. The canvas is
// single-buffered, so the page shows whatever the last frame drew.

var LibrarySonarSchedule = {
  $SonarSchedule__deps: ['$GLUT', '$SonarState'],
  $SonarSchedule: {
    redisplayPending: false,
    pingStarted: false, // the game registered its idle callback: a ping began
    turnQueued: false, // a turn is wanted
    posted: false,     // the message that runs it is on its way
    channel: null,

    drawPending: function() {
      if (!SonarSchedule.redisplayPending || !GLUT.displayFunc) return;
      SonarSchedule.redisplayPending = false;
      {{{ makeDynCall('v', 'GLUT.displayFunc') }}}();
      SonarState.afterFrame();
    },

    idle: function() {
      {{{ makeDynCall('v', 'GLUT.idleFunc') }}}();
    },

    turn: function() {
      SonarSchedule.turnQueued = false;
      SonarSchedule.drawPending();
      if (!GLUT.idleFunc) return;
      SonarSchedule.idle();
      SonarSchedule.drawPending();
      SonarSchedule.queueTurn();
    },

    // A browser may hold every task posted in a key's handler until its next
    // display (Chromium: up to a frame at rest, more on a busy machine), and
    // the first steps of a ping that a key starts find the walls a step away,
    // whose echoes come first. So those steps run at once, in the key's
    // handler, as freeglut runs them straight after the key's frame: as far
    // as the outer ring reaching a move away (its radius grows a unit a
    // step), as many steps as a move's units.
    //
    // Up to n turns now, while a ping runs and a turn is wanted (a held test
    // page wants none).
    turnsAtOnce: function(n) {
      for (var i = 0; i < n && GLUT.idleFunc && SonarSchedule.turnQueued; i++) SonarSchedule.turn();
    },

    // A message rather than a timer: timers nested a few levels deep wait at
    // least 4 ms each, which made a ping three times slower than the desktop's.
    // Input and the display still get their turns between two messages. One
    // message at a time, however many turns ran at once meanwhile.
    queueTurn: function() {
      SonarSchedule.turnQueued = true;
      if (SonarSchedule.posted) return;
      if (!SonarSchedule.channel) {
        SonarSchedule.channel = new MessageChannel();
        SonarSchedule.channel.port1.onmessage = function() {
          SonarSchedule.posted = false;
          if (SonarSchedule.turnQueued) SonarSchedule.turn();
        };
      }
      SonarSchedule.posted = true;
      SonarSchedule.channel.port2.postMessage(null);
    },
  },

  // One chain of turns at a time, however often the callback is removed and
  // registered again (Emscripten's own could run two, and a ping twice as fast).
  glutIdleFunc__deps: ['$SonarSchedule'],
  glutIdleFunc: function(func) {
    if (func) {
      SonarState.startedPing();
      SonarSchedule.pingStarted = true;
    }
    GLUT.idleFunc = func;
    SonarSchedule.queueTurn();
  },

  // Drawn by the next turn.
  glutPostRedisplay__deps: ['$SonarSchedule'],
  glutPostRedisplay: function() {
    SonarSchedule.redisplayPending = true;
    SonarSchedule.queueTurn();
  },
};

mergeInto(LibraryManager.library, LibrarySonarSchedule);
