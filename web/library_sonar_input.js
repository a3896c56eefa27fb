// Input beyond the keyboard and the mouse: on-screen buttons on touch
// screens, a long press on the canvas for the menu, and gamepads. Each
// press is posted to the keys' router as the key it stands for, so the menus,
// the Sounds list and the game take it as they take that key, and the game
// cannot tell them apart; holding one repeats as a held key does under X
// (the X server's defaults: 660 ms, then 25 a second).

var LibrarySonarInput = {
  $SonarInput__deps: ['$SonarMenus', '$SonarGameKeys', '$SonarKeys'],
  $SonarInput__postset: 'SonarInput.start();',
  $SonarInput: {
    REPEAT_DELAY_MS: 660,
    REPEAT_INTERVAL_MS: 40,
    LONG_PRESS_MS: 500,
    held: null, // a Map: what is held (a button, a pad's direction) -> its repeat timer

    // Presses the key now and, where the game took it, repeats it while
    // `what` stays held, until a repeat reaches something else (a menu
    // opened meanwhile): a menu is worked press by press.
    hold: function(what, character, device) {
      SonarInput.release(what);
      if (!SonarKeys.post(character, device)) return;
      var repeat = function() {
        if (!SonarKeys.post(character, device, true)) return SonarInput.release(what);
        SonarInput.held.set(what, setTimeout(repeat, SonarInput.REPEAT_INTERVAL_MS));
      };
      SonarInput.held.set(what, setTimeout(repeat, SonarInput.REPEAT_DELAY_MS));
    },

    release: function(what) {
      clearTimeout(SonarInput.held.get(what));
      SonarInput.held.delete(what);
    },

    // The root menu, as the right button opens it; opener is the button it opens from.
    openMenu: function(x, y, fromPress, opener) {
      var id = SonarMenus.gameMenu();
      if (id) SonarMenus.showRoot(id, x, y, fromPress, opener || null);
    },

    // The buttons the page holds: data-key is the character each types,
    // data-walk the way it walks, by the game's walking key for that way.
    startButtons: function() {
      document.querySelectorAll('[data-key], [data-walk]').forEach(function(button) {
        var character = button.getAttribute('data-key') || SonarGameKeys.walkKey(button.getAttribute('data-walk')), pressed = false;
        button.addEventListener('pointerdown', function(event) {
          event.preventDefault(); // no focus change, text selection or emulated mouse events
          button.setPointerCapture(event.pointerId);
          pressed = true;
          SonarInput.hold(button, character, 'button');
        });
        ['pointerup', 'pointercancel', 'lostpointercapture'].forEach(function(type) {
          button.addEventListener(type, function() { SonarInput.release(button); });
        });
        // A keyboard's Enter or space on the focused button presses it once.
        button.addEventListener('click', function(event) {
          if (!pressed && event.detail === 0) SonarKeys.post(character, 'button');
          pressed = false;
        });
      });
      var mazes = document.getElementById('mazes');
      if (!mazes) return;
      var below = function() {
        var box = mazes.getBoundingClientRect();
        return [box.left + window.scrollX, box.bottom + window.scrollY];
      };
      mazes.addEventListener('pointerdown', function(event) {
        event.preventDefault();
        event.stopPropagation();
        SonarInput.openMenu(below()[0], below()[1], true, mazes);
      });
      // Enter or space on the focused button: the menu as the keys open it.
      mazes.addEventListener('click', function(event) {
        if (event.detail === 0) SonarMenus.openGameMenu(mazes);
      });
    },

    // A finger held still on the canvas opens the menu where it is; lifting
    // it then chooses nothing.
    startLongPress: function() {
      var canvas = Module['canvas'], timer = null, start = null;
      var cancel = function() { clearTimeout(timer); timer = null; };
      canvas.addEventListener('pointerdown', function(event) {
        if (event.pointerType !== 'touch') return;
        start = [event.clientX, event.clientY];
        cancel();
        timer = setTimeout(function() {
          timer = null;
          SonarInput.openMenu(start[0] + window.scrollX, start[1] + window.scrollY, true);
        }, SonarInput.LONG_PRESS_MS);
      });
      canvas.addEventListener('pointermove', function(event) {
        if (timer && Math.hypot(event.clientX - start[0], event.clientY - start[1]) > 10) cancel();
      });
      ['pointerup', 'pointercancel'].forEach(function(type) { canvas.addEventListener(type, cancel); });
    },

    // The Gamepad API's standard layout: buttons 12 to 15 are the d-pad,
    // axes 0 and 1 the left stick, 0 the bottom face button, 9 start.
    PAD: {UP: 12, DOWN: 13, LEFT: 14, RIGHT: 15, PING: 0, MENU: 9},
    STICK_DEAD_ZONE: 0.5,
    padWas: [],
    NO_PAD: {buttons: [], axes: []}, // what a pad that went away still holds

    // What a pad holds, by the key each part stands for: a walking key for
    // each way, the space bar for its face button, and its menu button.
    padDirections: function(pad) {
      var pressed = function(i) { return !!(pad.buttons[i] && pad.buttons[i].pressed); };
      var x = pad.axes[0] || 0, y = pad.axes[1] || 0, dead = SonarInput.STICK_DEAD_ZONE, P = SonarInput.PAD;
      var ways = {
        up: pressed(P.UP) || y < -dead, down: pressed(P.DOWN) || y > dead,
        left: pressed(P.LEFT) || x < -dead, right: pressed(P.RIGHT) || x > dead,
      };
      var held = {' ': pressed(P.PING)};
      held[SonarMenus.PAD_MENU] = pressed(P.MENU);
      for (var key in SonarGameKeys.WALKS) held[key] = ways[SonarGameKeys.WALKS[key]];
      return held;
    },

    pollPads: function() {
      var pads = navigator.getGamepads ? navigator.getGamepads() : [];
      for (var i = 0; i < Math.max(pads.length, SonarInput.padWas.length); i++) {
        var now = SonarInput.padDirections(pads[i] || SonarInput.NO_PAD);
        var was = SonarInput.padWas[i] || {};
        for (var name in now) {
          if (now[name] === !!was[name]) continue;
          var what = 'pad' + i + name;
          if (now[name]) SonarInput.hold(what, name, 'pad');
          else SonarInput.release(what);
        }
        SonarInput.padWas[i] = now;
      }
      requestAnimationFrame(SonarInput.pollPads);
    },

    start: function() {
      SonarInput.held = new Map(); // made here: the library's objects are written out as source
      var begin = function() {
        SonarInput.startButtons();
        SonarInput.startLongPress();
        requestAnimationFrame(SonarInput.pollPads);
      };
      if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', begin);
      else begin();
      // A window that lost the focus may never see a release: nothing stays held.
      window.addEventListener('blur', function() {
        SonarInput.held.forEach(clearTimeout);
        SonarInput.held.clear();
      });
    },
  },
};

mergeInto(LibraryManager.library, LibrarySonarInput);
