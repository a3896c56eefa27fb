// The page's layout: the canvas keeps its 640 x 480 drawing buffer and the
// game's window its size, while on screen it is scaled to the largest size
// that fits beside the controls, at 4:3, with whole-number factors above 1.
// Touch screens get the on-screen controls and a page that never scrolls; a
// desktop with a mouse gets the page as it always was, 1:1 where it fits.
(function() {
  var WIDTH = 640, HEIGHT = 480, MARGIN = 8;
  var root = document.documentElement, canvas = document.getElementById('canvas');
  var controls = document.getElementById('controls'), main = document.querySelector('main');
  var sounds = ['sound', 'sounds', 'settings-open'].map(function(id) { return document.getElementById(id); });
  var bar = document.querySelector('.bar'), actions = document.querySelector('.actions');
  var results = document.getElementById('results');
  var touch = window.matchMedia('(pointer: coarse)');

  function layout() {
    var onTouch = touch.matches;
    root.classList.toggle('touch', onTouch);
    // A screen reader describes the game by what this player has: keys, or the buttons.
    canvas.setAttribute('aria-describedby', onTouch ? 'canvas-buttons' : 'canvas-keys');
    // One Sound, one Sounds and one Settings button: beside the hint with a mouse, among the controls on a touch screen.
    var home = onTouch ? actions : bar;
    sounds.forEach(function(button) { if (button && home && button.parentNode !== home) home.appendChild(button); });
    // The root element's size is the window's; a phone's innerWidth grows with what sticks out.
    var view = { width: root.clientWidth, height: root.clientHeight };
    var landscape = view.width > view.height;
    root.classList.toggle('landscape', onTouch && landscape);
    var room = { width: view.width - 2 * MARGIN, height: view.height - 2 * MARGIN };
    // On a touch screen the results line, once shown, lies across the top: the rest moves below it.
    var above = onTouch && results ? results.offsetHeight : 0;
    main.style.paddingTop = above ? above + MARGIN + 'px' : '';
    if (onTouch) {
      room.height -= above;
      var box = controls.getBoundingClientRect();
      if (landscape) room.width -= box.width + MARGIN;
      else room.height -= box.height + MARGIN;
    } else {
      var style = getComputedStyle(main), hint = bar;
      room.width = view.width - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
      room.height = view.height - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom) -
                    (hint ? hint.getBoundingClientRect().height + parseFloat(style.rowGap || 0) : 0);
    }
    var scale = Math.min(room.width / WIDTH, room.height / HEIGHT);
    // Above 1, whole factors keep every pixel the same size; a desktop stays 1:1.
    scale = onTouch ? (scale >= 1 ? Math.floor(scale) : scale) : Math.min(scale, 1);
    // A style rule, not the canvas's own style, which Emscripten resets when it sizes the canvas.
    root.style.setProperty('--scale', String(scale));
  }

  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', layout);
  if (touch.addEventListener) touch.addEventListener('change', layout);
  if (results && window.ResizeObserver) new ResizeObserver(layout).observe(results);
  layout();
})();
