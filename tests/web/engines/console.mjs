// The console's warnings and errors, and uncaught errors, of a Playwright or
// puppeteer page.

// Chromium's own note when a test reads the drawing buffer back; not the page's.
const readbackNote = (text) => /GL Driver Message \(OpenGL, Performance, .*\): GPU stall due to ReadPixels/.test(text);

export function consoleRecorder(page) {
  const problems = [];
  page.on('console', (message) => {
    if ((message.type() === 'error' || message.type() === 'warning' || message.type() === 'warn') && !readbackNote(message.text()))
      problems.push(`${message.type()}: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  return problems;
}
