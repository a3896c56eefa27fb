// The page played as a blind player plays it: Orca reading Debian's browser
// (SONAR_BROWSER: firefox or chromium), real keys pressed into its window,
// and what Orca speaks checked line by line. The game's own state, read
// through the test page's hooks, says what the keys did. The cases run in
// order on one page, as one player's visit.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { beginTry, keptFrom } from './evidence.mjs';
import { insideGoal, waitForGame, whereGoalLineLeads } from './game-page.mjs';
import { route } from './scenes.mjs';
import { startScreenReader } from './screen-reader.mjs';
import { soundsList } from './sound-reading.mjs';
import { serveSite } from './serve-site.mjs';

const browser = process.env.SONAR_BROWSER ?? 'firefox';
const SPOKEN_MS = 20_000; // how long a line may take to be spoken on a loaded machine

let site, reader;
const evaluate = (fn, arg) => reader.page.evaluate(fn, arg);
const position = () => evaluate(() => [Module._gamePlayerX(), Module._gamePlayerY()]);
const typed = () => evaluate(() => sonarTest.typed());

// Waits until the game's frames have reported n keys in all.
async function untilTyped(n, what) {
  const end = Date.now() + SPOKEN_MS;
  while ((await typed()).length < n) {
    if (Date.now() > end) throw new Error(`${what}: the game was typed "${await typed()}", not ${n} keys`);
    await new Promise((done) => setTimeout(done, 50));
  }
}

// Types keys into the browser's window as a person would, and waits until the game has them all.
async function typeToGame(keys) {
  const before = (await typed()).length;
  await reader.type(keys);
  await untilTyped(before + keys.length, `"${keys}" typed into the window`);
}

// Says once with a mark: resolves with what was spoken since.
async function expectSaid(act, pattern, what) {
  const mark = reader.mark();
  await act();
  await reader.waitToSay(pattern, SPOKEN_MS, mark).catch((error) => { error.message = `${what}: ${error.message}`; throw error; });
  return mark;
}

// Each case prints what Orca said during it, and keeps the reader's logs when it fails.
const step = (name, run) => test(name, async () => {
  beginTry(name, 1);
  const mark = reader.mark();
  try {
    await run();
  } catch (error) {
    keptFrom('the failure');
    throw error;
  } finally {
    console.log(`${name}\n  Orca said: ${reader.saidSince(mark).map((line) => JSON.stringify(line)).join(' / ')}`);
  }
});

before(async () => {
  site = await serveSite();
  reader = await startScreenReader({ browser, disable: ['key-echo'] });
  console.log(`screen reader: Orca with ${reader.browserVersion}`);
});
after(async () => {
  await reader?.close();
  await site?.close();
});

