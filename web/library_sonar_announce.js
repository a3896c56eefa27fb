// What a screen reader hears of the game: a polite live region on the page
// announces a maze chosen from the menu and the goal reached, as the game's
// state after each frame tells them.

var LibrarySonarAnnounce = {
  $SonarAnnounce__deps: ['$SonarState'],
  $SonarAnnounce__postset: 'SonarAnnounce.start();',
  $SonarAnnounce: {
    BACK_AT_START: ': back at the start', // after the menu entry's own label, "Map 2"
    GOAL_REACHED: 'Goal reached: the whole maze is shown',
    won: 0,

    // Each announcement is a new line in the region, so that one said
    // before (the same maze chosen again) is said again.
    say: function(lines) {
      var region = document.getElementById('announcements');
      if (!region || !lines.length) return;
      region.textContent = '';
      lines.forEach(function(text) {
        var line = document.createElement('p');
        line.textContent = text;
        region.appendChild(line);
      });
    },

    afterFrame: function(frame) {
      var lines = frame.chosen.map(function(label) { return label + SonarAnnounce.BACK_AT_START; });
      if (frame.win && !SonarAnnounce.won) lines.push(SonarAnnounce.GOAL_REACHED);
      SonarAnnounce.won = frame.win;
      SonarAnnounce.say(lines);
    },

    start: function() {
      SonarState.listen(SonarAnnounce.afterFrame);
    },
  },
};

mergeInto(LibraryManager.library, LibrarySonarAnnounce);
