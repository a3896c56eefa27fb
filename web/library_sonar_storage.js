// What the page keeps on the device: its settings, each a short string in
// localStorage under its own key. A page whose storage is refused (a
// private mode, a full store, storage turned off) still plays: what it
// reads is then nothing, and what it writes is kept for the visit alone.

var LibrarySonarStorage = {
  $SonarStorage: {
    read: function(key) {
      try { return localStorage.getItem(key); } catch (e) { return null; }
    },

    write: function(key, value) {
      try { localStorage.setItem(key, value); } catch (e) { /* kept for this visit */ }
    },
  },
};

mergeInto(LibraryManager.library, LibrarySonarStorage);
