// Waiting on a page: polls of the page's own state, and the test page's frames.
export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Polls the page until the condition holds; fails with the message if it never does.
export async function waitUntil(page, fn, arg, message, timeout = 60_000) {
  const until = Date.now() + timeout;
  for (;;) {
    if (await page.evaluate(fn, arg)) return;
    if (Date.now() > until) throw new Error(`${message}: not seen within ${timeout / 1000} s`);
    await sleep(20);
  }
}

// Does act() on the test page and waits for the frame it draws.
export async function waitForFrameOf(page, act, message) {
  const before = await page.evaluate(() => sonarTest.frames());
  await act();
  await waitUntil(page, (n) => sonarTest.frames() > n, before, message);
}
