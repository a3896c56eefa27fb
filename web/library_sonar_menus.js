// GLUT's pop-up menus, which Emscripten's GLUT lacks: DOM menus at the
// pointer, opened by the attached mouse button. An entry is chosen by
// releasing a button over it, after a click or a press-drag-release; opening
// a sub-menu, Escape, a click elsewhere or leaving the window chooses nothing.

var LibrarySonarMenus = {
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

    show: function(id, x, y, depth) {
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
          SonarMenus.close();
          {{{ makeDynCall('vi', 'menu.callback') }}}(entry.value);
        });
        el.appendChild(item);
      });
      el.addEventListener('mousedown', function(event) { event.stopPropagation(); });
      el.addEventListener('contextmenu', function(event) { event.preventDefault(); });
      el.style.left = x + 'px';
      el.style.top = y + 'px';
      document.body.appendChild(el);
      SonarMenus.open.push(el);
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
