// GLUT's pop-up menus, which Emscripten's GLUT lacks: DOM menus at the
// pointer, opened by the attached mouse button. An entry is chosen by
// releasing a button over it, after a click or a press-drag-release; opening
// a sub-menu, Escape, a click elsewhere or leaving the window chooses nothing.
// The keyboard has them too, as a WAI-ARIA menu: Shift+F10 or the
// context-menu key opens the menu at the player with the focus on its first
// entry; arrows move, Enter or space chooses, Escape closes the menu it is
// in. The page's key router (library_sonar_keys.js) hands them the keys.

var LibrarySonarMenus = {
  $SonarMenus__deps: ['$SonarState', '$SonarGameKeys'],
  $SonarMenus: {
    menus: [],      // menu id n is menus[n - 1]: {callback, entries: [{label, value, subMenu}]}
    current: 0,
    attached: {},   // mouse button -> menu id
    open: [],       // the open menu elements, root first
    opener: null,   // the control that opened the root menu, if any: the focus goes back there
    GLUT_RIGHT_BUTTON: 2,
    ROOT_NAME: 'Mazes', // what a screen reader calls the root menu, as the page's button does
    KEY: {UP: 'ArrowUp', DOWN: 'ArrowDown', LEFT: 'ArrowLeft', RIGHT: 'ArrowRight', ENTER: 'Enter', SPACE: ' ',
          TAB: 'Tab', ESCAPE: 'Escape', CONTEXT_MENU: 'ContextMenu', F10: 'F10'}, // KeyboardEvent.key

    close: function(focusTo) {
      SonarMenus.closeFrom(0, focusTo);
    },

    // A focus inside the menus that close goes to focusTo, else to what
    // opened the innermost menu left (an entry, or the root's opener), else
    // back to the canvas.
    closeFrom: function(depth, focusTo) {
      var closing = SonarMenus.open.splice(depth);
      if (!closing.length) return;
      var focused = closing.some(function(el) { return el.contains(document.activeElement); });
      var opener = depth > 0 ? SonarMenus.open[depth - 1].querySelector('[aria-expanded="true"]') : SonarMenus.opener;
      if (depth === 0) SonarMenus.opener = null;
      if (opener && opener.hasAttribute('aria-expanded')) opener.setAttribute('aria-expanded', 'false');
      if (focused) (focusTo || opener || Module['canvas']).focus({preventScroll: true});
      closing.forEach(function(el) { el.remove(); });
    },

    // After a choice the game is played on: the focus goes to the canvas.
    choose: function(menu, entry) {
      SonarMenus.close(Module['canvas']);
      SonarState.choseEntry(entry.label);
      {{{ makeDynCall('vi', 'menu.callback') }}}(entry.value);
    },

    // Opens the sub-menu of `item` beside it.
    openSubMenu: function(item, entry, depth) {
      var box = item.getBoundingClientRect();
      SonarMenus.show(entry.subMenu, box.right + window.scrollX, box.top + window.scrollY, depth + 1);
      item.setAttribute('aria-expanded', 'true');
      SonarMenus.open[depth + 1].setAttribute('aria-labelledby', item.id);
    },

    // Roving focus: only the focused entry of a menu can be tabbed to.
    focusEntry: function(el, index) {
      var items = el.children, n = items.length, i = (index + n) % n;
      for (var k = 0; k < n; k++) items[k].tabIndex = k === i ? 0 : -1;
      items[i].focus({preventScroll: true});
    },

    // The menus' responder: an open menu takes every key while the focus is
    // in it, and Escape from anywhere; Shift+F10 or the context-menu key,
    // while the game has the keys, opens one. Returns whether it took the key.
    onKey: function(event) {
      if (event.device === 'pad') return SonarMenus.onPadKey(event);
      for (var depth = SonarMenus.open.length - 1; depth >= 0; depth--) {
        if (SonarMenus.open[depth].contains(document.activeElement)) {
          SonarMenus.onMenuKey(event, SonarMenus.open[depth], depth);
          return true;
        }
      }
      if (event.key === SonarMenus.KEY.ESCAPE && SonarMenus.open.length) {
        SonarMenus.close();
        event.preventDefault();
        return true;
      }
      return SonarMenus.onOpenKey(event);
    },

    // The menu pattern's keys, on the menu the focus is in.
    onMenuKey: function(event, el, depth) {
      var items = Array.prototype.slice.call(el.children);
      var at = items.indexOf(document.activeElement);
      if (at < 0) return;
      var item = items[at], entry = item.entry;
      var key = event.key, K = SonarMenus.KEY;
      if (key === K.DOWN || key === K.UP) {
        SonarMenus.focusEntry(el, at + (key === K.DOWN ? 1 : -1));
      } else if (entry.subMenu && (key === K.RIGHT || key === K.ENTER || key === K.SPACE)) {
        SonarMenus.openSubMenu(item, entry, depth);
        SonarMenus.focusEntry(SonarMenus.open[depth + 1], 0);
      } else if (!entry.subMenu && (key === K.ENTER || key === K.SPACE)) {
        SonarMenus.choose(item.menu, entry);
      } else if ((key === K.LEFT && depth > 0) || key === K.ESCAPE) {
        SonarMenus.closeFrom(depth); // a sub-menu gives the focus back to its entry
      } else if (key === K.TAB) {
        // The focus leaves as from the canvas, and the menu closes behind it.
        Module['canvas'].focus({preventScroll: true});
        SonarMenus.close();
        return;
      } else {
        return;
      }
      event.preventDefault();
    },

    // Shift+F10 or the context-menu key, while the game has the keys, opens
    // the menu of the right button.
    onOpenKey: function(event) {
      var opens = event.key === SonarMenus.KEY.CONTEXT_MENU ||
                  (event.key === SonarMenus.KEY.F10 && event.shiftKey && !event.ctrlKey && !event.altKey && !event.metaKey);
      if (!opens || !SonarGameKeys.gameHasKeys() || !SonarMenus.openGameMenu(null)) return false;
      event.preventDefault(); // nor the browser's own menu
      return true;
    },

    // The game's menu, however a key or a pad asks for it: at the player
    // (the canvas's centre), the focus on its first entry. opener is the
    // control it opened from, which gets the focus back; none, the canvas.
    openGameMenu: function(opener) {
      var id = SonarMenus.gameMenu();
      if (!id) return false;
      var box = Module['canvas'].getBoundingClientRect();
      SonarMenus.showFocused(id, box.left + box.width / 2 + window.scrollX, box.top + box.height / 2 + window.scrollY, opener);
      return true;
    },

    // A root menu opened by a key, with the focus on its first entry;
    // opener is the control it opened from, whose aria-expanded it keeps.
    showFocused: function(id, x, y, opener) {
      SonarMenus.showRoot(id, x, y, false, opener);
      SonarMenus.focusEntry(SonarMenus.open[0], 0);
    },

    showRoot: function(id, x, y, fromPress, opener) {
      SonarMenus.show(id, x, y, 0, fromPress);
      SonarMenus.opener = opener;
      if (opener) opener.setAttribute('aria-expanded', 'true');
    },

    // The menu the game attaches to the right button, the one every other
    // way in opens.
    gameMenu: function() {
      return SonarMenus.attached[SonarMenus.GLUT_RIGHT_BUTTON];
    },

    // fromPress: opened by a press that is still held (a long press, a
    // button), whose release must choose nothing.
    show: function(id, x, y, depth, fromPress) {
      SonarMenus.closeFrom(depth);
      var menu = SonarMenus.menus[id - 1];
      var el = document.createElement('div');
      el.className = 'glut-menu';
      el.setAttribute('role', 'menu');
      if (depth === 0) el.setAttribute('aria-label', SonarMenus.ROOT_NAME);
      menu.entries.forEach(function(entry, index) {
        var item = document.createElement('div');
        item.className = 'glut-menu-entry' + (entry.subMenu ? ' glut-submenu' : '');
        item.setAttribute('role', 'menuitem');
        item.id = 'glut-menu-' + depth + '-' + index;
        item.tabIndex = index === 0 ? 0 : -1;
        if (entry.subMenu) {
          item.setAttribute('aria-haspopup', 'menu');
          item.setAttribute('aria-expanded', 'false');
        }
        item.textContent = entry.label;
        item.entry = entry;
        item.menu = menu;
        item.addEventListener('mouseenter', function() {
          el.querySelectorAll('.glut-open').forEach(function(other) { other.classList.remove('glut-open'); });
          if (entry.subMenu) {
            item.classList.add('glut-open'); // stays lit while its sub-menu is in use
            SonarMenus.openSubMenu(item, entry, depth);
          } else {
            SonarMenus.closeFrom(depth + 1);
          }
        });
        // Choosing is releasing a button over the entry, after a click or a drag.
        item.addEventListener('mouseup', function(event) {
          event.stopPropagation();
          if (entry.subMenu) return; // opening a sub-menu calls nothing
          if (el.ignoreRelease) { el.ignoreRelease = false; return; }
          SonarMenus.choose(menu, entry);
        });
        el.appendChild(item);
      });
      el.addEventListener('mousedown', function(event) { event.stopPropagation(); el.ignoreRelease = false; });
      el.addEventListener('contextmenu', function(event) { event.preventDefault(); });
      el.ignoreRelease = !!fromPress;
      el.style.left = x + 'px';
      el.style.top = y + 'px';
      // Inside the page's main landmark, where a screen reader looks for it.
      (document.querySelector('main') || document.body).appendChild(el);
      SonarMenus.keepOnScreen(el);
      SonarMenus.open.push(el);
    },

    // Where a menu would leave the window, it moves in from that edge. The
    // root element's size is the window's: on a phone, innerWidth grows with
    // whatever sticks out, the menu included.
    keepOnScreen: function(el) {
      var box = el.getBoundingClientRect(), view = document.documentElement;
      var left = parseFloat(el.style.left), top = parseFloat(el.style.top);
      if (box.right > view.clientWidth) left -= box.right - view.clientWidth;
      if (box.bottom > view.clientHeight) top -= box.bottom - view.clientHeight;
      el.style.left = Math.max(left, window.scrollX) + 'px';
      el.style.top = Math.max(top, window.scrollY) + 'px';
    },

    // The game's one sub-menu lists its mazes: the page names each maze by its entry there.
    learnMazes: function(id) {
      var sub = SonarMenus.menus[id - 1].entries.filter(function(entry) { return entry.subMenu; })[0];
      if (sub) SonarState.learnedMazes(SonarMenus.menus[sub.subMenu - 1].entries.map(function(entry) { return entry.label; }));
    },

    PAD_MENU: 'menu', // what a pad's start button posts

    // A pad's start button opens and closes the game's menu; in an open
    // menu its other presses work it as the keyboard does.
    onPadKey: function(event) {
      if (event.key === SonarMenus.PAD_MENU) {
        if (SonarMenus.open.length) SonarMenus.close();
        else SonarMenus.openGameMenu(null);
        return true;
      }
      if (!SonarMenus.open.length) return false;
      if (!event.repeat) SonarMenus.padPress(event.key);
      return true;
    },

    // In a menu the mouse opened, which has no focus yet, a pad's first press
    // focuses the first entry.
    padPress: function(key) {
      var depth = SonarMenus.open.length - 1;
      while (depth >= 0 && !SonarMenus.open[depth].contains(document.activeElement)) depth--;
      if (depth < 0) {
        SonarMenus.focusEntry(SonarMenus.open[SonarMenus.open.length - 1], 0);
        return;
      }
      SonarMenus.onMenuKey({key: SonarGameKeys.menuKey(key), preventDefault: function() {}}, SonarMenus.open[depth], depth);
    },

    listen: function() {
      var canvas = Module['canvas'];
      canvas.addEventListener('contextmenu', function(event) { event.preventDefault(); });
      canvas.addEventListener('mousedown', function(event) {
        var id = SonarMenus.attached[event.button];
        if (!id) return;
        event.preventDefault();
        event.stopPropagation();
        // One pixel off the pointer, so the release of this press chooses nothing.
        SonarMenus.show(id, event.pageX + 1, event.pageY + 1, 0);
      });
      window.addEventListener('mousedown', function() { SonarMenus.close(); });
      window.addEventListener('blur', function() { SonarMenus.close(); });
    },
  },

  glutCreateMenu__deps: ['$SonarMenus'],
  glutCreateMenu: function(callback) {
    SonarMenus.menus.push({callback: callback, entries: []});
    SonarMenus.current = SonarMenus.menus.length;
    return SonarMenus.current;
  },

  glutAddMenuEntry__deps: ['$SonarMenus'],
  glutAddMenuEntry: function(label, value) {
    SonarMenus.menus[SonarMenus.current - 1].entries.push({label: UTF8ToString(label), value: value});
  },

  glutAddSubMenu__deps: ['$SonarMenus'],
  glutAddSubMenu: function(label, subMenu) {
    SonarMenus.menus[SonarMenus.current - 1].entries.push({label: UTF8ToString(label), subMenu: subMenu});
  },

  glutAttachMenu__deps: ['$SonarMenus'],
  glutAttachMenu: function(button) {
    if (!Object.keys(SonarMenus.attached).length) SonarMenus.listen();
    SonarMenus.attached[button] = SonarMenus.current;
    SonarMenus.learnMazes(SonarMenus.current);
  },
};

mergeInto(LibraryManager.library, LibrarySonarMenus);
