// Reading what the speakers got, as the audio tap's bins give it: RMS per
// channel and the peak, BIN_SECONDS wide, times in seconds from the press.
import { readLibrary } from './library-files.mjs';

export const BIN_SECONDS = 0.005;

// The page's own sound design and the Sounds list's entries, read as
// Emscripten reads its library files, through mergeInto: its timings and
// the list's words are the cases' too, not copies of them.
const library = readLibrary(['library_sonar_sound_design.js', 'library_sonar_sounds_list.js']);
export const soundDesign = library.$SonarSoundDesign;
export const soundsList = library.$SonarSoundsList;
globalThis.SonarSoundDesign = soundDesign; // its functions name it, as in the page

// The time of the first bin whose peak passes `threshold`, or null.
export function soundOnset(bins, threshold) {
  const bin = bins.find((b) => b.peak > threshold);
  return bin ? bin.time : null;
}

// The energy of each channel between two times, of their difference, and the peak there.
export function energies(bins, from, to) {
  const inside = bins.filter((b) => b.time >= from - 1e-9 && b.time < to);
  return {
    left: inside.reduce((sum, b) => sum + b.left * b.left, 0),
    right: inside.reduce((sum, b) => sum + b.right * b.right, 0),
    apart: inside.reduce((sum, b) => sum + b.apart * b.apart, 0),
    peak: inside.reduce((max, b) => Math.max(max, b.peak), 0),
  };
}

// Which way the sound off the middle lies in energies(): 1 or more where a
// voice on the left is heard over whatever is in the middle, -1 or less on
// the right, 0 with nothing off the middle.
export const leaning = (e) => (e.apart > 0 ? (e.left - e.right) / e.apart : 0);
