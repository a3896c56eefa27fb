// The one page interface every case is written against (see engines.mjs),
// over a Playwright or a puppeteer page: the two speak alike but for keys,
// screenshots and closing, which the adapter gives.
import { consoleRecorder } from './console.mjs';

export const VIEWPORT = { width: 800, height: 600 };

export function fromLibraryPage(page, { press, screenshot, close }) {
  const problems = consoleRecorder(page);
  return {
    goto: (url) => page.goto(url),
    reload: () => page.reload(),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    press,
    mouse: {
      move: (x, y) => page.mouse.move(x, y),
      down: (button) => page.mouse.down({ button }),
      up: (button) => page.mouse.up({ button }),
    },
    click: (x, y, button = 'left') => page.mouse.click(x, y, { button }),
    screenshot,
    problems: async () => problems,
    close,
  };
}
