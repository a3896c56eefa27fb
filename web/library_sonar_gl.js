// The immediate-mode GL calls the game makes, drawn straight on WebGL 1
// without Emscripten's GL emulation (which rejects GL_POLYGON and warns on
// the console): GL's rules for aliased points, GL_POLYGON as a fan, and
// consecutive points gathered into one draw call, since a draw call per
// point is what makes a browser slow, not the points. With the low-vision
// view on, echo dots, ring points and the goal as library_sonar_low_vision.js has them.

var LibrarySonarGL = {
  $SonarGL__deps: ['glutPostRedisplay', '$SonarLowVision'],
  $SonarGL: {
    GL_POINTS: 0x0000,
    GL_TRIANGLES: 0x0004,
    GL_TRIANGLE_FAN: 0x0006,
    GL_POLYGON: 0x0009,
    GL_MODELVIEW: 0x1700,
    GL_PROJECTION: 0x1701,

    gl: null,
    uniforms: {},
    FLOATS: 6,          // x, y, red, green, blue, point size
    CAPACITY: 65536,    // vertices held before a draw is forced
    data: null,
    count: 0,           // vertices gathered
    drawMode: -1,       // their primitive
    red: 1, green: 1, blue: 1,
    pointSize: 1,
    matrixMode: 0x1700,
    matrices: {},
    viewport: [0, 0, 0, 0],
    clearColour: [0, 0, 0, 0],

    // A line or polygon cannot be drawn in parts: the page leaves out what is
    // past it and says so once, not every frame; the test page throws instead.
    overflow: function() {
      console.error('Sonar Maze: a primitive past ' + SonarGL.CAPACITY + ' vertices, drawn without the rest');
      SonarGL.overflow = function() {};
    },

    // Aliased points as GL draws them: a square of the size, centred on the
    // pixel that holds the vertex for odd sizes, on the nearest pixel corner
    // for even ones.
    VERTEX_SHADER:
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
      '}',
    // WebGL 1 promises fragment shaders mediump only; highp where it exists.
    FRAGMENT_SHADER:
      '#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision mediump float;\n#endif\n' +
      'varying vec3 colour;' +
      'void main() { gl_FragColor = vec4(colour, 1.0); }',

    // The program, or null with the compiler's or linker's log on the console.
    program: function(gl) {
      var program = gl.createProgram();
      var stages = [[gl.VERTEX_SHADER, SonarGL.VERTEX_SHADER, 'vertex'],
                    [gl.FRAGMENT_SHADER, SonarGL.FRAGMENT_SHADER, 'fragment']];
      for (var i = 0; i < stages.length; i++) {
        var shader = gl.createShader(stages[i][0]);
        gl.shaderSource(shader, stages[i][1]);
        gl.compileShader(shader);
        if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) {
          console.error('Sonar Maze: the ' + stages[i][2] + ' shader did not compile: ' + gl.getShaderInfoLog(shader));
          return null;
        }
        gl.attachShader(program, shader);
      }
      gl.bindAttribLocation(program, 0, 'position');
      gl.bindAttribLocation(program, 1, 'colourSize');
      gl.linkProgram(program);
      if (!gl.getProgramParameter(program, gl.LINK_STATUS)) {
        console.error('Sonar Maze: the shaders did not link: ' + gl.getProgramInfoLog(program));
        return null;
      }
      return program;
    },

    // False when the shaders cannot be built; the page says so then.
    start: function(gl) {
      SonarGL.gl = gl;
      SonarGL.data = new Float32Array(SonarGL.CAPACITY * SonarGL.FLOATS);
      SonarGL.matrices[SonarGL.GL_MODELVIEW] = SonarGL.identity();
      SonarGL.matrices[SonarGL.GL_PROJECTION] = SonarGL.identity();
      SonarGL.viewport = [0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight];
      if (!SonarGL.build(gl)) return false;
      SonarGL.surviveLoss(gl);
      return true;
    },

    // A lost context (a phone's browser sent to the background, a GPU reset)
    // comes back empty: build what it held again, then draw the frame again,
    // as GLUT redraws a window that was covered.
    surviveLoss: function(gl) {
      gl.canvas.addEventListener('webglcontextlost', function(event) { event.preventDefault(); });
      gl.canvas.addEventListener('webglcontextrestored', function() {
        if (!SonarGL.build(gl)) return;
        gl.viewport.apply(gl, SonarGL.viewport);
        gl.clearColor.apply(gl, SonarGL.clearColour);
        _glutPostRedisplay();
      });
    },

    // The program and the vertex buffer, in the current context.
    build: function(gl) {
      var program = SonarGL.program(gl);
      if (!program) return false;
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
      return true;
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
                            SonarGL.multiply(SonarGL.matrices[SonarGL.GL_PROJECTION],
                                             SonarGL.matrices[SonarGL.GL_MODELVIEW]));
        gl.uniform4fv(SonarGL.uniforms.viewport, SonarGL.viewport);
        gl.uniform1i(SonarGL.uniforms.points, SonarGL.drawMode === SonarGL.GL_POINTS);
        gl.bufferSubData(gl.ARRAY_BUFFER, 0, SonarGL.data.subarray(0, count * SonarGL.FLOATS));
        gl.drawArrays(SonarGL.drawMode, 0, count);
      }
      SonarGL.count = 0;
    },

    // Boxes [x0, y0, x1, y1] filled in the current colour, as two triangles each.
    fillBoxes: function(boxes) {
      var mode = SonarGL.drawMode, d = SonarGL.data;
      SonarGL.drawMode = SonarGL.GL_TRIANGLES;
      boxes.forEach(function(box) {
        [[0, 1], [2, 1], [2, 3], [0, 1], [2, 3], [0, 3]].forEach(function(corner) {
          var i = SonarGL.count++ * SonarGL.FLOATS;
          d[i] = box[corner[0]]; d[i + 1] = box[corner[1]];
          d[i + 2] = SonarGL.red; d[i + 3] = SonarGL.green; d[i + 4] = SonarGL.blue; d[i + 5] = 1;
        });
      });
      SonarGL.draw();
      SonarGL.drawMode = mode;
    },
  },

  glBegin__deps: ['$SonarGL'],
  glBegin: function(mode) {
    // The game's polygons are convex, so a fan fills them alike.
    if (mode === SonarGL.GL_POLYGON) mode = SonarGL.GL_TRIANGLE_FAN;
    // Points join the points before them; every other primitive draws alone.
    if (mode !== SonarGL.GL_POINTS || SonarGL.drawMode !== SonarGL.GL_POINTS) SonarGL.draw();
    SonarGL.drawMode = mode;
  },

  glEnd__deps: ['$SonarGL'],
  glEnd: function() {
    if (SonarGL.drawMode === SonarGL.GL_POINTS) return;
    var bands = SonarLowVision.on && SonarLowVision.goalBands(SonarGL.drawMode, SonarGL.data, SonarGL.count, SonarGL.FLOATS);
    SonarGL.draw();
    // WebGL's lines are one pixel wide at most: the thick outline is boxes.
    if (bands) SonarGL.fillBoxes(bands);
  },

  glVertex2f__deps: ['$SonarGL'],
  glVertex2f: function(x, y) {
    if (SonarGL.count === SonarGL.CAPACITY) {
      if (SonarGL.drawMode !== SonarGL.GL_POINTS) return SonarGL.overflow(); // no primitive of the game comes near this size
      SonarGL.draw();
    }
    var d = SonarGL.data, i = SonarGL.count * SonarGL.FLOATS;
    d[i] = x; d[i + 1] = y; d[i + 2] = SonarGL.red; d[i + 3] = SonarGL.green; d[i + 4] = SonarGL.blue;
    d[i + 5] = SonarGL.pointSize;
    if (SonarLowVision.on && SonarGL.drawMode === SonarGL.GL_POINTS) SonarLowVision.enlargePoint(d, i);
    SonarGL.count++;
  },

  glVertex2i__deps: ['glVertex2f'],
  glVertex2i: function(x, y) { _glVertex2f(x, y); },

  glColor3f__deps: ['$SonarGL'],
  glColor3f: function(r, g, b) { SonarGL.red = r; SonarGL.green = g; SonarGL.blue = b; },

  glPointSize__deps: ['$SonarGL'],
  glPointSize: function(size) { SonarGL.pointSize = size; },

  glClearColor__deps: ['$SonarGL'],
  glClearColor: function(r, g, b, a) {
    SonarGL.draw();
    SonarGL.clearColour = [r, g, b, a];
    SonarGL.gl.clearColor(r, g, b, a);
  },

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

mergeInto(LibraryManager.library, LibrarySonarGL);
