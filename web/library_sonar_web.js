// What the browser's GLUT and GL lack for this game, on top of Emscripten's
// GLUT (which keeps the keyboard, the idle and display scheduling and the
// main loop):
// - pop-up menus on a mouse button, as GLUT has them;
// - a single-buffered window whose frame stays on the canvas;
// - the immediate-mode GL calls the game makes, drawn straight on WebGL with
//   GL's rules for aliased points, GL_POLYGON as a fan, and consecutive
//   points gathered into one draw call (a draw call per point is what makes
//   a browser slow, not the points).

var LibrarySonarWeb = {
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

  // A single colour buffer with no smoothing: what a frame draws stays on the
  // canvas until the next frame clears it. Opaque, as a window is.
  glutCreateWindow__deps: ['$Browser', '$GL', '$GLUT', '$SonarGL'],
  glutCreateWindow: function(title) {
    document.title = UTF8ToString(title);
    Module.ctx = Browser.createContext(Module['canvas'], true, true,
      {antialias: false, alpha: false, depth: false, stencil: false, preserveDrawingBuffer: true});
    if (!Module.ctx) return 0;
    SonarGL.start(GLctx);
    // The character a key types, as an X server would give it.
    GLUT.getASCIIKey = function(event) {
      if (event.ctrlKey || event.altKey || event.metaKey) return null;
      var named = {Enter: 13, Escape: 27, Tab: 9, Backspace: 8, Delete: 127};
      if (event.key in named) return named[event.key];
      if (event.key.length === 1 && event.key.charCodeAt(0) < 256) return event.key.charCodeAt(0);
      return null;
    };
    return 1;
  },

  // One chain of idle calls at a time, however often the callback is
  // removed and registered again.
  glutIdleFunc__deps: ['$GLUT'],
  glutIdleFunc: function(func) {
    GLUT.idleFunc = func;
    function step() {
      GLUT.idleScheduled = false;
      if (!GLUT.idleFunc) return;
      {{{ makeDynCall('v', 'GLUT.idleFunc') }}}();
      if (GLUT.idleFunc && !GLUT.idleScheduled) {
        GLUT.idleScheduled = true;
        setTimeout(step, 0);
      }
    }
    if (func && !GLUT.idleScheduled) {
      GLUT.idleScheduled = true;
      setTimeout(step, 0);
    }
  },

  $SonarGL: {
    gl: null,
    uniforms: {},
    FLOATS: 6,          // x, y, red, green, blue, point size
    CAPACITY: 65536,    // vertices held before a draw is forced
    data: null,
    count: 0,           // vertices gathered
    drawMode: -1,       // their primitive
    red: 1, green: 1, blue: 1,
    pointSize: 1,
    matrixMode: 0x1700, // GL_MODELVIEW
    matrices: {},
    viewport: [0, 0, 0, 0],

    start: function(gl) {
      SonarGL.gl = gl;
      SonarGL.data = new Float32Array(SonarGL.CAPACITY * SonarGL.FLOATS);
      SonarGL.matrices[0x1700] = SonarGL.identity();
      SonarGL.matrices[0x1701] = SonarGL.identity(); // GL_PROJECTION
      SonarGL.viewport = [0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight];
      // Aliased points as GL draws them: a square of the size, centred on the
      // pixel that holds the vertex for odd sizes, on the nearest pixel
      // corner for even ones.
      var vertex =
        'attribute vec2 position; attribute vec4 colourSize;' +
        'uniform mat4 transform; uniform vec4 viewport; uniform bool points;' +
        'varying vec3 colour;' +
        'void main() {' +
        '  vec4 clip = transform * vec4(position, 0.0, 1.0);' +
        '  if (points) {' +
        '    vec2 window = (clip.xy / clip.w + 1.0) * 0.5 * viewport.zw + viewport.xy;' +
        '    float size = max(floor(colourSize.w + 0.5), 1.0);' +
        // a hair over, so a vertex on a pixel corner stays on it whatever the rounding
        '    vec2 centre = mod(size, 2.0) == 1.0 ? floor(window + 1.0 / 1024.0) + 0.5' +
        '                                        : floor(window + 0.5 + 1.0 / 1024.0);' +
        '    clip = vec4(((centre - viewport.xy) / viewport.zw * 2.0 - 1.0), 0.0, 1.0);' +
        '    gl_PointSize = size;' +
        '  }' +
        '  gl_Position = clip;' +
        '  colour = clamp(colourSize.rgb, 0.0, 1.0);' +
        '}';
      var fragment =
        'precision highp float; varying vec3 colour;' +
        'void main() { gl_FragColor = vec4(colour, 1.0); }';
      var program = gl.createProgram();
      [[gl.VERTEX_SHADER, vertex], [gl.FRAGMENT_SHADER, fragment]].forEach(function(stage) {
        var shader = gl.createShader(stage[0]);
        gl.shaderSource(shader, stage[1]);
        gl.compileShader(shader);
        gl.attachShader(program, shader);
      });
      gl.bindAttribLocation(program, 0, 'position');
      gl.bindAttribLocation(program, 1, 'colourSize');
      gl.linkProgram(program);
      gl.useProgram(program);
      ['transform', 'viewport', 'points'].forEach(function(name) {
        SonarGL.uniforms[name] = gl.getUniformLocation(program, name);
      });
      gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
      gl.bufferData(gl.ARRAY_BUFFER, SonarGL.data.byteLength, gl.DYNAMIC_DRAW);
      gl.enableVertexAttribArray(0);
      gl.enableVertexAttribArray(1);
      gl.vertexAttribPointer(0, 2, gl.FLOAT, false, SonarGL.FLOATS * 4, 0);
      gl.vertexAttribPointer(1, 4, gl.FLOAT, false, SonarGL.FLOATS * 4, 8);
    },

    identity: function() {
      return new Float32Array([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]);
    },

    // a times b, both column-major as GL keeps them
    multiply: function(a, b) {
      var product = new Float32Array(16);
      for (var c = 0; c < 4; c++)
        for (var r = 0; r < 4; r++)
          for (var k = 0; k < 4; k++) product[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
      return product;
    },

    // Draws what has been gathered; called before anything that changes how
    // it would be drawn.
    draw: function() {
      var gl = SonarGL.gl, count = SonarGL.count;
      if (count > 0) {
        gl.uniformMatrix4fv(SonarGL.uniforms.transform, false,
                            SonarGL.multiply(SonarGL.matrices[0x1701], SonarGL.matrices[0x1700]));
        gl.uniform4fv(SonarGL.uniforms.viewport, SonarGL.viewport);
        gl.uniform1i(SonarGL.uniforms.points, SonarGL.drawMode === 0);
        gl.bufferSubData(gl.ARRAY_BUFFER, 0, SonarGL.data.subarray(0, count * SonarGL.FLOATS));
        gl.drawArrays(SonarGL.drawMode, 0, count);
      }
      SonarGL.count = 0;
    },
  },

  glBegin__deps: ['$SonarGL'],
  glBegin: function(mode) {
    if (mode === 9) mode = 6; // GL_POLYGON: the game's polygons are convex, so a fan fills them alike
    // Points join the points before them; every other primitive draws alone.
    if (mode !== 0 || SonarGL.drawMode !== 0) SonarGL.draw();
    SonarGL.drawMode = mode;
  },

  glEnd__deps: ['$SonarGL'],
  glEnd: function() {
    if (SonarGL.drawMode !== 0) SonarGL.draw();
  },

  glVertex2f__deps: ['$SonarGL'],
  glVertex2f: function(x, y) {
    if (SonarGL.count === SonarGL.CAPACITY) {
      if (SonarGL.drawMode !== 0) return; // no primitive of the game comes near this size
      SonarGL.draw();
    }
    var d = SonarGL.data, i = SonarGL.count * SonarGL.FLOATS;
    d[i] = x; d[i + 1] = y; d[i + 2] = SonarGL.red; d[i + 3] = SonarGL.green; d[i + 4] = SonarGL.blue;
    d[i + 5] = SonarGL.pointSize;
    SonarGL.count++;
  },

  glVertex2i__deps: ['glVertex2f'],
  glVertex2i: function(x, y) { _glVertex2f(x, y); },

  glColor3f__deps: ['$SonarGL'],
  glColor3f: function(r, g, b) { SonarGL.red = r; SonarGL.green = g; SonarGL.blue = b; },

  glPointSize__deps: ['$SonarGL'],
  glPointSize: function(size) { SonarGL.pointSize = size; },

  glClearColor__deps: ['$SonarGL'],
  glClearColor: function(r, g, b, a) { SonarGL.draw(); SonarGL.gl.clearColor(r, g, b, a); },

  glClear__deps: ['$SonarGL'],
  glClear: function(mask) { SonarGL.draw(); SonarGL.gl.clear(mask); },

  glFlush__deps: ['$SonarGL'],
  glFlush: function() { SonarGL.draw(); SonarGL.gl.flush(); },

  glFinish__deps: ['$SonarGL'],
  glFinish: function() { SonarGL.draw(); SonarGL.gl.finish(); },

  glViewport__deps: ['$SonarGL'],
  glViewport: function(x, y, width, height) {
    SonarGL.draw();
    SonarGL.viewport = [x, y, width, height];
    SonarGL.gl.viewport(x, y, width, height);
  },

  glMatrixMode__deps: ['$SonarGL'],
  glMatrixMode: function(mode) { SonarGL.matrixMode = mode; },

  glLoadIdentity__deps: ['$SonarGL'],
  glLoadIdentity: function() {
    SonarGL.draw();
    SonarGL.matrices[SonarGL.matrixMode] = SonarGL.identity();
  },

  gluOrtho2D__deps: ['$SonarGL'],
  gluOrtho2D: function(left, right, bottom, top) {
    SonarGL.draw();
    var o = SonarGL.identity();
    o[0] = 2 / (right - left);
    o[5] = 2 / (top - bottom);
    o[10] = -1;
    o[12] = -(right + left) / (right - left);
    o[13] = -(top + bottom) / (top - bottom);
    SonarGL.matrices[SonarGL.matrixMode] = SonarGL.multiply(SonarGL.matrices[SonarGL.matrixMode], o);
  },
};

mergeInto(LibraryManager.library, LibrarySonarWeb);
