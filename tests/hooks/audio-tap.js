// The test page's tap on what reaches the speakers, never in the shipped
// page: it runs before the game's script, counts the audio contexts made, and
// connects whatever is connected to a context's destination to a recorder as
// well, so the tests judge the output itself, not what the page believes it
// played. window.sonarAudio:
//   contexts: every AudioContext made; now(): the newest context's clock;
//   end(): the clock time up to which the output is kept;
//   bins(from, to, width): [{time, left, right, apart, peak}] RMS per
//     channel and of their difference (what is not in the middle), and the
//     peak of both, over bins `width` seconds wide of context time;
//   power(from, to, frequency, ear): the output's power at that frequency,
//     in both channels' sum or the one `ear` names;
//   pitch(from, to, low, high, ear): the strongest frequency between low and high (Hz);
//   quiet(seconds): whether the last `seconds` of the output kept were silent;
//   starts: [{when, asked, what}] every source the page started: the clock
//     time it asked for, the clock when it asked, and an oscillator's type
//     or "buffer", to tell an engine that starts a sound late from
//     a page that asks for it late.
(function() {
  var Context = window.AudioContext || window.webkitAudioContext;
  var tap = window.sonarAudio = { contexts: [], blocks: [], starts: [] };
  if (!Context || !window.AudioWorkletNode) return;

  // Copies each quantum of its two inputs and posts them in batches, with the
  // clock time of their first sample. Into arrays made once a batch: Firefox
  // on a busy machine ended a slower process() by its script timeout, and
  // 46 ms of the output were lost.
  var recorder = 'registerProcessor("sonar-tap", class extends AudioWorkletProcessor {' +
    '  constructor() { super(); this.fresh(); }' +
    '  fresh() { this.left = new Float32Array(4096); this.right = new Float32Array(4096); this.n = 0; this.start = -1; }' +
    '  process(inputs) {' +
    '    var input = inputs[0];' +
    '    if (this.start < 0) this.start = currentTime;' +
    '    if (input[0]) { this.left.set(input[0], this.n); this.right.set(input[1] || input[0], this.n); }' +
    '    this.n += 128;' +
    '    if (this.n >= 4096) {' +
    '      this.port.postMessage({ time: this.start, rate: sampleRate, left: this.left, right: this.right }, [this.left.buffer, this.right.buffer]);' +
    '      this.fresh();' +
    '    }' +
    '    return true;' +
    '  }' +
    '});';
  var moduleUrl = URL.createObjectURL(new Blob([recorder], { type: 'application/javascript' }));

  var connect = AudioNode.prototype.connect;
  function tapOf(context) {
    if (!context.sonarTap) {
      context.sonarTap = { node: null, waiting: [] };
      context.audioWorklet.addModule(moduleUrl).then(function() {
        var node = new AudioWorkletNode(context, 'sonar-tap', { numberOfInputs: 1, numberOfOutputs: 1, outputChannelCount: [2],
          channelCount: 2, channelCountMode: 'explicit', channelInterpretation: 'speakers' });
        node.port.onmessage = function(event) { tap.blocks.push(event.data); };
        connect.call(node, context.destination); // silent: only so that every engine runs it
        context.sonarTap.node = node;
        context.sonarTap.waiting.forEach(function(source) { connect.call(source, node); });
      });
    }
    return context.sonarTap;
  }

  AudioNode.prototype.connect = function(target) {
    var result = connect.apply(this, arguments);
    if (target instanceof AudioDestinationNode) {
      var t = tapOf(this.context);
      if (t.node) connect.call(this, t.node);
      else t.waiting.push(this);
    }
    return result;
  };

  // A buffer source has a start of its own in some engines.
  [AudioScheduledSourceNode, AudioBufferSourceNode].forEach(function(Node) {
    if (!Object.prototype.hasOwnProperty.call(Node.prototype, 'start')) return;
    var start = Node.prototype.start;
    Node.prototype.start = function(when) {
      var what = this instanceof OscillatorNode ? this.type : 'buffer';
      tap.starts.push({ when: when || 0, asked: this.context.currentTime, what: what });
      return start.apply(this, arguments);
    };
  });

  var Counted = function(options) {
    var context = options === undefined ? new Context() : new Context(options);
    tap.contexts.push(context);
    return context;
  };
  Counted.prototype = Context.prototype;
  window.AudioContext = Counted;
  if (window.webkitAudioContext) window.webkitAudioContext = Counted;

  // currentTime, run on with the page's clock while it stands still, as the page's sound reads it.
  var seen = { time: -1, at: 0 };
  tap.now = function() {
    var c = tap.contexts[tap.contexts.length - 1];
    if (!c) return 0;
    var at = performance.now();
    if (c.currentTime !== seen.time) { seen.time = c.currentTime; seen.at = at; }
    return c.currentTime + Math.min(0.5, (at - seen.at) / 1000);
  };
  tap.end = function() {
    var b = tap.blocks[tap.blocks.length - 1];
    return b ? b.time + b.left.length / b.rate : 0;
  };
  // Calls visit(time, left, right) for every sample kept between from and to.
  function each(from, to, visit) {
    tap.blocks.forEach(function(b) {
      var first = Math.max(0, Math.ceil((from - b.time) * b.rate)), last = Math.min(b.left.length, Math.ceil((to - b.time) * b.rate));
      for (var i = first; i < last; i++) visit(b.time + i / b.rate, b.left[i], b.right[i]);
    });
  }
  tap.bins = function(from, to, width) {
    var bins = [];
    for (var t = from; t < to - 1e-9; t += width) bins.push({ time: t, left: 0, right: 0, apart: 0, peak: 0, n: 0 });
    each(from, to, function(time, l, r) {
      var bin = bins[Math.min(bins.length - 1, Math.floor((time - from) / width))];
      bin.left += l * l; bin.right += r * r; bin.apart += (l - r) * (l - r); bin.n++;
      bin.peak = Math.max(bin.peak, Math.abs(l), Math.abs(r));
    });
    return bins.map(function(b) {
      var n = Math.max(1, b.n);
      return { time: b.time, left: Math.sqrt(b.left / n), right: Math.sqrt(b.right / n), apart: Math.sqrt(b.apart / n), peak: b.peak };
    });
  };
  tap.quiet = function(seconds) {
    var end = tap.end(), loud = false;
    each(end - seconds, end, function(time, l, r) { loud = loud || Math.abs(l) > 1e-4 || Math.abs(r) > 1e-4; });
    return end > seconds && !loud;
  };
  // Quiet, in output kept up to `mark` on the clock at least: output not yet
  // rendered may hold a sound already asked for.
  tap.quietPast = function(mark, seconds) {
    return tap.end() >= mark && tap.quiet(seconds);
  };
  // The mean power of both channels' sum at one frequency (a single DFT bin).
  // `ear`, if given ('left' or 'right'), takes that channel alone.
  tap.power = function(from, to, frequency, ear) {
    var re = 0, im = 0, n = 0;
    each(from, to, function(time, l, r) {
      var phase = 2 * Math.PI * frequency * time, v = ear === 'left' ? l : ear === 'right' ? r : l + r;
      re += v * Math.cos(phase); im += v * Math.sin(phase); n++;
    });
    return n ? (re * re + im * im) / (n * n) : 0;
  };
  tap.pitch = function(from, to, low, high, ear) {
    var best = low, strongest = -1;
    for (var f = low; f <= high; f += 2) {
      var power = tap.power(from, to, f, ear);
      if (power > strongest) { strongest = power; best = f; }
    }
    return best;
  };
})();
