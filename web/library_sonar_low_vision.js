// The low-vision view: echo dots drawn larger and at full green while they
// show at all, the rings' points larger, the goal's outline thicker. Off by
// default, and then the GL layer draws every frame as the desktop does. It is
// switched in Settings, which reaches it by a 'sonar-low-vision' event on
// window ({detail: {on}}), and remembered for the next visit. What is drawn
// is decided here, from the GL calls alone; library_sonar_gl.js draws it.

var LibrarySonarLowVision = {
  $SonarLowVision__deps: ['glutPostRedisplay', '$SonarStorage'],
  $SonarLowVision__postset: 'SonarLowVision.start();',
  $SonarLowVision: {
    STORAGE_KEY: 'sonar-maze-low-vision',
    EVENT: 'sonar-low-vision',
    ECHO_DOT: 5,     // the size the game draws an echo in, and only an echo
    ECHO_SIZE: 9,
    RING_SIZE: 3,    // the rings' points, 1 pixel in the game
    GOAL_REACH: 1,   // pixels the goal's outline grows on each side: 3 wide
    GL_LINE_LOOP: 0x0002,
    on: false,

    start: function() {
      SonarLowVision.on = SonarStorage.read(SonarLowVision.STORAGE_KEY) === 'on';
      window.addEventListener(SonarLowVision.EVENT, function(event) {
        SonarLowVision.set(!!(event.detail && event.detail.on));
      });
    },

    // Applies at once: the frame is drawn again, as GLUT draws a window shown again.
    set: function(on) {
      SonarLowVision.on = on;
      SonarStorage.write(SonarLowVision.STORAGE_KEY, on ? 'on' : 'off');
      _glutPostRedisplay();
    },

    // The point at d[i] (x, y, red, green, blue, size) as the view draws it.
    // An echo is a green point of the echo's size; one whose green rounds to
    // nothing stays as it is, unseen.
    enlargePoint: function(d, i) {
      var red = d[i + 2], green = d[i + 3], blue = d[i + 4], size = d[i + 5];
      if (size === SonarLowVision.ECHO_DOT && red === 0 && blue === 0 && green * 255 >= 0.5) {
        d[i + 3] = 1;
        d[i + 5] = SonarLowVision.ECHO_SIZE;
      } else if (size === 1 && red === 0 && green === 0 && blue > 0) {
        d[i + 5] = SonarLowVision.RING_SIZE;
      }
    },

    // The goal is the one white loop of four corners: each of its edges as a
    // box [x0, y0, x1, y1] that holds the edge's pixels and GOAL_REACH more
    // on each side, or null for anything else. A box's sides lie between
    // pixel centres (the game's units are pixels), so it fills whole pixels.
    goalBands: function(mode, d, count, floats) {
      if (mode !== SonarLowVision.GL_LINE_LOOP || count !== 4 || d[2] !== 1 || d[3] !== 1 || d[4] !== 1) return null;
      var reach = SonarLowVision.GOAL_REACH, bands = [];
      for (var k = 0; k < 4; k++) {
        var a = k * floats, b = ((k + 1) % 4) * floats;
        bands.push([Math.min(d[a], d[b]) - reach, Math.min(d[a + 1], d[b + 1]) - reach,
                    Math.max(d[a], d[b]) + reach + 1, Math.max(d[a + 1], d[b + 1]) + reach + 1]);
      }
      return bands;
    },
  },
};

mergeInto(LibraryManager.library, LibrarySonarLowVision);
