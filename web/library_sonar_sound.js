// The page's sound, while the player has it on (library_sonar_sound_switch.js):
// a ping, its echoes on the ping's own clock, steps, bumps, the goal's
// beacon when G asks, its chime and a maze's reset. It listens to the game
// after every frame and plays what library_sonar_sound_design.js decides;
// the game never knows.
// No audio context exists until sound is first turned on (or the Sounds
// list plays one: library_sonar_sounds_list.js), and every sound is
// made here, tones and noise written into buffers with their envelopes:
// nothing is fetched. A sound that reaches the audio thread after its start
// (a busy machine holds the page) then sounds whole, only later.

var LibrarySonarSound = {
  $SonarSound__deps: ['$SonarState', '$SonarSoundDesign', '$SonarAnnounce'],
  $SonarSound__postset: 'SonarSound.start();',
  $SonarSound: {
    // Peak levels, each a share of full scale. Echo gatherings ahead of the
    // clock start a group's length apart, so about four overlap, each of up
    // to four voices; the limiter bounds whatever sum there is.
    PING_PEAK: 0.25,
    ECHO_PEAK: 0.15,
    ECHO_SECONDS: 0.024,
    STEP_PEAK: 0.2,
    BUMP_PEAK: 0.4,
    BUMP_LEAD: 0.07, // a refused move's bump comes first, then its ping, in one buffer
    CHIME_PEAK: 0.12,
    RESET_PEAK: 0.15,
    BEACON_PEAK: 0.1,
    NOTHING_PEAK: 0.2,
    FADE_SECONDS: 0.01, // turning sound off: gone this fast, with no click

    on: false,
    context: null,
    output: null, // every sound's way to the speakers: a gain, then the limiter
    // Each kind of sound reaches the output through a gain of its own, the
    // player's volume for it (library_sonar_settings.js): 1 leaves it as it was.
    volumes: {echoes: 1, steps: 1, beacon: 1, chimes: 1},
    ways: null,
    mono: false, // every sound in the middle; the right side's echoes told by their timbre
    limiter: null, // the last stage, which a sound the player asks for reaches whether sound is on or off
    echoes: null, // the way of the running ping's echoes into the output
    level: 0,     // the output gain's level, 0 or 1
    sounds: null, // the buffers of the sounds that are always the same
    pingStart: -Infinity,
    lastVoice: -Infinity,
    heard: 0,     // echoes of the store already heard
    last: {x: 0, y: 0, win: 0},
    voice: {count: 0, left: 0, right: 0, frequency: 0},
    group: {open: false, time: 0, sides: []}, // echoes gathering into a voice for each side
    // SonarSoundDesign.clockAt's. Sounds start `lead` ahead of the clock,
    // never in the past, where an engine that has rendered beyond currentTime
    // would start them part-way through their envelopes (a click) and late:
    // SonarSoundDesign.scheduleLead.
    seenClock: {time: -1, at: 0, lead: 0, read: -1, readAt: 0},

    start: function() {
      SonarState.listen(SonarSound.onFrame);
    },

    // Makes the audio, or resumes it, inside a gesture's handler: whether there is any.
    awake: function() {
      var AudioContextType = window.AudioContext || window.webkitAudioContext;
      if (!SonarSound.context && AudioContextType) SonarSound.build(new AudioContextType());
      var context = SonarSound.context;
      if (context && context.state !== 'running') context.resume();
      return !!context;
    },

    build: function(context) {
      var limiter = context.createWaveShaper();
      limiter.curve = SonarSoundDesign.limiterCurve(4097);
      limiter.connect(context.destination);
      var output = context.createGain(), ways = SonarSound.ways = {};
      output.gain.value = 0;
      output.connect(limiter);
      Object.keys(SonarSound.volumes).forEach(function(kind) {
        var way = ways[kind] = context.createGain();
        way.gain.value = SonarSound.volumes[kind];
        way.connect(output);
      });
      SonarSound.context = context;
      SonarSound.limiter = limiter;
      SonarSound.seenClock.lead = SonarSoundDesign.LEAD_MIN;
      SonarSound.output = output;
      SonarSound.sounds = SonarSound.makeSounds();
    },

    // Made once, as sound is first turned on, before any sound is asked for.
    makeSounds: function() {
      var S = SonarSound, sine = S.sine, triangle = S.triangle;
      // A sonar ping: a bright tone that falls a little as it dies away.
      var ping = function(after, into) { return S.written(sine, 1320, 1150, 0.15, S.PING_PEAK, 0.004, into, after); };
      var bump = S.written(sine, 70, 70, 0.14, S.BUMP_PEAK, 0.003);
      return {
        ping: ping(0),
        step: S.written(S.noise, 0, 0, 0.07, S.STEP_PEAK, 0.004),
        // The bump's length, started with it, so that however late they start, the ping follows.
        bump: bump,
        bumpPing: ping(S.BUMP_LEAD, S.context.createBuffer(1, bump.length, bump.sampleRate)),
        bumpNoise: S.written(S.noise, 0, 0, 0.08, S.BUMP_PEAK / 2, 0.002),
        chime: [1047, 1319, 1568].map(function(f) { return S.written(triangle, f, f, 0.6, S.CHIME_PEAK, 0.005); }),
        // Choosing a maze: a short fall, back to the start.
        reset: S.written(triangle, 700, 250, 0.2, S.RESET_PEAK, 0.005),
        nothing: [330, 220].map(function(f) { return S.written(sine, f, f, 0.08, S.NOTHING_PEAK, 0.005); }),
      };
    },

    // Waves of a phase in turns, each peaking at 1.
    sine: function(turns) { return Math.sin(2 * Math.PI * turns); },
    triangle: function(turns) { return 1 - 4 * Math.abs(turns - Math.floor(turns + 0.5)); },
    noise: function() { return Math.random() * 2 - 1; },

    // A sound of `wave` written into a buffer: its pitch going from `from` to
    // `to` Hz in `length` seconds, on an envelope silent at its start, up to
    // `peak` in `attack` seconds and down to a thousandth of it by `length`
    // with an exponential fall, which sounds natural. Added into `into` if
    // given, or into a new buffer, `after` seconds (0 if none) into it.
    written: function(wave, from, to, length, peak, attack, into, after) {
      var rate = SonarSound.context.sampleRate, n = Math.ceil(length * rate), skip = Math.round((after || 0) * rate);
      var buffer = into || SonarSound.context.createBuffer(1, skip + n, rate), samples = buffer.getChannelData(0);
      for (var i = 0, turns = 0; i < n; i++) {
        var t = i / rate;
        samples[skip + i] += peak * (t < attack ? t / attack : Math.pow(0.001, (t - attack) / (length - attack))) * wave(turns);
        turns += (from && from * Math.pow(to / from, t / length)) / rate;
      }
      return buffer;
    },

    silence: function() {
      if (SonarSound.context) SonarSound.fadeTo(0);
    },

    // The output's level, reached in a few milliseconds.
    fadeTo: function(level) {
      if (SonarSound.level === level) return;
      var gain = SonarSound.output.gain, now = SonarSound.context.currentTime;
      SonarSound.level = level;
      gain.cancelScheduledValues(now);
      gain.setTargetAtTime(level, now, SonarSound.FADE_SECONDS / 3);
    },

    // When a sound asked for now starts: the lead past the clock as read now.
    soundTime: function() {
      var seen = SonarSound.seenClock;
      return SonarSoundDesign.clockAt(seen, SonarSound.context.currentTime, performance.now()) + seen.lead;
    },

    // A context still starting plays what is scheduled once it runs; a
    // hidden page's would pile up its sounds for when it is shown.
    playing: function() {
      return SonarSound.on && !!SonarSound.context && !document.hidden && SonarSound.context.state !== 'closed';
    },

    onFrame: function(frame) {
      var last = SonarSound.last;
      if (frame.pingsStarted || frame.echoCount < SonarSound.heard) SonarSound.heard = 0;
      if (SonarSound.playing()) SonarSound.hear(frame, SonarSound.soundTime());
      else SonarSound.group.open = false;
      SonarSound.heard = frame.echoCount;
      last.x = frame.playerX;
      last.y = frame.playerY;
      last.win = frame.win;
    },

    // Plays what the design's cues say, in their order.
    hear: function(frame, now) {
      var cues = SonarSoundDesign.cues(frame, SonarSound.last);
      if (cues.reset) SonarSound.reset(now);
      if (cues.step) SonarSound.step(now);
      if (cues.ping) {
        SonarSound.playGroup();
        SonarSound.lastVoice = -Infinity; // a ping started again keeps its own clock
        SonarSound.pingStart = now + (cues.bump ? SonarSound.BUMP_LEAD : 0);
        SonarSound.newEchoes(SonarSound.pingStart);
        if (cues.bump) SonarSound.bump(now);
        else SonarSound.play(SonarSound.sounds.ping, now, SonarSound.ways.echoes);
      }
      SonarSound.gatherEchoes(frame, now);
      if (cues.chime) SonarSound.chime(now);
      if (cues.goal) SonarSound.answerGoal(frame, now);
    },

    // The frame's new echoes join the voice gathering, or begin the next.
    gatherEchoes: function(frame, now) {
      var D = SonarSoundDesign, group = SonarSound.group, fresh = frame.echoCount > SonarSound.heard;
      var at = fresh ? D.voiceTime(SonarSound.pingStart, D.echoDelay(frame.pingRadius), now, SonarSound.lastVoice) : -Infinity;
      if (group.open && D.closesGroup(group.time, at, now)) SonarSound.playGroup();
      if (!fresh) return;
      if (!group.open) {
        group.open = true;
        group.time = SonarSound.lastVoice = at;
        D.clearSides(group.sides);
      }
      D.addEchoes(HEAP32, frame.echoStore >> 2, SonarSound.heard, frame.echoCount, frame.playerX, frame.playerY, group.sides);
      if (D.closesGroup(group.time, at, now)) SonarSound.playGroup();
    },

    // A ping started again empties the echo store, and the screen shows none
    // of the last ping's echoes from then on: nor does the sound, where they
    // were asked for ahead of the clock.
    newEchoes: function(at) {
      if (SonarSound.echoes) SonarSound.echoes.gain.setTargetAtTime(0, at, SonarSound.FADE_SECONDS / 3);
      SonarSound.echoes = SonarSound.context.createGain();
      SonarSound.echoes.connect(SonarSound.ways.echoes);
    },

    playGroup: function() {
      var group = SonarSound.group;
      if (!group.open) return;
      group.open = false;
      group.sides.forEach(function(sums) {
        if (sums.count) SonarSound.echo(sums, group.time, SonarSound.echoes);
      });
    },

    // The one voice of a side's summed echoes, placed and pitched where they
    // lie; in mono, one that leans right has its octave too, heard in one ear.
    echo: function(sums, at, into) {
      var voice = SonarSoundDesign.voiceOf(sums, SonarSound.voice), S = SonarSound;
      var wave = S.mono && voice.right > voice.left ? SonarSoundDesign.withOctave : S.sine;
      S.placed(S.written(wave, voice.frequency, voice.frequency, S.ECHO_SECONDS, S.ECHO_PEAK * S.levelOf(voice), 0.002), at, voice, into);
    },

    // A buffer played at `at` into `into` (the output if none), through a
    // filter that passes what lies below `cutoff` Hz, if given.
    play: function(buffer, at, into, cutoff) {
      var context = SonarSound.context, source = context.createBufferSource(), to = into || SonarSound.output;
      source.buffer = buffer;
      if (cutoff) {
        var filter = context.createBiquadFilter();
        filter.type = 'lowpass';
        filter.frequency.value = cutoff;
        filter.connect(to);
        to = filter;
      }
      source.connect(to);
      source.start(at);
    },

    // The level of a voice's two gains together.
    levelOf: function(voice) {
      return Math.sqrt(voice.left * voice.left + voice.right * voice.right);
    },

    // A sound at a voice's placement: an echo, or a pulse of the beacon.
    placed: function(buffer, at, voice, into) {
      // An equal-power panner gives the voice's two gains back from one level and one placement.
      var panner = SonarSound.context.createStereoPanner();
      panner.pan.value = SonarSound.mono ? 0 : Math.atan2(voice.right, voice.left) / (Math.PI / 4) - 1;
      panner.connect(into || SonarSound.output);
      SonarSound.play(buffer, at, panner);
    },

    // G: while the goal is in sight, by the very test its spoken line makes,
    // three square pulses, a timbre no other sound has, from the goal as an
    // echo from its centre would come; out of sight, a soft low "no", two
    // falling notes in the middle.
    answerGoal: function(frame, at) {
      if (!SonarAnnounce.goalInSight(frame)) SonarSound.nothing(at);
      else SonarSound.beacon(SonarSoundDesign.goalVoice(frame.goal, frame.playerX, frame.playerY, SonarSound.voice), at);
    },

    beacon: function(voice, at, into) {
      var S = SonarSound, pulse = S.written(SonarSoundDesign.square(voice.frequency, S.context.sampleRate / 2), voice.frequency, voice.frequency, 0.05, S.BEACON_PEAK * S.levelOf(voice), 0.002);
      for (var i = 0; i < 3; i++) S.placed(pulse, at + 0.1 * i, voice, into || S.ways.beacon);
    },

    nothing: function(at, into) {
      for (var i = 0; i < 2; i++) SonarSound.play(SonarSound.sounds.nothing[i], at + 0.1 * i, into || SonarSound.ways.beacon);
    },

    // `into`, where given, is where each sound goes instead of its kind's way.
    step: function(at, into) {
      SonarSound.play(SonarSound.sounds.step, at, into || SonarSound.ways.steps, 600);
    },

    bump: function(at, into) {
      var S = SonarSound;
      S.play(S.sounds.bump, at, into || S.ways.steps);
      S.play(S.sounds.bumpNoise, at, into || S.ways.steps, 250);
      S.play(S.sounds.bumpPing, at, into || S.ways.echoes);
    },

    chime: function(at, into) {
      SonarSound.sounds.chime.forEach(function(note, i) { SonarSound.play(note, at + i * 0.08, into || SonarSound.ways.chimes); });
    },

    reset: function(at, into) {
      SonarSound.play(SonarSound.sounds.reset, at, into || SonarSound.ways.chimes);
    },
  },
};

mergeInto(LibraryManager.library, LibrarySonarSound);
