// The page's sound, off until the player turns it on with the Sound button
// or M: a ping, its echoes on the ping's own clock, steps, bumps, the goal's
// beacon when G asks, its chime and a maze's reset. It listens to the game
// after every frame and plays what library_sonar_sound_design.js decides;
// the game never knows.
// No audio context exists until sound is first turned on, and every sound is
// made here from oscillators, noise and envelopes: nothing is fetched.

var LibrarySonarSound = {
  $SonarSound__deps: ['$SonarState', '$SonarSoundDesign', '$SonarAnnounce'],
  $SonarSound__postset: 'SonarSound.start();',
  $SonarSound: {
    STORAGE_KEY: 'sonar-maze-sound',
    // Peak levels, each a share of full scale. Echo gatherings ahead of the
    // clock start a group's length apart, so about four overlap, each of up
    // to four voices; the limiter bounds whatever sum there is.
    PING_PEAK: 0.25,
    ECHO_PEAK: 0.15,
    ECHO_SECONDS: 0.024,
    STEP_PEAK: 0.2,
    BUMP_PEAK: 0.4,
    BUMP_LEAD: 0.07, // a refused move's bump comes first, then its ping
    CHIME_PEAK: 0.12,
    RESET_PEAK: 0.15,
    BEACON_PEAK: 0.1,
    NOTHING_PEAK: 0.2,
    FADE_SECONDS: 0.01, // turning sound off: gone this fast, with no click
    WAVES: ['sine', 'triangle', 'square'], // every oscillator type the sounds play

    on: false,
    context: null,
    output: null, // every sound's way to the speakers: a gain, then the limiter
    echoes: null, // the way of the running ping's echoes into the output
    level: 0,     // the output gain's level, 0 or 1
    noise: null,  // a buffer of white noise for steps and bumps
    button: null,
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
      var begin = function() {
        SonarSound.button = document.getElementById('sound');
        try { SonarSound.on = localStorage.getItem(SonarSound.STORAGE_KEY) === 'on'; } catch (e) { /* no storage: off */ }
        SonarSound.showState();
        if (SonarSound.button) {
          // A click leaves the keyboard where it was, on the game.
          SonarSound.button.addEventListener('mousedown', function(event) { event.preventDefault(); });
          SonarSound.button.addEventListener('click', SonarSound.toggle);
        }
        // Browsers start audio only from a gesture: a remembered choice waits
        // for the first one, a press here or a key (the key router's).
        window.addEventListener('pointerdown', SonarSound.wake, true);
        document.addEventListener('visibilitychange', SonarSound.followVisibility);
      };
      if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', begin);
      else begin();
      SonarState.listen(SonarSound.onFrame);
    },

    toggle: function() {
      SonarSound.on = !SonarSound.on;
      try { localStorage.setItem(SonarSound.STORAGE_KEY, SonarSound.on ? 'on' : 'off'); } catch (e) { /* kept for this visit */ }
      SonarSound.showState();
      SonarAnnounce.say(SonarSound.on ? SonarAnnounce.SOUND_ON : SonarAnnounce.SOUND_OFF);
      if (SonarSound.on) SonarSound.wake();
      else SonarSound.silence();
    },

    showState: function() {
      if (SonarSound.button) SonarSound.button.setAttribute('aria-pressed', SonarSound.on ? 'true' : 'false');
    },

    // Makes or resumes the audio, inside a gesture's handler, and lets it be heard.
    wake: function() {
      if (!SonarSound.on || document.hidden) return;
      var AudioContextType = window.AudioContext || window.webkitAudioContext;
      if (!SonarSound.context && AudioContextType) SonarSound.build(new AudioContextType());
      var context = SonarSound.context;
      if (!context) return;
      if (context.state !== 'running') context.resume();
      SonarSound.fadeTo(1);
    },

    build: function(context) {
      var limiter = context.createWaveShaper();
      limiter.curve = SonarSoundDesign.limiterCurve(4097);
      limiter.connect(context.destination);
      var output = context.createGain();
      output.gain.value = 0;
      output.connect(limiter);
      var noise = context.createBuffer(1, Math.round(context.sampleRate * 0.2), context.sampleRate);
      var samples = noise.getChannelData(0);
      for (var i = 0; i < samples.length; i++) samples[i] = Math.random() * 2 - 1;
      SonarSound.context = context;
      SonarSound.seenClock.lead = SonarSoundDesign.LEAD_MIN;
      SonarSound.readyWaves(context);
      SonarSound.output = output;
      SonarSound.noise = noise;
    },

    // An engine works out a wave's tables when the first oscillator of its
    // type is made: 8 to 11 ms here, and on a busy machine long enough for the
    // clock to pass the sound being made, which then starts cut. So they are
    // made now, while sound is turned on, before any sound is asked for.
    readyWaves: function(context) {
      SonarSound.WAVES.forEach(function(type) { context.createOscillator().type = type; });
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

    // A hidden page keeps no audio running; shown again, it plays on.
    followVisibility: function() {
      var context = SonarSound.context;
      if (!context) return;
      if (document.hidden) context.suspend();
      else if (SonarSound.on) context.resume();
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

    hear: function(frame, now) {
      var last = SonarSound.last;
      if (frame.chosen.length) SonarSound.reset(now);
      else if (frame.playerX !== last.x || frame.playerY !== last.y) SonarSound.step(now);
      if (frame.pingsStarted) {
        SonarSound.playGroup();
        SonarSound.lastVoice = -Infinity; // a ping started again keeps its own clock
        var bumped = frame.refused.length > 0;
        if (bumped) SonarSound.bump(now);
        SonarSound.pingStart = now + (bumped ? SonarSound.BUMP_LEAD : 0);
        SonarSound.newEchoes(SonarSound.pingStart);
        SonarSound.ping(SonarSound.pingStart);
      }
      SonarSound.gatherEchoes(frame, now);
      if (frame.win && !last.win) SonarSound.chime(now);
      if (frame.goalAsked) SonarSound.answerGoal(frame, now);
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
      SonarSound.echoes.connect(SonarSound.output);
    },

    playGroup: function() {
      var group = SonarSound.group;
      if (!group.open) return;
      group.open = false;
      group.sides.forEach(function(sums) {
        if (sums.count) SonarSound.placed('sine', group.time, SonarSoundDesign.voiceOf(sums, SonarSound.voice), SonarSound.ECHO_PEAK, SonarSound.ECHO_SECONDS, SonarSound.echoes);
      });
    },

    // An envelope into `into` (the output if none): silent at `at`, up to
    // `peak` in `attack` seconds, down to silence by `at + length`, with an
    // exponential fall, which sounds natural.
    envelope: function(at, peak, attack, length, into) {
      var gain = SonarSound.context.createGain();
      gain.gain.setValueAtTime(0, at);
      gain.gain.linearRampToValueAtTime(peak, at + attack);
      gain.gain.exponentialRampToValueAtTime(peak * 0.001, at + length);
      gain.gain.linearRampToValueAtTime(0, at + length + 0.005);
      gain.connect(into || SonarSound.output);
      return gain;
    },

    tone: function(type, frequency, at, length, into) {
      var oscillator = SonarSound.context.createOscillator();
      oscillator.type = type;
      oscillator.frequency.setValueAtTime(frequency, at);
      oscillator.connect(into);
      oscillator.start(at);
      oscillator.stop(at + length + 0.01);
      return oscillator;
    },

    noiseBurst: function(cutoff, at, length, into) {
      var source = SonarSound.context.createBufferSource(), filter = SonarSound.context.createBiquadFilter();
      source.buffer = SonarSound.noise;
      filter.type = 'lowpass';
      filter.frequency.value = cutoff;
      source.connect(filter);
      filter.connect(into);
      source.start(at);
      source.stop(at + length + 0.01);
    },

    // A sonar ping: a bright tone that falls a little as it dies away.
    ping: function(at) {
      var tone = SonarSound.tone('sine', 1320, at, 0.15, SonarSound.envelope(at, SonarSound.PING_PEAK, 0.004, 0.15));
      tone.frequency.exponentialRampToValueAtTime(1150, at + 0.15);
    },

    // A tone of a voice's pitch and placement: an echo, or a pulse of the beacon.
    placed: function(type, at, voice, peak, length, into) {
      // An equal-power panner gives the voice's two gains back from one level and one placement.
      var level = Math.sqrt(voice.left * voice.left + voice.right * voice.right);
      var panner = SonarSound.context.createStereoPanner();
      panner.pan.value = Math.atan2(voice.right, voice.left) / (Math.PI / 4) - 1;
      panner.connect(into || SonarSound.output);
      SonarSound.tone(type, voice.frequency, at, length, SonarSound.envelope(at, peak * level, 0.002, length, panner));
    },

    // G: while the goal is in sight, by the very test its spoken line makes,
    // three square pulses, a timbre no other sound has, from the goal as an
    // echo from its centre would come; out of sight, a soft low "no", two
    // falling notes in the middle.
    answerGoal: function(frame, at) {
      var i;
      if (!SonarAnnounce.goalInSight(frame)) {
        for (i = 0; i < 2; i++)
          SonarSound.tone('sine', 330 - 110 * i, at + 0.1 * i, 0.08, SonarSound.envelope(at + 0.1 * i, SonarSound.NOTHING_PEAK, 0.005, 0.08));
        return;
      }
      var voice = SonarSoundDesign.goalVoice(frame.goal, frame.playerX, frame.playerY, SonarSound.voice);
      for (i = 0; i < 3; i++) SonarSound.placed('square', at + 0.1 * i, voice, SonarSound.BEACON_PEAK, 0.05);
    },

    step: function(at) {
      SonarSound.noiseBurst(600, at, 0.07, SonarSound.envelope(at, SonarSound.STEP_PEAK, 0.004, 0.07));
    },

    bump: function(at) {
      SonarSound.tone('sine', 70, at, 0.14, SonarSound.envelope(at, SonarSound.BUMP_PEAK, 0.003, 0.14));
      SonarSound.noiseBurst(250, at, 0.08, SonarSound.envelope(at, SonarSound.BUMP_PEAK / 2, 0.002, 0.08));
    },

    chime: function(at) {
      [1047, 1319, 1568].forEach(function(frequency, i) {
        var from = at + i * 0.08;
        SonarSound.tone('triangle', frequency, from, 0.6, SonarSound.envelope(from, SonarSound.CHIME_PEAK, 0.005, 0.6));
      });
    },

    // Choosing a maze: a short fall, back to the start.
    reset: function(at) {
      var tone = SonarSound.tone('triangle', 700, at, 0.2, SonarSound.envelope(at, SonarSound.RESET_PEAK, 0.005, 0.2));
      tone.frequency.exponentialRampToValueAtTime(250, at + 0.2);
    },
  },
};

mergeInto(LibraryManager.library, LibrarySonarSound);
