// The page's sound switch: the Sound button and M turn it on or off, the
// choice is remembered for the next visit, and a hidden page is silent.
// Browsers start audio only from a gesture, so the audio is made or resumed
// here, inside one; what is heard is library_sonar_sound.js's.

var LibrarySonarSoundSwitch = {
  $SonarSoundSwitch__deps: ['$SonarSound', '$SonarAnnounce', '$SonarStorage'],
  $SonarSoundSwitch__postset: 'SonarSoundSwitch.start();',
  $SonarSoundSwitch: {
    STORAGE_KEY: 'sonar-maze-sound',
    button: null,

    start: function() {
      var begin = function() {
        var button = SonarSoundSwitch.button = document.getElementById('sound');
        SonarSound.on = SonarStorage.read(SonarSoundSwitch.STORAGE_KEY) === 'on';
        SonarSoundSwitch.showState();
        if (button) {
          // A click leaves the keyboard where it was, on the game.
          button.addEventListener('mousedown', function(event) { event.preventDefault(); });
          button.addEventListener('click', SonarSoundSwitch.toggle);
        }
        // A remembered choice waits for the first gesture, a press here or a key (the key router's).
        window.addEventListener('pointerdown', SonarSoundSwitch.wake, true);
        document.addEventListener('visibilitychange', SonarSoundSwitch.followVisibility);
      };
      if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', begin);
      else begin();
    },

    toggle: function() {
      var on = SonarSound.on = !SonarSound.on;
      SonarStorage.write(SonarSoundSwitch.STORAGE_KEY, on ? 'on' : 'off');
      SonarSoundSwitch.showState();
      SonarAnnounce.say(on ? SonarAnnounce.SOUND_ON : SonarAnnounce.SOUND_OFF);
      if (on) SonarSoundSwitch.wake();
      else SonarSound.silence();
    },

    showState: function() {
      var button = SonarSoundSwitch.button;
      if (button) button.setAttribute('aria-pressed', SonarSound.on ? 'true' : 'false');
    },

    // Makes or resumes the audio, inside a gesture's handler, and lets it be heard.
    wake: function() {
      if (!SonarSound.on || document.hidden || !SonarSound.awake()) return;
      SonarSound.fadeTo(1);
    },

    // A hidden page keeps no audio running; shown again, it plays on.
    followVisibility: function() {
      var context = SonarSound.context;
      if (!context) return;
      if (document.hidden) context.suspend();
      else if (SonarSound.on) context.resume();
    },
  },
};

mergeInto(LibraryManager.library, LibrarySonarSoundSwitch);
