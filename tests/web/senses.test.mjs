// One planner, with senses of two kinds, compared: a player who
// sees (the canvas alone, as a sighted player watches it) and a player who
// hears (the speakers alone, through the test page's tap on the audio
// output). Each knows the rules and nothing of the maze, keeps a map of its
// own and plays with the planner of players.mjs, looking or listening from
// the edge of what it knows before stepping into the unknown. Both are to
// reach the goal of maze 1 and of maze 2, the one who hears within twice the
// moves of the one who sees. Each maze's fewest moves by the game's own rule
// are printed beside what each took. Afterwards the game's own state says
// whether the goal was reached, and whether the player's map put it where
// the game has it. Chromium. The players are sight-player.mjs and
// hearing-player.mjs.
import assert from 'node:assert/strict';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { test } from 'node:test';
import { playByHearing } from './hearing-player.mjs';
import { MAZES, checkGame, gameCell, openMaze, playedFile, readPlayed } from './players.mjs';
import { sceneText } from './scenes.mjs';
import { installEyes, playBySight } from './sight-player.mjs';

const FEWEST = JSON.parse(sceneText('fewest-moves.json')); // by the game's own movement rule, from the desktop's scenes
const MOST_KEYS = 5000;  // a player still wandering after this many is lost
const played = new Map(); // what each sense took, by maze

const SENSES = [
  { name: 'sight', play: playBySight, ready: (page) => page.evaluate(installEyes) },
  { name: 'hearing', play: playByHearing, ready: async () => {} },
];

// SONAR_SENSE and SONAR_MAZE (1 or 2) pick one case, so that ctest runs each
// beside other cases; the player who sees then leaves its figures in
// SONAR_PLAYED, where the player who hears of the same maze reads them.
const chosen = (maze, sense) => (!process.env.SONAR_SENSE || process.env.SONAR_SENSE === sense.name) &&
  (!process.env.SONAR_MAZE || `maze ${process.env.SONAR_MAZE}` === maze.name);
const playedBySight = (maze) => played.get(`${maze.name} sight`) ?? readPlayed(maze, 'sight');

for (const maze of MAZES) {
  for (const sense of SENSES) {
    if (!chosen(maze, sense)) continue;
    test(`by ${sense.name} alone, a player reaches the goal of ${maze.name}, chosen from the keyboard menu`, async () => {
      // The player who hears is stopped past twice the moves of the one who sees, where it has already failed.
      const seen = sense.name === 'hearing' ? playedBySight(maze) : undefined;
      if (sense.name === 'hearing') assert.ok(seen, `the player who sees did not reach the goal of ${maze.name}: no moves to measure hearing against`);
      if (process.env.SONAR_PLAYED) rmSync(playedFile(maze, sense.name), { force: true });
      const { page, close } = await openMaze(maze, sense.ready);
      const start = Date.now();
      // A player lost may have taken a wall for a step: the game says where it stands, if the page still can.
      const result = await sense.play(page, { mostKeys: seen ? 2 * seen.keys + 1 : MOST_KEYS }).catch(async (error) => {
        const at = await gameCell(page).catch((asking) => `no answer (${asking.message.split('\n')[0]})`);
        error.message += `; the game has it at ${at}`;
        throw error;
      });
      const seconds = (Date.now() - start) / 1000;
      console.log(`${maze.name}, by ${sense.name}: ${result.keys} moves, ${result.bumps} bumps, ${result.pings} pings, ` +
                  (result.asked === undefined ? '' : `${result.asked} times G, `) +
                  `${seconds.toFixed(0)} s; the fewest moves by the game's rule: ${FEWEST[maze.name].moves}`);
      await checkGame(page, maze, result.at);
      played.set(`${maze.name} ${sense.name}`, result);
      if (process.env.SONAR_PLAYED) {
        mkdirSync(process.env.SONAR_PLAYED, { recursive: true });
        writeFileSync(playedFile(maze, sense.name), JSON.stringify(result));
      }
      await close();
      if (!seen) return;
      assert.ok(result.keys <= 2 * seen.keys,
        `by hearing, ${result.keys} moves to the goal of ${maze.name}: more than twice the ${seen.keys} by sight`);
    });
  }
}
