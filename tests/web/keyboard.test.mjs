// The page played by keyboard alone and read as a screen reader reads it:
// Tab between the canvas and the controls, the game's menu by Shift+F10 or
// the context-menu key as a WAI-ARIA menu, keys of a focused control kept
// from the game, the live region's announcements, and axe-core's verdict
// with the menu closed and open. One table of cases, run in the engine
// SONAR_BROWSER names (chromium, firefox or webkit).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { boxes, insideGoal, openGame, press, waitForGame, waitForMenus, whereGoalLineLeads } from './game-page.mjs';
import { sleep, waitUntil } from './waits.mjs';
import { engineName, runCases } from './cases.mjs';
import { route, sceneText } from './scenes.mjs';

// The shortest walk that ends in different places in the two mazes, found
// by the game's own movement rule, and where it ends in maze 1 and in maze 2.
const apart = JSON.parse(sceneText('mazes-apart.json'));

const AXE = readFileSync(new URL('./node_modules/axe-core/axe.min.js', import.meta.url), 'utf8');
const AXE_TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'];
// Two best practices the page departs from on purpose: the page is the game,
// role="application" on its body, the one markup with which Orca passes the
// keys to the game on arriving by Tab as well as at load.
const MEANT = ['aria-allowed-role (minor): ARIA role should be appropriate for the element, at body',
               'landmark-main-is-top-level (moderate): Main landmark should not be contained in another landmark, at main'];

// The W3C key table that Firefox's and WebKit's drivers speak has no
// context-menu key: there the page gets the keydown the browser would send
// for it, dispatched from the page itself, where Chromium gets the real key.
const pressKey = (page, key) => (key !== 'ContextMenu' || engineName() === 'chromium' ? page.press(key) :
  page.evaluate(() => document.activeElement.dispatchEvent(new KeyboardEvent('keydown', {
    key: 'ContextMenu', code: 'ContextMenu', keyCode: 93, bubbles: true, cancelable: true }))));

let site;
const SHIPPED = () => site.shipped();
const TEST_PAGE = () => site.testPage();

// What has the focus, named as a person hears it: "canvas", a control's
// name, a menu entry's label, or "nothing".
const focused = (page) => page.evaluate(() => {
  const el = document.activeElement;
  if (!el || el === document.body) return 'nothing';
  return el.id === 'canvas' ? 'canvas' : (el.getAttribute('aria-label') || el.textContent).trim();
});

// The open menus: each one's place, whether it is inside the main landmark,
// and each entry's label, tabindex and ARIA state.
const openMenus = (page) => page.evaluate(() => [...document.querySelectorAll('.glut-menu')].map((menu) => {
  const box = menu.getBoundingClientRect();
  return {
    x: box.left, y: box.top, role: menu.getAttribute('role'), name: menu.getAttribute('aria-label'), inMain: !!menu.closest('main'),
    entries: [...menu.children].map((e) => ({
      label: e.textContent.trim(), role: e.getAttribute('role'), tabindex: e.getAttribute('tabindex'),
      haspopup: e.getAttribute('aria-haspopup'), expanded: e.getAttribute('aria-expanded') })),
  };
}));

const typed = (page) => page.evaluate(() => sonarTest.typed());
const position = (page) => page.evaluate(() => [Module._gamePlayerX(), Module._gamePlayerY()]);
// Records every line the live region is given from now on; heard() reads
// them. A line said again at once ends in a no-break space, which Orca needs
// to say it again: here it is the same line.
const listen = (page) => page.evaluate(() => {
  window.heard = [];
  new MutationObserver((changes) => {
    for (const change of changes) for (const line of change.addedNodes) heard.push(line.textContent.trim());
  }).observe(document.getElementById('announcements'), { childList: true, subtree: true, characterData: true });
});
// A ping's findings come some frames after it: heard() leaves them out,
// for the cases of other lines; heardAll() keeps them.
const FINDINGS = /^(Walls|Open): |^No wall near$/;
const heardAll = (page) => page.evaluate(() => window.heard);
const heard = async (page) => (await heardAll(page)).filter((line) => !FINDINGS.test(line));
// Pings from where the player stands and waits for its findings.
async function findingsHere(page) {
  const before = (await heardAll(page)).length;
  await typeToGame(page, ' ');
  await waitUntil(page, ([n, pattern]) => heard.slice(n).some((line) => new RegExp(pattern).test(line)), [before, FINDINGS.source],
                  'the ping\'s findings');
  return (await heardAll(page)).slice(before).find((line) => FINDINGS.test(line));
}
// The mazes said, without the walls the walks met.
const heardMazes = async (page) => (await heard(page)).filter((line) => line.startsWith('Map '));
// The frame after a choice loads the maze chosen, and announces it: the
// walls the next keys meet are that maze's only from then on.
const frameAfterChoice = (page, n) =>
  waitUntil(page, (k) => heard.length >= k, n, `announcement ${n}, after the frame that follows the choice`);

