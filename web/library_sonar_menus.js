// GLUT's pop-up menus, which Emscripten's GLUT lacks: DOM menus at the
// pointer, opened by the attached mouse button. An entry is chosen by
// releasing a button over it, after a click or a press-drag-release; opening
// a sub-menu, Escape, a click elsewhere or leaving the window chooses nothing.

var LibrarySonarMenus = {
  $SonarMenus__deps: ['$SonarState'],
  $SonarMenus: {
    menus: [],      // menu id n is menus[n - 1]: {callback, entries: [{label, value, subMenu}]}
    current: 0,
    attached: {},   // mouse button -> menu id
    open: [],       // the open menu elements, root first

    close: function() {
      SonarMenus.open.forEach(function(el) { el.remove(); });
      SonarMenus.open = [];
    },

    closeFrom: function(depth) {
      SonarMenus.open.splice(depth).forEach(function(el) { el.remove(); });
    },

    // fromPress: opened by a press that is still held (a long press, a
    // button), whose release must choose nothing.
    show: function(id, x, y, depth, fromPress) {
      SonarMenus.closeFrom(depth);
      var menu = SonarMenus.menus[id - 1];
      var el = document.createElement('div');
      el.className = 'glut-menu';
      el.setAttribute('role', 'menu');
      menu.entries.forEach(function(entry) {
        var item = document.createElement('div');
        item.className = 'glut-menu-entry' + (entry.subMenu ? ' glut-submenu' : '');
        item.setAttribute('role', 'menuitem');
        item.textContent = entry.label;
        item.addEventListener('mouseenter', function() {
          el.querySelectorAll('.glut-open').forEach(function(other) { other.classList.remove('glut-open'); });
          if (entry.subMenu) {
            item.classList.add('glut-open'); // stays lit while its sub-menu is in use
            var box = item.getBoundingClientRect();
            SonarMenus.show(entry.subMenu, box.right + window.scrollX, box.top + window.scrollY, depth + 1);
          } else {
            SonarMenus.closeFrom(depth + 1);
          }
        });
        // Choosing is releasing a button over the entry, after a click or a drag.
        item.addEventListener('mouseup', function(event) {
          event.stopPropagation();
          if (entry.subMenu) return; // opening a sub-menu calls nothing
          if (el.ignoreRelease) { el.ignoreRelease = false; return; }
          SonarMenus.close();
          SonarState.choseEntry(entry.label);
          {{{ makeDynCall('vi', 'menu.callback') }}}(entry.value);
        });
        el.appendChild(item);
      });
      el.addEventListener('mousedown', function(event) { event.stopPropagation(); el.ignoreRelease = false; });
      el.addEventListener('contextmenu', function(event) { event.preventDefault(); });
      el.ignoreRelease = !!fromPress;
      el.style.left = x + 'px';
      el.style.top = y + 'px';
      document.body.appendChild(el);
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

    // A gamepad walks the open menus: up and down ('w', 's') light an entry
    // of the innermost, right ('d') or the face button (' ') opens a lit
    // sub-menu, the face button chooses a lit entry, left ('a') closes the
    // innermost sub-menu. The entries' own mouse handlers do the rest.
    step: function(direction) {
      var menu = SonarMenus.open[SonarMenus.open.length - 1];
      if (!menu) return;
      var items = Array.prototype.slice.call(menu.children);
      var lit = items.findIndex(function(item) { return item.classList.contains('glut-lit'); });
      var light = function(i) {
        items.forEach(function(item) { item.classList.remove('glut-lit'); });
        items[i].classList.add('glut-lit');
      };
      if (direction === 'w' || direction === 's') {
        light(((lit < 0 ? (direction === 's' ? -1 : 0) : lit) + (direction === 's' ? 1 : -1) + items.length) % items.length);
      } else if (direction === 'a' && SonarMenus.open.length > 1) {
        SonarMenus.closeFrom(SonarMenus.open.length - 1);
      } else if ((direction === 'd' || direction === ' ') && lit >= 0) {
        if (items[lit].classList.contains('glut-submenu')) {
          items[lit].dispatchEvent(new MouseEvent('mouseenter'));
          SonarMenus.step('s');
        } else if (direction === ' ') {
          menu.ignoreRelease = false;
          items[lit].dispatchEvent(new MouseEvent('mouseup', {bubbles: true}));
        }
      }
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

  // Before GLUT's own key handler, so that Escape closes an open menu and
  // reaches nothing else.
  $SonarMenus__postset: 'window.addEventListener("keydown", function(event) {' +
    '  if (event.key === "Escape" && SonarMenus.open.length) {' +
    '    SonarMenus.close(); event.preventDefault(); event.stopImmediatePropagation();' +
    '  }' +
    '}, true);',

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
  },
};

mergeInto(LibraryManager.library, LibrarySonarMenus);