describe(`Orca reading ${browser}`, () => {
  step('at load Orca says the page\'s name and how to play, and passes the keys to the game', async () => {
    const mark = reader.mark();
    await reader.open(`${site.url}test/`);
    await waitForGame(reader.page);
    await reader.waitToSay(/Sonar Maze, the game/, SPOKEN_MS, mark);
    await reader.waitToSay(/W, A, S and D walk/, SPOKEN_MS, mark);
    await reader.waitToSay(/Focus mode/, SPOKEN_MS, mark);
    await reader.waitToSay(/^Map 1\.?$/, SPOKEN_MS, mark); // the live region: the maze at load
    assert.ok(!reader.saidSince(mark).some((line) => /Final Project/.test(line)), 'the page is named "Sonar Maze", not the window\'s title');
    const start = await position();
    await typeToGame('sd');
    assert.equal(await typed(), 'sd', 'the game was typed the two keys, and Orca kept none of them');
    assert.deepEqual(await position(), [start[0] + 20, start[1] + 20], 'S and D walked down and right');
  });

  step('Tab to the Sound button and back: each is spoken, and the keys still reach the game', async () => {
    await expectSaid(() => reader.key('Tab'), /Sound/, 'Tab to the Sound button');
    await expectSaid(() => reader.key('shift+Tab'), /Sonar Maze, the game/, 'Shift+Tab back to the canvas');
    const start = await position();
    await typeToGame('aw');
    assert.deepEqual(await position(), [start[0] - 20, start[1] - 20], 'A and W walked left and up');
  });

  step('Shift+Tab out to the browser\'s toolbar and Tab back: Orca passes the keys to the game again', async () => {
    await expectSaid(() => reader.key('shift+Tab'), /push button/, 'Shift+Tab to the toolbar');
    const back = await expectSaid(() => reader.key('Tab'), /Sonar Maze, the game/, 'Tab back to the canvas');
    const start = await position();
    await typeToGame('ad').catch((error) => {
      error.message += `; Orca said since the Tab back: ${JSON.stringify(reader.saidSince(back))}`;
      throw error;
    });
    assert.deepEqual(await position(), [start[0], start[1]], 'A and D walked left and back');
    assert.ok(!reader.saidSince(back).some((line) => /No more clickables|Wrapping to/.test(line)), 'Orca took neither key for its own command');
  });

  step('F6 to the address bar and F6 back: Orca passes the keys to the game again', async () => {
    await expectSaid(() => reader.key('F6'), /address/i, 'F6 to the address bar');
    // Chromium's F6 goes on to its tabs before the page.
    const back = await expectSaid(() => reader.key(...(browser === 'chromium' ? ['F6', 'F6'] : ['F6'])), /Sonar Maze, the game/, 'F6 back to the page');
    const start = await position();
    await typeToGame('ad').catch((error) => {
      error.message += `; Orca said since F6 back: ${JSON.stringify(reader.saidSince(back))}`;
      throw error;
    });
    assert.deepEqual(await position(), [start[0], start[1]], 'A and D walked left and back');
  });

  step('a move a wall refuses says "Wall" and its side', async () => {
    const mark = reader.mark();
    for (let i = 0; i < 60; i++) {
      const from = await position();
      await typeToGame('w');
      if (JSON.stringify(await position()) === JSON.stringify(from)) break;
    }
    await reader.waitToSay(/^Wall above\.?$/, SPOKEN_MS, mark);
  });

  step('a ping says what its dots show, and R says it again', async () => {
    // A step down from maze 1's top wall, where the last step left the player
    // (and whose bump's ping said "1 step up").
    await typeToGame('s');
    await expectSaid(() => typeToGame(' '), /^Walls: 2 steps up, 8 left, 8 right\. Open: down\.?$/, 'the space bar');
    await expectSaid(() => typeToGame('r'), /^Walls: 2 steps up, 8 left, 8 right\. Open: down\.?$/, 'R');
  });

  step('M says "Sound on", and again "Sound off"', async () => {
    await expectSaid(() => reader.key('m'), /^Sound on\.?$/, 'M');
    await expectSaid(() => reader.key('m'), /^Sound off\.?$/, 'M again');
  });

  step('L opens the Sounds list, each entry said with its meaning as the arrows reach it; Escape gives the keys back to the game', async () => {
    // Each entry: the sound and then what it means, however Orca breaks the line or says its punctuation.
    const words = (text) => new RegExp(text.match(/\w+/g).join('\\W+'), 'i');
    const entry = async (press, [, heard, meaning], what) => {
      const mark = await expectSaid(press, words(heard), what);
      await reader.waitToSay(words(meaning), SPOKEN_MS, mark).catch((error) => { error.message = `${what}: ${error.message}`; throw error; });
      return mark;
    };
    const opened = await entry(() => reader.key('l'), soundsList.ENTRIES[0], 'L');
    await reader.waitToSay(/Sounds/, SPOKEN_MS, opened);
    for (let i = 1; i < soundsList.ENTRIES.length; i++) await entry(() => reader.key('Down'), soundsList.ENTRIES[i], `Down to entry ${i}`);
    await entry(() => reader.key('Home'), soundsList.ENTRIES[0], 'Home');
    await expectSaid(() => reader.key('Escape'), /Sonar Maze, the game/, 'Escape back to the game');
    await typeToGame('d'); // reaches the game: its keys are the game's again
  });

  step('O opens the Settings dialog, said by its title, and its first control by its name and value; Escape gives the ' +
       'keys back to the game, which got the O alone', async () => {
    const before = await typed();
    const opened = await expectSaid(() => reader.key('o'), /Settings/, 'O');
    await reader.waitToSay(/Echoes/, SPOKEN_MS, opened).catch((error) => { error.message = `O, the first control: ${error.message}`; throw error; });
    await reader.waitToSay(/100/, SPOKEN_MS, opened).catch((error) => { error.message = `O, its value: ${error.message}`; throw error; });
    await expectSaid(() => reader.key('Escape'), /Sonar Maze, the game/, 'Escape back to the game');
    assert.equal(await typed(), `${before}o`, 'the game was typed the O alone');
  });

  step('Shift+F10 opens the menu, said once as "Mazes" with its entry; choosing Map 2 is said, and choosing it again is said again', async () => {
    const opened = await expectSaid(() => reader.key('shift+F10'), /Map \(resets if current map is selected\)/, 'Shift+F10');
    await reader.waitToSay(/Mazes/, SPOKEN_MS, opened);
    await new Promise((done) => setTimeout(done, 1500)); // anything else the opening says
    const entries = reader.saidSince(opened).filter((line) => /Map \(resets/.test(line));
    assert.equal(entries.length, 1, `the entry said once on opening, not: ${JSON.stringify(reader.saidSince(opened))}`);
    assert.ok(!reader.saidSince(opened).some((line) => /\u25B8/.test(line)), 'no arrow glyph said');
    await expectSaid(() => reader.key('Right'), /Map 1/, 'Right into the sub-menu');
    await expectSaid(() => reader.key('Down'), /Map 2/, 'Down to Map 2');
    const chosen = await expectSaid(() => reader.key('Return'), /Map 2: back at the start/, 'Enter on Map 2');
    assert.equal(await evaluate(() => Module._gameMap()), 1, 'maze 2 is played');
    await expectSaid(() => reader.key('shift+F10'), /Map \(resets/, 'Shift+F10 again');
    await expectSaid(() => reader.key('Right'), /Map 1/, 'Right into the sub-menu again');
    await expectSaid(() => reader.key('Escape'), /Map \(resets/, 'Escape back to the entry');
    await expectSaid(() => reader.key('Right'), /Map 1/, 'Right once more');
    await expectSaid(() => reader.key('Down'), /Map 2/, 'Down to Map 2 again');
    await expectSaid(() => reader.key('Return'), /Map 2: back at the start/, 'Enter on Map 2 again');
    const times = reader.saidSince(chosen).filter((line) => /Map 2: back at the start/.test(line)).length;
    assert.equal(times, 2, 'the same maze chosen twice is said twice');
  });

  step('G says the goal is not in sight at maze 1\'s start, and near it where it is, in steps that lead into it; the goal reached is said, and how the maze went', async () => {
    await reader.key('shift+F10');
    await reader.key('Right');
    await expectSaid(() => reader.key('Return'), /Map 1: back at the start/, 'Map 1 chosen');
    await expectSaid(() => reader.key('g'), /The goal is not in sight/, 'G at the start');
    const keys = route();
    await typeToGame(keys.slice(0, -6));
    const mark = await expectSaid(() => reader.key('g'), /^Goal: /, 'G near the goal');
    const line = reader.saidSince(mark).find((l) => /^Goal: /.test(l));
    const [x, y] = await position();
    const goal = await evaluate(() => SonarState.frame.goal);
    const [tx, ty] = whereGoalLineLeads(line, [x, y]);
    assert.ok(insideGoal([tx, ty], goal), `"${line}" from (${x}, ${y}) leads to (${tx}, ${ty}), inside the goal ${goal}`);
    const reached = await expectSaid(() => typeToGame(keys.slice(-6)), /Goal reached: the whole maze is shown/, 'the last moves into the goal');
    // Orca may say the best as a sentence of its own.
    await reader.waitToSay(new RegExp(`^Map 1 in ${keys.length} moves, 0 pings, \\d+ (second|minute)`), SPOKEN_MS, reached)
      .catch((error) => { error.message = `how the maze went: ${error.message}`; throw error; });
    assert.equal(await evaluate(() => Module._gameWin()), 1, 'the game says the goal is reached');
  });
});