// Types keys to the game and waits until its frames have reported them all.
async function typeToGame(page, keys) {
  const before = (await typed(page)).length;
  await press(page, keys);
  await waitUntil(page, (n) => sonarTest.typed().length >= n, before + keys.length,
                  `the game was typed all of "${keys}"`);
}

// Walks the keys that tell the mazes apart, and checks the game ends them
// where maze `map` does; the other maze would end them elsewhere.
async function assertPlaying(page, map) {
  await typeToGame(page, apart.keys);
  assert.deepEqual(await position(page), apart.positions[map - 1],
    `"${apart.keys}" ends where maze ${map} ends it (maze ${3 - map} ends it at ${apart.positions[2 - map]})`);
}

// With the focus on the canvas, the game is typed again: checks that it was
// typed `before` and nothing else until then, and never pinged.
async function assertTypedOnly(page, before) {
  await page.evaluate(() => document.getElementById('canvas').focus());
  await typeToGame(page, 'a');
  assert.equal(await typed(page), `${before}a`, `the game was typed "${before}", then the a, and no other key`);
  assert.equal(await page.evaluate(() => sonarTest.steps()), 0, 'no ping ever started');
}

// The on-screen controls shown, as on a tablet with a keyboard.
const showControls = (page) => page.evaluate(() => document.documentElement.classList.add('touch'));

