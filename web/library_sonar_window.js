// The game's one window on the page's canvas: a single-buffered WebGL
// context, or a message in its place. The keys it is typed are
// library_sonar_game_keys.js's.

var LibrarySonarWindow = {
  // Where the browser has no WebGL, or has it turned off, the page says so
  // in place of the canvas and the game stops there, throwing nothing.
  $SonarWindow__deps: [],
  $SonarWindow: {
    NO_WEBGL: 'Sonar Maze needs WebGL, which this browser does not have or has turned off. ' +
              'Turn WebGL (hardware acceleration) on, or try another browser.',

    NO_SHADERS: 'Sonar Maze cannot draw: this browser\'s WebGL did not build its shaders (the console has the log).',

    showInstead: function(text) {
      var message = document.createElement('p');
      message.className = 'no-webgl';
      message.setAttribute('role', 'alert');
      message.textContent = text;
      Module['canvas'].replaceWith(message);
    },
  },

  // A single colour buffer with no smoothing: what a frame draws stays on the
  // canvas until the next frame clears it. Opaque, as a window is.
  // $GL: Browser.createContext makes a WebGL context only when GL is linked in.
  glutCreateWindow__deps: ['$Browser', '$GL', '$GLUT', '$SonarGL', '$SonarWindow'],
  // The page keeps its own name: the tab and a screen reader say "Sonar
  // Maze", where the desktop's window has the game's title.
  glutCreateWindow: function() {
    // Emscripten's context code names WebGLRenderingContext, which a browser
    // with WebGL turned off (WebKit) does not define at all.
    Module.ctx = typeof WebGLRenderingContext === 'undefined' ? null : Browser.createContext(Module['canvas'], true, true,
      {antialias: false, alpha: false, depth: false, stencil: false, preserveDrawingBuffer: true});
    var failure = !Module.ctx ? SonarWindow.NO_WEBGL : !SonarGL.start(GLctx) ? SonarWindow.NO_SHADERS : null;
    if (failure) {
      SonarWindow.showInstead(failure);
      throw 'unwind'; // ends main quietly, as glutMainLoop does
    }
    return 1;
  },
};

mergeInto(LibraryManager.library, LibrarySonarWindow);
