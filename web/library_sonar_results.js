// How a maze went, said and shown once its goal is reached: the moves that
// moved the player, the pings started, the time taken, and the best for that
// maze on this device, kept in localStorage. Counting, the line and the best
// are plain functions (next, line, record), which a test calls alone.

var LibrarySonarResults = {
  $SonarResults__deps: ['$SonarState', '$SonarAnnounce', '$SonarGameKeys'],
  // Started with the runtime, after every layer's own start: listening last,
  // it says its line after the goal's.
  $SonarResults__postset: 'addOnInit(function() { SonarResults.start(); });',
  $SonarResults: {
    STORAGE_KEY: 'sonar-maze-best-', // and the maze's number, as its menu label has it
    run: null,
    remembered: null, // the bests of this visit, for a page whose storage keeps nothing

    // A maze starts at load and at each maze chosen, which puts the player back.
    newRun: function() {
      return {moves: 0, pings: 0, began: null, done: false};
    },

    // The run after this frame, `now` in ms. A frame with a maze chosen
    // starts a new one, counted from the next frame on. The frame that
    // reaches the goal ends the run; later frames leave it alone.
    // The clock starts at the first key the game gets, not at load: reading
    // the page, or hearing a screen reader read it, is not play, and a maze
    // chosen is timed the same way.
    next: function(run, frame, now) {
      if (frame.chosen.length) return SonarResults.newRun();
      if (run.done) return run;
      if (frame.keys && run.began === null) run.began = now;
      for (var i = 0; i < frame.keys.length; i++) {
        if (SonarGameKeys.walks(frame.keys.charAt(i))) run.moves++;
      }
      run.moves -= frame.refused.length;
      run.pings += frame.pingsStarted;
      run.done = frame.win === 1;
      return run;
    },

    // Whole seconds, as said, and what the best is compared on.
    seconds: function(run, now) {
      return Math.round((now - (run.began === null ? now : run.began)) / 1000);
    },

    count: function(n, word) {
      return n + ' ' + word + (n === 1 ? '' : 's');
    },

    duration: function(seconds) {
      var R = SonarResults, minutes = Math.floor(seconds / 60), rest = seconds % 60;
      if (!minutes) return R.count(rest, 'second');
      return R.count(minutes, 'minute') + (rest ? ' ' + R.count(rest, 'second') : '');
    },

    // A result {moves, seconds} better than `best`: fewer moves, or as few
    // in less time. Nothing kept yet is beaten by any.
    better: function(result, best) {
      return !best || result.moves < best.moves || result.moves === best.moves && result.seconds < best.seconds;
    },

    read: function(storage, key) {
      try {
        var kept = JSON.parse(storage.getItem(key));
        if (kept && typeof kept.moves === 'number' && typeof kept.seconds === 'number') return kept;
      } catch (e) { /* nothing kept, something else kept there, or no storage */ }
      return null;
    },

    // Keeps `result` if it beats the best for maze `map`; returns the best
    // now and whether it is this one. Where storage is missing or refuses,
    // `remembered` keeps the best of this visit.
    record: function(storage, remembered, map, result) {
      var R = SonarResults, key = R.STORAGE_KEY + (map + 1);
      var stored = R.read(storage, key), visit = remembered[key] || null;
      var best = stored && R.better(stored, visit) ? stored : visit;
      if (!R.better(result, best)) return {best: best, isNew: false};
      remembered[key] = result;
      try { storage.setItem(key, JSON.stringify(result)); } catch (e) { /* kept for this visit */ }
      return {best: result, isNew: true};
    },

    // "Map 1 in 212 moves, 40 pings, 1 minute 5 seconds. Best: 198 moves, 58 seconds"
    line: function(name, run, seconds, kept) {
      var R = SonarResults;
      return name + ' in ' + R.count(run.moves, 'move') + ', ' + R.count(run.pings, 'ping') + ', ' + R.duration(seconds) +
        (kept.isNew ? '. New best' : '. Best: ' + R.count(kept.best.moves, 'move') + ', ' + R.duration(kept.best.seconds));
    },

    storage: function() {
      try { return window.localStorage; } catch (e) { return null; } // a private mode may refuse even the look
    },

    afterFrame: function(frame) {
      var R = SonarResults, now = performance.now(), was = R.run.done;
      R.run = R.next(R.run, frame, now);
      if (!R.run.done || was) return;
      var seconds = R.seconds(R.run, now);
      var kept = R.record(R.storage(), R.remembered, frame.map, {moves: R.run.moves, seconds: seconds});
      var text = R.line(frame.mazeName, R.run, seconds, kept);
      SonarAnnounce.say(text);
      // Shown, not said again: the live region says it once.
      var shown = document.getElementById('results');
      if (!shown) return;
      shown.textContent = text;
      shown.hidden = false;
    },

    start: function() {
      SonarResults.run = SonarResults.newRun();
      SonarResults.remembered = {};
      SonarState.listen(SonarResults.afterFrame);
    },
  },
};

mergeInto(LibraryManager.library, LibrarySonarResults);
