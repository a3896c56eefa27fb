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
    // The sounds are SonarSoundDesign.SOUNDS. Echo gatherings ahead of the
    // clock start a group's length apart, so about four overlap, each of up
    // to four voices; the limiter bounds whatever sum there is.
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
    pingStart: -1e9, // no ping yet: library values are written as JSON, where -Infinity is null
    pingLead: 0,     // how long the running ping waited after its key (SonarSoundDesign.pingLead)
    pingNeeded: 0,   // and the most its voices came late by, as they would have with no lead
    lastVoice: -1e9,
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
      var S = SonarSound, T = SonarSoundDesign.SOUNDS, notes = function(sound) {
        return sound.notes.map(function(hz) { return S.made(sound, hz); });
      };
      var bump = S.made(T.bump);
      return {
        ping: S.made(T.ping),
        step: S.made(T.step),
        bump: bump,
        // The bump's length, started with it, so that however late they start, the ping follows.
        bumpPing: S.made(T.ping, 0, 1, S.context.createBuffer(1, bump.length, bump.sampleRate), SonarSoundDesign.BUMP_LEAD),
        bumpNoise: S.made(T.bumpNoise),
        chime: notes(T.chime),
        reset: S.made(T.reset),
        nothing: notes(T.nothing),
      };
    },

    // A sound of the table at `hz` (its own glide if 0), its peak times
    // `level` (1 if none), written as `written` writes.
    made: function(sound, hz, level, into, after) {
      var wave = sound.wave === 'square' ? SonarSoundDesign.square(hz, SonarSound.context.sampleRate / 2) : SonarSound[sound.wave];
      return SonarSound.written(wave, hz || sound.from || 0, hz || sound.to || 0, sound.seconds,
                                sound.peak * (level === undefined ? 1 : level), sound.attack, into, after);
    },

    // Waves of a phase in turns, each peaking at 1.
    sine: function(turns) { return Math.sin(2 * Math.PI * turns); },
    triangle: function(turns) { return 1 - 4 * Math.abs(turns - Math.floor(turns + 0.5)); },
    noise: function() { return Math.random() * 2 - 1; },

    // A sound of `wave` written into a buffer: its pitch going from `from` to
    // `to` Hz in `length` seconds, on the design's envelope up to `peak`.
    // Added into `into` if given, or into a new buffer, `after` seconds (0 if
    // none) into it.
    written: function(wave, from, to, length, peak, attack, into, after) {
      var rate = SonarSound.context.sampleRate, n = Math.ceil(length * rate), skip = Math.round((after || 0) * rate);
      var buffer = into || SonarSound.context.createBuffer(1, skip + n, rate), samples = buffer.getChannelData(0);
      for (var i = 0, turns = 0; i < n; i++) {
        var t = i / rate;
        samples[skip + i] += peak * SonarSoundDesign.envelope(t, length, attack) * wave(turns);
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
        var S = SonarSound, lead = S.pingLead = SonarSoundDesign.pingLead(S.pingLead, S.pingNeeded);
        S.playGroup();
        S.lastVoice = -Infinity; // a ping started again keeps its own clock
        S.pingNeeded = 0;
        S.pingStart = now + lead + (cues.bump ? SonarSoundDesign.BUMP_LEAD : 0);
        S.newEchoes(S.pingStart);
        if (cues.bump) S.bump(now, null, lead);
        else S.play(S.sounds.ping, now + lead, S.ways.echoes);
      }
      SonarSound.gatherEchoes(frame, now);
      if (cues.chime) SonarSound.chime(now);
      if (cues.goal) SonarSound.answerGoal(frame, now);
    },

    // The frame's new echoes join the voice gathering, or begin the next.
    gatherEchoes: function(frame, now) {
      var D = SonarSoundDesign, group = SonarSound.group, fresh = frame.echoCount > SonarSound.heard;
      var delay = D.echoDelay(frame.pingRadius);
      var at = fresh ? D.voiceTime(SonarSound.pingStart, delay, now, SonarSound.lastVoice) : -Infinity;
      if (group.open && D.closesGroup(group.time, at, now)) SonarSound.playGroup();
      if (!fresh) return;
      SonarSound.pingNeeded = Math.max(SonarSound.pingNeeded, D.lateBy(SonarSound.pingStart, SonarSound.pingLead, delay, now));
      if (!group.open) {
        group.open = true;
        group.time = SonarSound.lastVoice = at;
        D.clearSides(group.sides);
      }
      D.addEchoes(HEAP32, frame.echoStore >> 2, SonarSound.heard, frame.echoCount, frame.playerX, frame.playerY, group.sides, frame.pingRadius);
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
      var echo = SonarSoundDesign.SOUNDS.echo, wave = S.mono && voice.right > voice.left ? SonarSoundDesign.withOctave : S.sine;
      S.placed(S.written(wave, voice.frequency, voice.frequency, echo.seconds, echo.peak * S.levelOf(voice), echo.attack), at, voice, into);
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
      var S = SonarSound, beacon = SonarSoundDesign.SOUNDS.beacon, pulse = S.made(beacon, voice.frequency, S.levelOf(voice));
      for (var i = 0; i < beacon.count; i++) S.placed(pulse, at + beacon.apart * i, voice, into || S.ways.beacon);
    },

    nothing: function(at, into) {
      var apart = SonarSoundDesign.SOUNDS.nothing.apart;
      SonarSound.sounds.nothing.forEach(function(note, i) { SonarSound.play(note, at + apart * i, into || SonarSound.ways.beacon); });
    },

    // `into`, where given, is where each sound goes instead of its kind's way.
    step: function(at, into) {
      SonarSound.play(SonarSound.sounds.step, at, into || SonarSound.ways.steps, SonarSoundDesign.SOUNDS.step.cutoff);
    },

    // The thud at once; its ping `pingLead` later, if given (SonarSoundDesign.pingLead).
    bump: function(at, into, pingLead) {
      var S = SonarSound;
      S.play(S.sounds.bump, at, into || S.ways.steps);
      S.play(S.sounds.bumpNoise, at, into || S.ways.steps, SonarSoundDesign.SOUNDS.bumpNoise.cutoff);
      S.play(S.sounds.bumpPing, at + (pingLead || 0), into || S.ways.echoes);
    },

    chime: function(at, into) {
      var apart = SonarSoundDesign.SOUNDS.chime.apart;
      SonarSound.sounds.chime.forEach(function(note, i) { SonarSound.play(note, at + apart * i, into || SonarSound.ways.chimes); });
    },

    reset: function(at, into) {
      SonarSound.play(SonarSound.sounds.reset, at, into || SonarSound.ways.chimes);
    },
  },
};

mergeInto(LibraryManager.library, LibrarySonarSound);
