// Every key the page gets goes through one router, which hands it to the
// page's responders in one order, written once in route(). A responder that
// takes a key ends its way there. The keyboard's keydown events come in as
// they are; the on-screen buttons and the pads post an event of the same
// shape through post(), the key each stands for, with the device named.
// Emscripten's GLUT listens for keys itself; here its listener stands down,
// and the game is typed by the last responder.

var LibrarySonarKeys = {
  $SonarKeys__deps: ['$GLUT', '$SonarMenus', '$SonarSoundsList', '$SonarSettings', '$SonarSoundSwitch', '$SonarAnnounce', '$SonarState', '$SonarGameKeys', '$SonarWalkKeys'],
  $SonarKeys__postset: 'SonarKeys.start();',
  $SonarKeys: {
    SOUND_KEY: 'm',
    GOAL_KEY: 'g',
    VERBOSITY_KEY: 'v',
    REPEAT_KEY: 'r',
    LIST_KEY: 'l',
    SETTINGS_KEY: 'o', // options
    TAB: 'Tab',
    EXPECTED_FOCUS_MS: 1000, // how long after a Tab or a press the focus may leave the canvas
    focusMoveSeen: -1e9, // none yet, written as pressSeen is
    pressSeen: -1e9, // no press yet: library values are written as JSON, where -Infinity is null
    HOP_MS: 150, // long enough for the browser to tell the screen reader of the focus between
    windowLeft: false, // the whole window lost the focus, to another window
    canvasLeft: false, // the canvas lost the focus since the page was loaded

    // Returns whether the game took the key.
    route: function(event) {
      SonarSoundSwitch.wake();                      // a key is a gesture: remembered sound may start now
      if (SonarSettings.onKey(event)) return false; // the open Settings dialog, modal, takes every key
      if (SonarMenus.onKey(event)) return false;    // an open menu first; Shift+F10 and a pad's start open one
      if (SonarSoundsList.onKey(event)) return false; // then the open Sounds list
      if (!event.device && !SonarGameKeys.gameHasKeys()) return false; // a focused control keeps the keyboard's keys
      SonarKeys.onPageKey(event);                   // M, G, V, R, L and O, which reach the game as well
      return SonarGameKeys.onKey(event);              // the game last
    },

    // A press from a device other than the keyboard: 'button' or 'pad'.
    post: function(key, device, repeat) {
      return SonarKeys.route({key: key, device: device, repeat: !!repeat, preventDefault: function() {}});
    },

    // What the page's own keys do, by key, for a walking key the player
    // chooses to be refused; the game's space as well.
    taken: function() {
      var K = SonarKeys, taken = {' ': 'it pings'};
      taken[K.SOUND_KEY] = 'it turns the sound on or off';
      taken[K.GOAL_KEY] = 'it says where the goal is';
      taken[K.VERBOSITY_KEY] = 'it chooses how much a ping\'s findings say';
      taken[K.REPEAT_KEY] = 'it says the last line again';
      taken[K.LIST_KEY] = 'it lists the sounds';
      taken[K.SETTINGS_KEY] = 'it opens the settings';
      return taken;
    },

    onPageKey: function(event) {
      if (!event.repeat && !event.ctrlKey && !event.altKey && !event.metaKey) SonarKeys.pageKey(event.key.toLowerCase());
    },

    // The page's own keys, pressed on the keyboard or by a button that
    // stands for one; for the game each stays a key that only redraws.
    pageKey: function(key) {
      if (key === SonarKeys.SOUND_KEY) SonarSoundSwitch.toggle();
      else if (key === SonarKeys.GOAL_KEY) SonarState.askedGoal(); // the next frame says, and sounds, where it is
      else if (key === SonarKeys.VERBOSITY_KEY) SonarAnnounce.nextVerbosity();
      else if (key === SonarKeys.REPEAT_KEY) SonarAnnounce.repeat();
      else if (key === SonarKeys.LIST_KEY) SonarSoundsList.show();
      else if (key === SonarKeys.SETTINGS_KEY) SonarSettings.show();
    },

    // The focus leaving the canvas with no Tab, no press and not into a menu,
    // the Sounds list or the Settings dialog was moved by something else: a
    // screen reader's browse mode taking the game's keys for its own
    // commands. The player is told once how to pass them.
    onCanvasBlur: function(event) {
      var into = event.relatedTarget;
      SonarKeys.canvasLeft = true;
      if (performance.now() - SonarKeys.focusMoveSeen < SonarKeys.EXPECTED_FOCUS_MS) return;
      if (into && into.closest && into.closest('.glut-menu, #sounds-list, #settings')) return;
      SonarKeys.windowLeft = false;
      setTimeout(function() { // after the window's own blur, if another window took the focus
        if (!SonarKeys.windowLeft) SonarAnnounce.hintHowToPassKeys();
      }, 0);
    },

    // Orca passes the keys again, for the focus coming back from outside the
    // page (the browser's toolbar, another window), only to a plain part of
    // the page's application: straight onto the canvas, an application of
    // its own, it stays in browse mode. So the focus stops a moment on the
    // page's heading, then comes back. At load, by a click or by Tab from the
    // page's own buttons, the keys pass already.
    onCanvasFocus: function(event) {
      if (!SonarKeys.cameFromOutside(event.relatedTarget)) return;
      var heading = document.querySelector('h1');
      if (!heading) return;
      heading.tabIndex = -1;
      SonarKeys.focusMoveSeen = performance.now(); // a move of the page's own: no hint
      heading.focus({ preventScroll: true });
      setTimeout(function() {
        if (document.activeElement === heading) Module['canvas'].focus({ preventScroll: true });
      }, SonarKeys.HOP_MS);
    },

    // No element of the page had the focus: it was outside it, or on the
    // page itself (F6 back from the address bar). Not at load, nor by a click.
    cameFromOutside: function(from) {
      if (from && from !== document.body && from !== document.documentElement) return false;
      return SonarKeys.canvasLeft && performance.now() - SonarKeys.pressSeen >= SonarKeys.EXPECTED_FOCUS_MS;
    },

    // The window given the focus back with the page itself focused, as F6
    // from the address bar leaves it: the game takes it, as at load.
    onWindowFocus: function(event) {
      if (event.target === window && SonarKeys.cameFromOutside(document.activeElement)) Module['canvas'].focus({ preventScroll: true });
    },

    start: function() {
      SonarWalkKeys.restore(SonarKeys.taken());
      GLUT.onKeydown = function() {}; // before glutInit adds it: the router types the game
      window.addEventListener('keydown', function(event) {
        if (event.key === SonarKeys.TAB) SonarKeys.focusMoveSeen = performance.now();
        SonarKeys.route(event);
      }, true);
      window.addEventListener('pointerdown', function() { SonarKeys.focusMoveSeen = SonarKeys.pressSeen = performance.now(); }, true);
      Module['canvas'].addEventListener('blur', SonarKeys.onCanvasBlur);
      Module['canvas'].addEventListener('focus', SonarKeys.onCanvasFocus);
      window.addEventListener('focus', SonarKeys.onWindowFocus);
      window.addEventListener('blur', function(event) { if (event.target === window) SonarKeys.windowLeft = true; });
    },
  },
};

mergeInto(LibraryManager.library, LibrarySonarKeys);
