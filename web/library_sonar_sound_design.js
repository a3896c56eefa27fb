// What the player hears, decided apart from how it is played: plain
// functions of a frame's new echoes, the player's place and the ping's
// radius, which a table of cases tests without Web Audio. The sound layer
// (library_sonar_sound.js) turns their answers into nodes.

var LibrarySonarSoundDesign = {
  $SonarSoundDesign: {
    // The ping's own clock: what the rings find at radius r is heard 4 ms x r
    // after the ping starts, so a ping's 300 units last 1.2 s, about as long
    // as a ping on the desktop, whatever the device's frame rate.
    SECONDS_PER_RADIUS: 0.004,
    // An echo level with the player sounds at this pitch; one straight above
    // sounds an octave higher than one straight below.
    ECHO_PITCH_HZ: 660,
    PITCH_RANGE_OCTAVES: 1,
    // Nearer than this (in pixels, a room's half width) an echo is heard at
    // full level; beyond, its level falls as one over the distance.
    FULL_LEVEL_DISTANCE: 150,
    // Echo voices start at least one clock step (half a unit of radius) apart;
    // the echoes of frames due within GROUP_SECONDS of each other are one
    // gathering, a voice for each side they lie on.
    MIN_VOICE_GAP: 0.002,
    GROUP_SECONDS: 0.008,
    // The output's last stage passes quiet signals unchanged and bends louder
    // ones smoothly towards LIMIT_PEAK, so that no sum of voices clips.
    LIMIT_KNEE: 0.6,
    LIMIT_PEAK: 0.95,
    // Sounds start at least LEAD_MIN ahead of the clock (two buffers of a
    // device), and LEAD_PAST_JUMP beyond where the clock jumps: see
    // scheduleLead. The longest stall of currentTime read as one: see clockAt.
    LEAD_MIN: 0.02,
    LEAD_PAST_JUMP: 0.01,
    LEAD_MAX: 0.035,
    LEAD_FALL_PER_SECOND: 0.075, // from LEAD_MAX to LEAD_MIN in a fifth of a second
    CLOCK_STALL_MAX: 0.5,

    // Every sound, as data that the synthesis (SonarSound.written) reads and
    // the tests' ears import. A wave, its pitch gliding from `from` to `to` Hz
    // (`notes`: several, `apart` seconds apart), its length and attack in
    // seconds, its peak as a share of full scale, and the cut-off in Hz of a
    // low-pass filter, if any. An echo's and the beacon's pitch and level
    // come from where they lie (voiceOf).
    SOUNDS: {
      // Bright, falling a little as it dies: gone, more than 20 dB under an
      // echo, by the time the nearest wall can answer (10 px away: 20 ms in).
      ping: {wave: 'sine', from: 1320, to: 1150, seconds: 0.04, peak: 0.25, attack: 0.004},
      echo: {wave: 'sine', seconds: 0.024, peak: 0.15, attack: 0.002},
      step: {wave: 'noise', seconds: 0.07, peak: 0.2, attack: 0.004, cutoff: 600},
      bump: {wave: 'sine', from: 70, to: 70, seconds: 0.14, peak: 0.4, attack: 0.003},
      bumpNoise: {wave: 'noise', seconds: 0.08, peak: 0.2, attack: 0.002, cutoff: 250},
      beacon: {wave: 'square', seconds: 0.05, peak: 0.25, attack: 0.002, apart: 0.1, count: 3}, // 0.1 at 150 units
      nothing: {wave: 'sine', notes: [330, 220], apart: 0.1, seconds: 0.08, peak: 0.2, attack: 0.005},
      // C, G and C an octave up: no note near the ping's 1,150 to 1,320 Hz, for a goal not to be taken for a bump.
      chime: {wave: 'triangle', notes: [1047, 1568, 2093], apart: 0.08, seconds: 0.6, peak: 0.12, attack: 0.005},
      reset: {wave: 'triangle', from: 700, to: 250, seconds: 0.2, peak: 0.15, attack: 0.005}, // a short fall, back to the start
    },
    BUMP_LEAD: 0.07, // a refused move's bump comes first, then its ping, in one buffer

    // The cues a frame sounds, from it and the frame before (`last`: the
    // player's place and the goal reached then): a maze chosen resets, else a
    // move is a step; a ping started is the ping, after a bump where a wall
    // refused a move; the goal first reached chimes; G is answered. Its
    // echoes are gathered apart.
    cues: function(frame, last) {
      var pinged = frame.pingsStarted > 0, chosen = frame.chosen.length > 0;
      return {
        reset: chosen,
        step: !chosen && (frame.playerX !== last.x || frame.playerY !== last.y),
        ping: pinged,
        bump: pinged && frame.refused.length > 0,
        chime: !!frame.win && !last.win,
        goal: !!frame.goalAsked,
      };
    },

    // A sound's level `t` seconds in, as a share of its peak: silent at its
    // start, up to the peak in `attack` seconds and down to a thousandth of
    // it by `length` with an exponential fall, which sounds natural.
    envelope: function(t, length, attack) {
      return t < attack ? t / attack : Math.pow(0.001, (t - attack) / (length - attack));
    },

    // Adds one echo, (dx, dy) from the player, to `sums` {count, energy,
    // nearest, straight, across, up}: its level falls with distance (or is
    // `given`), and the energies add; the nearest echo so far keeps its
    // direction, its horizontal share (across) and its vertical one (up).
    // Of echoes as near, within TIE_DISTANCE, the straightest keeps it: a
    // wall in the way is heard over one that runs beside the way, whose
    // echoes the rings find at the same distance. The goal's beacon is
    // placed by the same law.
    addEcho: function(dx, dy, sums, given) {
      var D = SonarSoundDesign, distance = Math.sqrt(dx * dx + dy * dy);
      var level = given !== undefined ? given : distance <= D.FULL_LEVEL_DISTANCE ? 1 : D.FULL_LEVEL_DISTANCE / distance;
      var straight = distance > 0 ? Math.max(Math.abs(dx), Math.abs(dy)) / distance : 1;
      sums.energy += level * level;
      var first = !sums.count++, nearer = distance < sums.nearest - D.TIE_DISTANCE;
      var asNear = distance <= sums.nearest + D.TIE_DISTANCE && straight > sums.straight;
      if (first || nearer || asNear) {
        sums.straight = straight;
        sums.across = distance > 0 ? dx / distance : 0;
        sums.up = distance > 0 ? -dy / distance : 0; // y grows downward
      }
      if (first || distance < sums.nearest) sums.nearest = distance;
      return sums;
    },

    TIE_DISTANCE: 4, // pixels: the outer ring's growth over a gathering

    // The side an echo lies most towards, as an index of `sides`: 0 left,
    // 1 right, 2 above, 3 below. A diagonal goes to left or right, since the
    // ears tell sides apart more surely than pitch.
    sideOf: function(dx, dy) {
      return Math.abs(dx) >= Math.abs(dy) ? (dx < 0 ? 0 : 1) : (dy < 0 ? 2 : 3);
    },

    // Adds echoes from .. to - 1 of the echo store, whose words (x, y,
    // brightness per echo) start at index `store` of `words`, to the sums of
    // the side each lies towards, so that walls on two sides stay two voices.
    // The rings are drawn at 0, 1 and 2 times the ping's radius: the outer one
    // finds a wall first, and the middle one finds it again at twice the
    // delay, which would sound like a wall twice as far. Only the outer
    // ring's echoes, beyond 1.5 radii, are heard; the screen shows both.
    addEchoes: function(words, store, from, to, playerX, playerY, sides, pingRadius) {
      var D = SonarSoundDesign, heardFrom = D.OUTER_RING_FROM * pingRadius;
      for (var i = from; i < to; i++) {
        var dx = words[store + 3 * i] - playerX, dy = words[store + 3 * i + 1] - playerY;
        if (dx * dx + dy * dy > heardFrom * heardFrom) D.addEcho(dx, dy, sides[D.sideOf(dx, dy)]);
      }
      return sides;
    },

    OUTER_RING_FROM: 1.5, // in ping radii: between the middle ring (1) and the outer (2)

    clearSums: function(sums) {
      sums.count = sums.energy = sums.nearest = sums.straight = sums.across = sums.up = 0;
      return sums;
    },

    // The four sides' sums, emptied (made where `sides` has none yet).
    clearSides: function(sides) {
      for (var i = 0; i < 4; i++) sides[i] = SonarSoundDesign.clearSums(sides[i] || {});
      return sides;
    },

    // The one voice of a side's echoes, however many: as loud as their
    // energies together, up to full level, and placed and pitched where the
    // echo addEcho kept lies (the nearest, or the straightest of those as
    // near), by equal-power panning of its horizontal share
    // and by its height. A wall straight below is heard straight below, not
    // as the middle of the two lower diagonals that the ring reaches next.
    // Fills and returns `voice`: {count, left, right, frequency}.
    voiceOf: function(sums, voice) {
      var D = SonarSoundDesign, level = Math.min(1, Math.sqrt(sums.energy)), angle = (sums.across + 1) * Math.PI / 4;
      voice.count = sums.count;
      voice.left = level * Math.cos(angle);
      voice.right = level * Math.sin(angle);
      voice.frequency = D.ECHO_PITCH_HZ * Math.pow(2, D.PITCH_RANGE_OCTAVES / 2 * sums.up);
      return voice;
    },

    // The goal's beacon: placed and pitched as an echo from the goal square's
    // centre would be, its level falling with the distance all the way in,
    // so that near the goal it still tells how near: half at BEACON_HALF_DISTANCE.
    goalVoice: function(goal, playerX, playerY, voice) {
      var D = SonarSoundDesign, dx = (goal[0] + goal[2]) / 2 - playerX, dy = (goal[1] + goal[3]) / 2 - playerY;
      return D.voiceOf(D.addEcho(dx, dy, D.clearSums({}), D.beaconLevel(Math.sqrt(dx * dx + dy * dy))), voice);
    },

    BEACON_HALF_DISTANCE: 100,

    beaconLevel: function(distance) {
      return 1 / (1 + distance / SonarSoundDesign.BEACON_HALF_DISTANCE);
    },

    // What the rings find at this radius is heard this long after the ping starts.
    echoDelay: function(pingRadius) {
      return pingRadius * SonarSoundDesign.SECONDS_PER_RADIUS;
    },

    // When a voice is heard: on the ping's clock, never in the past (a frame
    // drawn late is heard at once), and never on top of the voice before.
    voiceTime: function(pingStart, delay, now, lastVoice) {
      return Math.max(pingStart + delay, now, lastVoice + SonarSoundDesign.MIN_VOICE_GAP);
    },

    // A machine that holds the page between frames (a slow phone, or a
    // software GPU on a busy machine) finds a ping's echoes late, and a voice
    // heard at once after its time sounds like a wall further off. So a ping
    // after one whose voices came late starts that much later than its key,
    // its echoes on its own clock with it, and they keep their distances
    // through holds as long: `lead` is the last ping's lead, `needed` the most
    // that any of its voices came late by, as it would have been with no
    // lead (lateBy). Up to PING_LEAD_MAX, a key's sounds still prompt; back to
    // none within a few pings of voices on time. A machine that is never late
    // never waits.
    PING_LEAD_MAX: 0.15,
    PING_LEAD_MARGIN: 0.01,
    PING_LEAD_FALL: 0.03, // a ping

    pingLead: function(lead, needed) {
      var D = SonarSoundDesign;
      return Math.min(D.PING_LEAD_MAX, Math.max(needed > 0 ? needed + D.PING_LEAD_MARGIN : 0, lead - D.PING_LEAD_FALL));
    },

    // How late a voice due `delay` into a ping started at `pingStart`, with
    // `lead`, would have been heard at `now` with no lead.
    lateBy: function(pingStart, lead, delay, now) {
      return Math.max(0, now - (pingStart - lead + delay));
    },

    // The audio clock at the page's time `at` (ms), from its currentTime
    // `time`; `seen` {time, at, lead, read, readAt} keeps the clock when it
    // last moved, the page's time then, how far ahead of the clock sounds
    // start, and the page's last reading and its time. Some engines move
    // currentTime in steps, and a busy machine can stall it for a fifth of a
    // second (WebKitGTK's, seen here); between two moves it runs on with the
    // page's clock, so that a sound meant to follow another by so much does,
    // in what is heard.
    // A page held up for a while reads a clock that the audio thread has
    // left behind: Firefox's, on a busy machine, came 37 ms behind after the
    // page's 43 ms away. The audio ran on meanwhile, so the clock is never
    // taken to be behind the page's last reading by more than its time away.
    // A page away for longer was hidden or silent, its clock maybe suspended.
    clockAt: function(seen, time, at) {
      var D = SonarSoundDesign, waited = Math.max(0, (at - seen.at) / 1000);
      var away = Math.max(0, (at - seen.readAt) / 1000);
      var least = seen.read >= 0 && away <= D.CLOCK_STALL_MAX ? seen.read + away : -Infinity;
      seen.read = time;
      seen.readAt = at;
      if (time !== seen.time) {
        if (seen.time >= 0) seen.lead = D.scheduleLead(seen.lead, time - seen.time, waited);
        seen.time = time;
        seen.at = at;
        waited = 0;
      }
      return Math.max(least, time + Math.min(D.CLOCK_STALL_MAX, waited));
    },

    // How far ahead of the clock a sound starts, once the clock has moved on
    // by `moved` in the `waited` seconds since it last moved. An engine that
    // renders in bursts can move its clock further than the time waited, and
    // a sound asked for less than that ahead could start in what is rendered
    // already: late, and its envelope cut. So the lead goes past the largest
    // such jump seen lately, up to LEAD_MAX, a key's whole share of its
    // delay, and falls back within a fifth of a second once the jumps stop.
    // WebKitGTK's clock jumps 90 ms at once on a busy machine, yet it never
    // started a sound asked for 5 ms ahead late (measured on its output). A
    // clock read after a long quiet has moved on as far as the time waited: no jump.
    scheduleLead: function(lead, moved, waited) {
      var D = SonarSoundDesign, fallen = Math.max(D.LEAD_MIN, lead - D.LEAD_FALL_PER_SECOND * waited);
      return Math.min(D.LEAD_MAX, Math.max(fallen, D.LEAD_PAST_JUMP + moved - waited));
    },

    // Whether the voice gathering since `groupTime` is played now: at a frame
    // with no new echo (`at` is -Infinity), at an echo due a group's length
    // or more after it, and once it is due.
    closesGroup: function(groupTime, at, now) {
      return at === -Infinity || at >= groupTime + SonarSoundDesign.GROUP_SECONDS || now >= groupTime;
    },

    // The limiter's transfer curve at `points` points over inputs -1 to 1:
    // the identity up to the knee, then a smooth bend that never reaches
    // LIMIT_PEAK. Inputs beyond 1 take the curve's end.
    limiterCurve: function(points) {
      var D = SonarSoundDesign, curve = new Float32Array(points), room = D.LIMIT_PEAK - D.LIMIT_KNEE;
      for (var i = 0; i < points; i++) {
        var x = i / (points - 1) * 2 - 1, size = Math.abs(x);
        var y = size <= D.LIMIT_KNEE ? size : D.LIMIT_KNEE + room * Math.tanh((size - D.LIMIT_KNEE) / room);
        curve[i] = x < 0 ? -y : y;
      }
      return curve;
    },

    // A band-limited square wave at `frequency`: its odd harmonics below
    // `highest` (half the sample rate), scaled to peak at about 1.
    square: function(frequency, highest) {
      return function(turns) {
        for (var k = 1, sum = 0; k * frequency < highest; k += 2) sum += Math.sin(2 * Math.PI * k * turns) / k;
        return sum * 4 / Math.PI / 1.18;
      };
    },

    // A sine with its octave at half its level, peaking at 1: in mono, the
    // right side's echoes, the same pitch in a brighter timbre.
    withOctave: function(turns) {
      return (Math.sin(2 * Math.PI * turns) + 0.5 * Math.sin(4 * Math.PI * turns)) / 1.299;
    },
  },
};

mergeInto(LibraryManager.library, LibrarySonarSoundDesign);