// Every element Tab can reach, in the page's order, named as `focused` names them.
const tabOrder = (page) => page.evaluate(() => [...document.querySelectorAll('canvas, button, [tabindex]')]
  .filter((el) => el.tabIndex >= 0 && el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden')
  .map((el) => (el.id === 'canvas' ? 'canvas' : (el.getAttribute('aria-label') || el.textContent).trim())));

// Checks the root menu opened at the player, the canvas's centre, where
// every key and the pad open it; returns the open menus.
async function assertAtThePlayer(page, how) {
  const menus = await openMenus(page);
  const centre = await page.evaluate(() => {
    const box = document.getElementById('canvas').getBoundingClientRect();
    return [box.left + box.width / 2, box.top + box.height / 2];
  });
  assert.ok(Math.abs(menus[0].x - centre[0]) <= 2 && Math.abs(menus[0].y - centre[1]) <= 2,
    `${how}: the menu at the canvas's centre (${centre}), not at (${menus[0].x}, ${menus[0].y})`);
  return menus;
}

// Opens the game's menu by `key` and checks it as the menu pattern has it:
// at the canvas's centre, in the main landmark, the focus on the first entry,
// which alone can be tabbed to, and whose sub-menu is announced, still closed.
async function openByKey(page, key) {
  await pressKey(page, key);
  await waitForMenus(page, 1);
  const [menu] = await assertAtThePlayer(page, key);
  assert.equal(menu.role, 'menu');
  assert.equal(menu.name, 'Mazes', `${key}: the root menu is named as the page's Mazes button`);
  assert.equal(menu.inMain, true, `${key}: the menu inside the main landmark`);
  assert.deepEqual(menu.entries, [{ label: 'Map (resets if current map is selected)', role: 'menuitem', tabindex: '0',
                                     haspopup: 'menu', expanded: 'false' }], `${key}: the root menu's one entry`);
  assert.equal(await focused(page), 'Map (resets if current map is selected)', `${key}: the focus on the first entry`);
}

// From the open root menu, opens the sub-menu by `key` and checks it.
async function openSubMenu(page, key) {
  await page.press(key);
  await waitForMenus(page, 2);
  const [root, sub] = await openMenus(page);
  assert.equal(root.entries[0].expanded, 'true', `${key}: the entry says its sub-menu is open`);
  assert.deepEqual(sub.entries.map((e) => [e.label, e.tabindex]), [['Map 1', '0'], ['Map 2', '-1']],
    `${key}: the sub-menu's entries, the first one focused alone tabbable`);
  assert.equal(await focused(page), 'Map 1', `${key}: the focus on the sub-menu's first entry`);
}

// Moves by arrows in the innermost menu and checks where the focus lands,
// and that it alone can be tabbed to.
async function arrows(page, steps) {
  for (const [key, label] of steps) {
    await page.press(key);
    assert.equal(await focused(page), label, `${key} moves the focus to "${label}"`);
    const menus = await openMenus(page);
    assert.deepEqual(menus.at(-1).entries.filter((e) => e.tabindex === '0').map((e) => e.label), [label],
      `${key}: only "${label}" has tabindex 0`);
  }
}

// Chooses the focused entry by `key`, and checks the menu is gone and the
// focus back on the canvas.
async function chooseBy(page, key) {
  await page.press(key);
  await waitForMenus(page, 0);
  assert.equal(await focused(page), 'canvas', `after choosing by ${key}, the focus is back on the canvas`);
}

// Each way in to the menu, reaching each maze by arrows and Enter (or
// space), and checking by the walk that tells them apart which maze plays.
const menuByKey = (openKey) => async (page) => {
  await openGame(page, TEST_PAGE());
  await listen(page);
  await openByKey(page, openKey);
  await arrows(page, [['ArrowDown', 'Map (resets if current map is selected)'], ['ArrowUp', 'Map (resets if current map is selected)']]);
  await openSubMenu(page, 'ArrowRight');
  await arrows(page, [['ArrowDown', 'Map 2'], ['ArrowDown', 'Map 1'], ['ArrowUp', 'Map 2']]); // wrapping at both ends
  await chooseBy(page, 'Enter');
  await frameAfterChoice(page, 1);
  await assertPlaying(page, 2);

  await openByKey(page, openKey);
  await openSubMenu(page, 'Enter');
  await arrows(page, [['ArrowUp', 'Map 2'], ['ArrowUp', 'Map 1']]);
  await chooseBy(page, ' ');
  await frameAfterChoice(page, 2);
  await assertPlaying(page, 1);
  assert.equal(await typed(page), apart.keys + apart.keys, 'the game was typed the walks alone, none of the menu\'s keys');
  assert.deepEqual(await heardMazes(page), ['Map 2: back at the start', 'Map 1: back at the start']);
};

const CASES = [
  // In each layout, Tab from the canvas through every control, and back.
  ...[['as on a desktop, beside the hint', async () => {}, ['Sound']],
      ['with the on-screen controls, as on a tablet with a keyboard', showControls,
       ['Walk up', 'Walk left', 'Walk right', 'Walk down', 'Ping', 'Mazes']]].map(([layout, setUp, controls]) => [
    `${layout}, Tab and Shift+Tab move the focus from the canvas through the controls and back, and never reach the game`,
    async (page) => {
      await openGame(page, TEST_PAGE());
      assert.equal(await focused(page), 'canvas', 'the canvas has the keys at load');
      await setUp(page);
      const order = await tabOrder(page);
      assert.equal(order[0], 'canvas', 'the canvas comes first');
      for (const control of controls)
        assert.ok(order.includes(control), `"${control}" can be tabbed to (the order is ${order.join(', ')})`);
      const forth = [], back = [];
      for (let i = 1; i < order.length; i++) { await page.press('Tab'); forth.push(await focused(page)); }
      for (let i = 1; i < order.length; i++) { await page.press('Shift+Tab'); back.push(await focused(page)); }
      assert.deepEqual(forth, order.slice(1), 'Tab walks the controls in order');
      assert.deepEqual(back, order.slice(0, -1).reverse(), 'Shift+Tab walks back to the canvas');
      await typeToGame(page, 'd');
      assert.equal(await typed(page), 'd', 'the game was typed neither Tab nor Shift+Tab');
    }]),

  ['space and Enter on the focused Sound button press it, and the game is typed neither, nor pings', async (page) => {
    await openGame(page, TEST_PAGE());
    await page.press('Tab');
    assert.equal(await focused(page), 'Sound');
    const pressed = () => page.evaluate(() => document.getElementById('sound').getAttribute('aria-pressed'));
    await page.press(' ');
    assert.equal(await pressed(), 'true', 'space on the button turned the sound on');
    await page.press('Enter');
    assert.equal(await pressed(), 'false', 'Enter on the button turned it off');
    await page.press('w');
    await page.press('Shift+Tab');
    assert.equal(await focused(page), 'canvas');
    await assertTypedOnly(page, '');
  }],

  ['space and Enter on a focused button press that button once and do not ping; other keys there reach nothing', async (page) => {
    await openGame(page, TEST_PAGE());
    await showControls(page);
    const start = await position(page);
    await page.evaluate(() => document.querySelector('[aria-label="Walk right"]').focus());
    await page.press(' ');
    await waitUntil(page, () => sonarTest.typed().length >= 1, null, 'the button\'s key reaching the game');
    assert.deepEqual(await position(page), [start[0] + 20, start[1]], 'space on "Walk right" walked right once');
    await page.press('Enter');
    await waitUntil(page, () => sonarTest.typed().length >= 2, null, 'the button\'s key reaching the game');
    assert.deepEqual(await position(page), [start[0] + 40, start[1]], 'Enter on "Walk right" walked right once more');
    await press(page, 'wx');
    await assertTypedOnly(page, 'dd'); // the button's d, twice
  }],

  ['Enter on the focused Mazes button opens the menu with the focus in it; Escape gives the focus back to the button', async (page) => {
    await openGame(page, TEST_PAGE());
    await showControls(page);
    await page.evaluate(() => document.getElementById('mazes').focus());
    await page.press('Enter');
    await waitForMenus(page, 1);
    assert.equal(await focused(page), 'Map (resets if current map is selected)', 'the focus on the first entry');
    await assertAtThePlayer(page, 'Enter on Mazes');
    assert.equal(await page.evaluate(() => document.getElementById('mazes').getAttribute('aria-expanded')), 'true');
    await page.press('Escape');
    await waitForMenus(page, 0);
    assert.equal(await focused(page), 'Mazes', 'Escape gives the focus back to the button that opened the menu');
    assert.equal(await page.evaluate(() => document.getElementById('mazes').getAttribute('aria-expanded')), 'false');
    assert.equal(await typed(page), '', 'the game was typed none of these keys');
  }],

  ['Shift+F10 opens the menu at the player; arrows, Enter and space reach each maze, and the maze chosen is the one played',
    menuByKey('Shift+F10')],

  ['the context-menu key opens the menu at the player; arrows, Enter and space reach each maze, and the maze chosen is the one played',
    menuByKey('ContextMenu')],

  ['ArrowLeft and Escape close the sub-menu alone, Escape in the root menu gives the focus back to the canvas, Tab closes it too, and nothing is chosen', async (page) => {
    await openGame(page, TEST_PAGE());
    await listen(page);
    await typeToGame(page, 'd');
    const before = await position(page);
    await openByKey(page, 'Shift+F10');
    await openSubMenu(page, 'ArrowRight');
    await page.press('ArrowLeft');
    await waitForMenus(page, 1);
    assert.equal(await focused(page), 'Map (resets if current map is selected)', 'ArrowLeft: the focus back on the entry');
    assert.equal((await openMenus(page))[0].entries[0].expanded, 'false', 'ArrowLeft: the entry says its sub-menu is closed');
    await page.press('ArrowLeft');
    assert.equal((await openMenus(page)).length, 1, 'ArrowLeft in the root menu closes nothing');
    await page.press('Escape');
    await waitForMenus(page, 0);
    assert.equal(await focused(page), 'canvas', 'Escape: the focus back on the canvas');
    await openByKey(page, 'Shift+F10');
    await openSubMenu(page, 'Enter');
    await page.press('Escape');
    await waitForMenus(page, 1);
    assert.equal(await focused(page), 'Map (resets if current map is selected)', 'Escape in the sub-menu: the focus back on its entry');
    assert.equal((await openMenus(page))[0].entries[0].expanded, 'false', 'Escape: the entry says its sub-menu is closed');
    await page.press('Escape');
    await waitForMenus(page, 0);
    assert.equal(await focused(page), 'canvas', 'Escape in the root menu: the focus back on the canvas');
    await openByKey(page, 'Shift+F10');
    await page.press('Tab');
    await waitForMenus(page, 0); // and the focus goes on from the canvas, wherever this engine's Tab leads
    await page.evaluate(() => document.getElementById('canvas').focus());
    assert.deepEqual(await position(page), before, 'no maze started again');
    assert.deepEqual(await heard(page), [], 'nothing announced');
    await typeToGame(page, 'd');
    assert.equal(await typed(page), 'dd', 'the game was typed the two d alone');
  }],

  // A menu the mouse opened has no focus in it: Escape closes it from wherever the focus is.
  ...[['on the canvas', () => document.getElementById('canvas').focus(), 'canvas'],
      ['on the Sound button', () => document.getElementById('sound').focus(), 'Sound']]
    .map(([where, moveFocus, name]) => [`Escape with the focus ${where} closes the menu and sub-menu the right button opened, and the game is not typed it`, async (page) => {
      await openGame(page, TEST_PAGE());
      await listen(page);
      const [canvas] = await boxes(page, '#canvas');
      await page.click(canvas.x + 100, canvas.y + 100, 'right');
      await waitForMenus(page, 1);
      const [entry] = await boxes(page, '.glut-menu-entry');
      await page.mouse.move(entry.x + entry.width / 2, entry.y + entry.height / 2);
      await waitForMenus(page, 2);
      await page.evaluate(moveFocus);
      assert.equal(await focused(page), name, `the focus ${where}, outside the menus`);
      await page.press('Escape');
      await waitUntil(page, () => !document.querySelector('.glut-menu'), null,
                      `Escape with the focus ${where} closing the menus the right button opened`, 10_000);
      assert.equal(await focused(page), name, `the focus stays ${where}`);
      assert.deepEqual(await heard(page), [], 'nothing announced');
      await assertTypedOnly(page, '');
    }]),

  ['the live region announces each maze chosen, by its menu label, and the goal when reached', async (page) => {
    await openGame(page, TEST_PAGE());
    assert.equal(await page.evaluate(() => document.getElementById('announcements').getAttribute('aria-live')), 'polite');
    await listen(page);
    const choose = async (downs) => {
      await openByKey(page, 'Shift+F10');
      await openSubMenu(page, 'Enter');
      await press(page, Array(downs).fill('ArrowDown'));
      await chooseBy(page, 'Enter');
    };
    await choose(1);
    await frameAfterChoice(page, 1);
    await choose(0);
    await frameAfterChoice(page, 2);
    const keys = route();
    await typeToGame(page, keys.slice(0, -1));
    assert.deepEqual(await heard(page), ['Map 2: back at the start', 'Map 1: back at the start'], 'one step short of the goal, nothing new');
    await typeToGame(page, keys.slice(-1));
    const back = { w: 's', s: 'w', a: 'd', d: 'a' }[keys.at(-1)];
    await typeToGame(page, back + keys.at(-1)); // out of the goal and in again
    await choose(0);
    await frameAfterChoice(page, 5);
    // How the maze went, its time and best aside: the case after this one reads those.
    const said = (await heard(page)).map((line) => line.replace(/^(Map 1 in \d+ moves, 0 pings), .*$/, '$1, ...'));
    assert.deepEqual(said, ['Map 2: back at the start', 'Map 1: back at the start',
                            'Goal reached: the whole maze is shown', `Map 1 in ${keys.length} moves, 0 pings, ...`,
                            'Map 1: back at the start'],
                     'the goal and how it went said once, when first reached, and the same maze chosen again said again');
  }],

  ['at the goal the page says and shows the moves, pings and time it took, and the best for the maze, kept after a reload', async (page) => {
    const DURATION = '(\\d+ minutes?(?: \\d+ seconds?)?|\\d+ seconds?)';
    const shown = () => page.evaluate(() => {
      const p = document.getElementById('results');
      return { text: p.textContent, seen: p.getClientRects().length > 0, live: p.closest('[aria-live]') !== null,
               inCanvas: p.closest('canvas') !== null };
    });
    const playToGoal = async (keys, pattern) => {
      await listen(page);
      assert.equal((await shown()).seen, false, 'nothing shown before the goal');
      await typeToGame(page, keys);
      await waitUntil(page, () => heard.some((line) => line.startsWith('Map 1 in')), null, 'how the maze went');
      const said = await heard(page);
      assert.deepEqual([said.length, said[0]], [2, 'Goal reached: the whole maze is shown'],
                       `the goal, then how it went: ${JSON.stringify(said)}`);
      const [, time] = said[1].match(pattern) ?? assert.fail(`"${said[1]}" is not ${pattern}`);
      assert.deepEqual(await shown(), { text: said[1], seen: true, live: false, inCanvas: false },
                       'shown as said, outside the canvas and the live region');
      return time;
    };
    await openGame(page, TEST_PAGE());
    await page.evaluate(() => localStorage.removeItem('sonar-maze-best-1')); // a device that never reached this goal
    const keys = route();
    const time = await playToGoal(` ${keys}`, new RegExp(`^Map 1 in ${keys.length} moves, 1 ping, ${DURATION}\\. New best$`));
    await page.reload();
    await waitForGame(page);
    // Two moves more, up and back: no better, and the best stays the first.
    await playToGoal(`ws${keys}`, new RegExp(`^Map 1 in ${keys.length + 2} moves, 0 pings, ${DURATION}\\. Best: ${keys.length} moves, ${time}$`));
  }],

  ['the live region says the maze at load, and the page keeps its own name once the game runs', async (page) => {
    await openGame(page, TEST_PAGE());
    await waitUntil(page, () => document.getElementById('announcements').textContent !== '', null, 'a line at load');
    assert.deepEqual(await page.evaluate(() => [...document.getElementById('announcements').children].map((p) => p.textContent)),
      ['Map 1'], 'the maze at load, said once');
    assert.equal(await page.evaluate(() => document.title), 'Sonar Maze', 'the tab keeps the page\'s name, not the window\'s title');
  }],

  ['a move a wall refuses says "Wall" and the side it is on, each time; a step taken says nothing', async (page) => {
    await openGame(page, TEST_PAGE());
    await listen(page);
    const sides = { w: 'Wall above', a: 'Wall on the left', s: 'Wall below', d: 'Wall on the right' };
    const expected = [];
    for (const key of 'wasd') {
      for (let refused = 0, tries = 0; refused < 2 && tries < 40; tries++) {
        const from = await position(page);
        await typeToGame(page, key);
        const moved = JSON.stringify(await position(page)) !== JSON.stringify(from);
        if (!moved) { refused++; expected.push(sides[key]); }
        assert.deepEqual(await heard(page), expected,
          `"${key}" from (${from}) ${moved ? 'walked, and says nothing' : `was refused, and says "${sides[key]}"`}`);
      }
      assert.ok(expected.filter((line) => line === sides[key]).length === 2, `"${key}" met a wall within 40 moves`);
    }
  }],

  ['a refusal is judged by the game\'s answer: a ping and a free step in one frame say nothing, a refused move and a ping say the wall', async (page) => {
    await openGame(page, TEST_PAGE());
    await listen(page);
    // Both keys in one task, so one frame reports them together.
    const together = (keys) => page.evaluate((list) => {
      for (const key of list) document.getElementById('canvas').dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
    }, keys);
    const before = (await typed(page)).length;
    await together([' ', 'd']);
    await waitUntil(page, (n) => sonarTest.typed().length >= n, before + 2, 'the frame with both keys');
    assert.deepEqual(await heard(page), [], 'the step after the ping was taken: no wall');
    for (let i = 0; i < 40 && (await heard(page)).length === 0; i++) {
      const n = (await typed(page)).length;
      await together(['w', ' ']);
      await waitUntil(page, (k) => sonarTest.typed().length >= k, n + 2, 'the frame with both keys');
    }
    assert.deepEqual(await heard(page), ['Wall above'], 'the refused w, with a ping after it in the same frame, says its wall');
  }],

  ['G says the goal is not in sight at the start, and near it where it is, in steps that lead into it; never unasked', async (page) => {
    await openGame(page, TEST_PAGE());
    await listen(page);
    await typeToGame(page, 'g');
    await waitUntil(page, () => heard.length >= 1, null, 'the line G asked for');
    assert.deepEqual(await heard(page), ['The goal is not in sight'], 'at the start of maze 1');
    const keys = route();
    await typeToGame(page, keys.slice(0, -6));
    assert.deepEqual((await heard(page)).filter((line) => line.startsWith('Goal')), [], 'nothing said of the goal unasked');
    await typeToGame(page, 'G');
    await waitUntil(page, () => heard.some((line) => line.startsWith('Goal:')), null, 'the goal\'s place');
    const line = (await heard(page)).find((l) => l.startsWith('Goal:'));
    const [x, y] = await position(page);
    const goal = await page.evaluate(() => SonarState.frame.goal);
    const [tx, ty] = whereGoalLineLeads(line, [x, y]);
    assert.ok(insideGoal([tx, ty], goal), `"${line}" from (${x}, ${y}) leads to (${tx}, ${ty}), inside the goal ${goal}`);
    assert.equal((await typed(page)).slice(-1), 'G', 'G reached the game too, as a key that only redraws');
  }],

  // M is the page's own key only where the canvas has the keys.
  ...[['on a focused control', (page) => page.press('Tab'), 'Sound'],
      ['in the open game menu', (page) => openByKey(page, 'Shift+F10'), 'Map (resets if current map is selected)']]
    .map(([where, moveFocus, name]) => [`M says "Sound on" and "Sound off"; M ${where} says and switches nothing`, async (page) => {
      await openGame(page, TEST_PAGE());
      await listen(page);
      await typeToGame(page, 'm');
      await typeToGame(page, 'M');
      assert.deepEqual(await heard(page), ['Sound on', 'Sound off']);
      await moveFocus(page);
      assert.equal(await focused(page), name);
      await page.press('m');
      assert.deepEqual(await heard(page), ['Sound on', 'Sound off'], `no line for M ${where} (${name})`);
      assert.equal(await page.evaluate(() => document.getElementById('sound').getAttribute('aria-pressed')), 'false',
                   `M ${where} (${name}) switched sound on`);
    }]),

  ['a ping says what its dots show, and the game agrees: a wall named N steps away stops the Nth move, a side said open takes 10', async (page) => {
    await openGame(page, TEST_PAGE());
    await listen(page);
    const line = await findingsHere(page);
    const start = await position(page);
    const walls = Object.fromEntries([...line.matchAll(/(\d+)(?: steps?)? (left|right|up|down)/g)].map(([, n, side]) => [side, Number(n)]));
    const open = (line.match(/Open: (.*)$/)?.[1] ?? '').split(', ').filter(Boolean);
    assert.deepEqual([...Object.keys(walls), ...open].sort(), ['down', 'left', 'right', 'up'], `"${line}" says each side once`);
    const KEY = { left: 'a', right: 'd', up: 'w', down: 's' }, BACK = { left: 'd', right: 'a', up: 's', down: 'w' };
    for (const side of ['left', 'right', 'up', 'down']) {
      const tries = walls[side] ?? 10;
      let moves = 0;
      for (; moves < tries; moves++) {
        const from = await position(page);
        await typeToGame(page, KEY[side]);
        if (JSON.stringify(await position(page)) === JSON.stringify(from)) break;
      }
      assert.equal(moves, walls[side] ? walls[side] - 1 : 10,
        `"${line}" from (${start}): ${side}, ${moves} moves were taken before ${moves < tries ? 'a refusal' : 'stopping'}`);
      await typeToGame(page, BACK[side].repeat(moves));
    }
  }],

  ['V says and cycles how much a ping\'s findings say: full, near, off; the choice is kept after a reload; R says the last line again', async (page) => {
    await openGame(page, TEST_PAGE());
    await listen(page);
    assert.match(await findingsHere(page), /^Walls: 8 steps left, 8 right, 8 up\. Open: down$/, 'full, at maze 1\'s start');
    await typeToGame(page, 'v');
    assert.match(await findingsHere(page), /^No wall near$/, 'near, with no wall a step away');
    await typeToGame(page, 'v');
    const before = (await heardAll(page)).length;
    await typeToGame(page, ' ');
    await sleep(1000); // well past the ping's findings
    assert.deepEqual((await heardAll(page)).slice(before), [], 'off: a ping says nothing');
    await typeToGame(page, 'r');
    await waitUntil(page, (n) => heard.length > n, before, 'the line R repeats');
    assert.deepEqual((await heardAll(page)).slice(-2), ['Findings: off', 'Findings: off'], 'R said the last line again');
    await openGame(page, TEST_PAGE());
    await listen(page);
    await typeToGame(page, 'v');
    await waitUntil(page, () => heard.length > 0, null, 'the verbosity V chose');
    assert.deepEqual((await heardAll(page)).filter((line) => line.startsWith('Findings')), ['Findings: full'],
                     'off was kept after the reload, and V went round to full');
    assert.equal((await typed(page)).slice(-1), 'v', 'V reached the game too, as a key that only redraws');
  }],

  ['the focus taken off the canvas with no Tab and no press, as a screen reader\'s browse mode does, says once how to pass keys', async (page) => {
    await openGame(page, TEST_PAGE());
    await listen(page);
    await page.press('Tab');
    await page.press('Shift+Tab');
    assert.equal(await focused(page), 'canvas');
    assert.deepEqual(await heard(page), [], 'Tab and Shift+Tab say nothing');
    const hint = 'To play with a screen reader, pass keys to the game: Orca Insert+A, NVDA Insert+Space, JAWS forms mode.';
    await sleep(1100); // past the Tab's own moment
    for (let i = 0; i < 2; i++) {
      await page.evaluate(() => document.getElementById('sound').focus());
      await waitUntil(page, () => heard.length >= 1, null, 'the line on how to pass keys');
      await page.evaluate(() => document.getElementById('canvas').focus());
    }
    await sleep(100);
    assert.deepEqual(await heard(page), [hint], 'said once a visit');
  }],

  ['back on the page from outside it, the focus stops a moment on the heading on its way to the canvas, for Orca to pass the keys again, and says nothing; at load, by Tab and by a click it goes straight to the canvas', async (page) => {
    await openGame(page, TEST_PAGE());
    await listen(page);
    await page.evaluate(() => {
      window.path = [];
      // Caught on the way down, before the page's own listeners move the focus on.
      window.addEventListener('focus', (event) => { if (event.target.tagName) window.path.push(event.target.id || event.target.tagName.toLowerCase()); }, true);
    });
    const tabAndBack = async () => { await page.press('Tab'); await page.press('Shift+Tab'); };
    // The focus leaving the document just after a Tab, as Shift+Tab into the
    // browser's toolbar does, and coming back a while later: no element of
    // the page on either side.
    const fromOutside = (comeBack) => async () => {
      await tabAndBack();
      await page.evaluate(() => document.activeElement.blur());
      await sleep(1100); // past the Tab's own moment
      await page.evaluate(() => { window.path.length = 0; });
      await page.evaluate(comeBack);
    };
    for (const [way, arrive, expected] of [
      ['the load', async () => {}, []],
      ['Tab to the Sound button and Shift+Tab back', tabAndBack, ['sound', 'canvas']],
      ['the focus back from outside the page', fromOutside(() => document.getElementById('canvas').focus()), ['canvas', 'h1', 'canvas']],
      ['the window given the focus back with the page itself focused, as F6 from the address bar leaves it',
       fromOutside(() => window.dispatchEvent(new FocusEvent('focus'))), ['canvas', 'h1', 'canvas']],
      ['Tab away and Shift+Tab back', tabAndBack, ['sound', 'canvas']],
      ['the focus off the page, then a click on the canvas', async () => {
        await page.evaluate(() => document.activeElement.blur());
        const [canvas] = await boxes(page, '#canvas');
        await page.click(canvas.x + 100, canvas.y + 100);
      }, ['canvas']],
    ]) {
      await page.evaluate(() => { window.path.length = 0; });
      await arrive();
      await waitUntil(page, () => document.activeElement.id === 'canvas', null, `the focus back on the canvas after ${way}`);
      assert.deepEqual(await page.evaluate(() => window.path), expected, `where the focus went after ${way}`);
      assert.equal(await page.evaluate(() => document.getElementById('canvas').getAttribute('role')), 'application', 'the canvas keeps its role');
    }
    await sleep(100);
    assert.deepEqual(await heard(page), [], 'nothing said');
    await typeToGame(page, 'a');
  }],

  ['the canvas has a name and a description of its keys; the page has a level-one heading and a meta description', async (page) => {
    await openGame(page, SHIPPED());
    const seen = await page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      const description = document.getElementById(canvas.getAttribute('aria-describedby'));
      return { role: canvas.getAttribute('role'), name: canvas.getAttribute('aria-label'),
               description: description && description.textContent.replace(/\s+/g, ' '), inCanvas: !!description && canvas.contains(description),
               page: [document.body.getAttribute('role'), document.body.getAttribute('aria-label')],
               h1: [...document.querySelectorAll('h1')].map((h) => h.textContent),
               meta: document.querySelector('meta[name="description"]')?.getAttribute('content') ?? '' };
    });
    assert.equal(seen.role, 'application', 'the canvas takes its keys itself, as a screen reader must let it');
    assert.match(seen.name ?? '', /Sonar Maze/);
    for (const keys of ['W, A, S and D', 'space', 'G says where the goal is', 'V chooses', 'R says the last line', 'Shift+F10', 'M turns the sound', 'Tab',
                        'Orca Insert+A', 'NVDA Insert+Space', 'JAWS forms mode'])
      assert.ok(seen.description?.includes(keys), `the canvas's description names ${keys}: "${seen.description}"`);
    assert.equal(seen.inCanvas, true, 'the description is the canvas\'s fallback content: never drawn, read once, as the canvas\'s');
    assert.deepEqual(seen.page, ['application', 'Sonar Maze'], 'the page is the game: a screen reader passes it its keys');
    assert.deepEqual(seen.h1, ['Sonar Maze']);
    assert.ok(seen.meta.length > 50, `a meta description: "${seen.meta}"`);
  }],

  ['axe-core finds no violation of WCAG 2.2 A and AA nor of its best practices, with the menu closed and open, and with the Sounds list open', async (page) => {
    await openGame(page, SHIPPED());
    await page.evaluate((source) => {
      const script = document.createElement('script');
      script.textContent = source;
      document.head.appendChild(script);
    }, AXE);
    const check = async (when) => {
      const violations = await page.evaluate((tags) => axe.run(document, { runOnly: { type: 'tag', values: tags } })
        .then((result) => result.violations.map((v) => `${v.id} (${v.impact}): ${v.help}, at ${v.nodes.map((n) => n.target.join(' ')).join('; ')}`)),
        AXE_TAGS);
      assert.deepEqual(violations.filter((v) => !MEANT.includes(v)), [], `axe-core ${when}`);
    };
    await check('at rest');
    await openByKey(page, 'Shift+F10');
    await openSubMenu(page, 'ArrowRight');
    await check('with the menu and its sub-menu open');
    await page.press('Escape');
    await page.press('Escape');
    await waitForMenus(page, 0);
    await page.press('l');
    await waitUntil(page, () => !!document.querySelector('[role="listbox"]'), null, 'L opening the Sounds list');
    await check('with the Sounds list open');
  }],
];

site = runCases(CASES);
