// Reading what the speakers got, as the audio tap's bins give it: RMS per
// channel and the peak, BIN_SECONDS wide, times in seconds from the press.
export const BIN_SECONDS = 0.005;

// The time of the first bin whose peak passes `threshold`, or null.
export function soundOnset(bins, threshold) {
  const bin = bins.find((b) => b.peak > threshold);
  return bin ? bin.time : null;
}

// The energy of each channel between two times, and the peak there.
export function energies(bins, from, to) {
  const inside = bins.filter((b) => b.time >= from - 1e-9 && b.time < to);
  return {
    left: inside.reduce((sum, b) => sum + b.left * b.left, 0),
    right: inside.reduce((sum, b) => sum + b.right * b.right, 0),
    peak: inside.reduce((max, b) => Math.max(max, b.peak), 0),
  };
}
