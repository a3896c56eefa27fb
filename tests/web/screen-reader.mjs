// A real screen reader over a real browser: Orca reading Firefox ESR or
// Chromium under an X server of its own, its speech caught in a file, the
// keys pressed as real X key events that Orca sees before the page does.
//
//   const reader = await startScreenReader({ browser: 'firefox' });
//   reader.mark();
//   await reader.open(url);               // typed into the address bar
//   await reader.waitToSay(/Sonar Maze/, 10_000);
//   await reader.key('Insert+a');
//   ...
//   await reader.close();
//
// Everything runs in a D-Bus session of its own with a home of its own, so
// neither the desktop's settings nor another run's reader can leak in.
import { spawn, execFile } from 'node:child_process';
import { once } from 'node:events';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { descendants, recordLog, recordLogFile } from './evidence.mjs';
import { chromiumLaunchOptions } from './engines/chromium.mjs';

const run = promisify(execFile);
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

const ORCA = process.env.SONAR_ORCA ?? '/usr/bin/orca';
const BUS_LAUNCHER = ['/usr/libexec/at-spi-bus-launcher', '/usr/lib/at-spi2-core/at-spi-bus-launcher'].find(existsSync)
  ?? '/usr/libexec/at-spi-bus-launcher';

// How long each step may take; Orca's start is the slowest (a few seconds
// on an idle machine, far more on a loaded one).
const STEP_TIMEOUT = 30_000;
const ORCA_TIMEOUT = 60_000;

// Polls until check() gives something truthy; fails saying what never came.
async function until(check, what, timeout = STEP_TIMEOUT, detail = () => '') {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`${what}: not within ${timeout / 1000} s${detail() ? `\n${detail()}` : ''}`);
    await sleep(100);
  }
}

const readText = (path) => { try { return readFileSync(path, 'utf8'); } catch { return ''; } };
const tail = (text, lines) => text.split('\n').slice(-lines).join('\n');

// speech-dispatcher with a single output module that writes what it is given
// to a file instead of a sound card: every utterance one line.
function writeSpeechConfig(folder, spokenFile) {
  mkdirSync(join(folder, 'modules'), { recursive: true });
  mkdirSync(join(folder, 'clients'), { recursive: true });
  // The text arrives single-quoted in a shell command; printf keeps it as it is.
  writeFileSync(join(folder, 'modules', 'logger.conf'), [
    `GenericExecuteSynth "printf '%s\\\\n' \\'$DATA\\' >> ${spokenFile}"`,
    'GenericLanguage "en" "en" "utf-8"',
    'AddVoice "en" "MALE1" "logger"',
    'DefaultVoice "logger"',
    '',
  ].join('\n'));
  writeFileSync(join(folder, 'speechd.conf'), [
    'LogLevel 3',
    'DefaultModule logger',
    'AddModule "logger" "sd_generic" "logger.conf"',
    'DefaultLanguage "en"',
    // No sound card here: the module never plays, and nothing tries to.
    'AudioOutputMethod "alsa"',
    'AudioALSADevice "null"',
    // Only the one started here serves this reader: a client never spawns another.
    'DisableAutoSpawn',
    '',
  ].join('\n'));
}

// Orca as its own script starts it, but for two things. It refuses to start
// while any other Orca of the same user runs anywhere on the machine (and
// --replace would kill them): readers of other runs, each on a bus of its
// own, must not stop this one. And its debug log is written line by line, so
// that a reader that hangs still says where.
const ORCA_LAUNCHER = `import builtins, sys
script = sys.argv[1]
sys.argv = [script] + sys.argv[2:]
debug_file = sys.argv[sys.argv.index('--debug-file') + 1] if '--debug-file' in sys.argv else None
def line_buffered_open(file, mode='r', *args, **kwargs):
    if file == debug_file and not args and 'buffering' not in kwargs:
        kwargs['buffering'] = 1
    return builtins.open(file, mode, *args, **kwargs)
namespace = {'__name__': 'orca_launched', '__file__': script, 'open': line_buffered_open}
with builtins.open(script) as source:
    exec(compile(source.read(), script, 'exec'), namespace)
namespace['otherOrcas'] = lambda: []
sys.exit(namespace['main']())
`;

// A process of the reader's own, in a process group of its own so that it
// and whatever it starts end together; its output kept under the name.
function start(name, command, args, env, options = {}) {
  const child = spawn(command, args, { env, detached: true, stdio: ['ignore', 'pipe', 'pipe'], ...options });
  const log = recordLog(`${name}-${child.pid}`, child.stdout);
  child.stderr.on('data', log.add);
  child.exited = once(child, 'exit').catch(() => {});
  child.on('error', (error) => log.add(`could not start ${command}: ${error.message}\n`));
  return { name, child, log };
}

const alive = (pid) => { try { process.kill(pid, 0); return true; } catch { return false; } };

// Ends the process's group: TERM, then KILL for what is left after a while.
async function endGroup({ child }, timeout = 5_000) {
  try { process.kill(-child.pid, 'SIGTERM'); } catch { /* the group is gone */ }
  const end = Date.now() + timeout;
  while (alive(child.pid) && Date.now() < end) await sleep(50);
  try { process.kill(-child.pid, 'SIGKILL'); } catch { /* ended by the TERM */ }
  await child.exited;
}

// The top-level, visible X windows of a process (by _NET_WM_PID), or of any
// of the given class names when the browser's windows name no pid.
async function windowsOf(pids, classes, env) {
  const found = [];
  for (const pid of pids) {
    try {
      const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--pid', String(pid)], { env });
      found.push(...stdout.split('\n').filter(Boolean));
    } catch { /* no window of that pid */ }
  }
  if (found.length) return found;
  for (const name of classes) {
    try {
      const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--class', name], { env });
      found.push(...stdout.split('\n').filter(Boolean));
    } catch { /* none of that class */ }
  }
  return found;
}

async function openBrowser(kind, env, folder, home) {
  if (kind === 'firefox') {
    const { default: puppeteer } = await import('./node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js');
    const browser = await puppeteer.launch({
      browser: 'firefox', executablePath: process.env.SONAR_FIREFOX ?? '/usr/bin/firefox-esr', headless: false, env,
      defaultViewport: null,
      extraPrefsFirefox: {
        // Accessibility on whatever Firefox guesses about the desktop.
        'accessibility.force_disabled': -1,
        'app.update.enabled': false, 'browser.shell.checkDefaultBrowser': false,
        'datareporting.policy.dataSubmissionEnabled': false, 'browser.aboutwelcome.enabled': false,
      },
    });
    const log = recordLog(`firefox-${browser.process().pid}`, browser.process().stderr);
    browser.process().stdout.on('data', log.add);
    const [page] = await browser.pages();
    return {
      page: page ?? await browser.newPage(), pids: () => [browser.process().pid], classes: ['firefox', 'Firefox-esr', 'firefox-esr'],
      version: await browser.version(), close: () => browser.close(),
    };
  }
  if (kind === 'chromium') {
    const { chromium } = await import('./node_modules/playwright/index.mjs');
    const logFile = join(folder, 'chromium.log');
    recordLogFile('chromium', logFile);
    const browser = await chromium.launch({
      ...chromiumLaunchOptions, headless: false, env,
      args: [...chromiumLaunchOptions.args, '--force-renderer-accessibility', '--enable-logging', `--log-file=${logFile}`],
    });
    const context = await browser.newContext({ viewport: null });
    const page = await context.newPage();
    // Playwright names no pid: the browser is the descendant called chromium that has the reader's home.
    const pids = () => descendants().filter((pid) => readText(`/proc/${pid}/comm`).trim() === 'chromium'
                                           && readText(`/proc/${pid}/environ`).split('\0').includes(`HOME=${home}`));
    return { page, pids, classes: ['chromium', 'Chromium'], version: `Chromium ${browser.version()}`, close: () => browser.close() };
  }
  throw new Error(`no screen reader harness for the browser "${kind}" (firefox or chromium)`);
}

// browser: 'firefox' or 'chromium'. disable: more of Orca's settings to turn
// off, as its --disable names them ('key-echo' stops it saying each key);
// everything else is as Orca comes.
export async function startScreenReader({ browser: kind = 'firefox', disable = [] } = {}) {
  const folder = mkdtempSync(join(tmpdir(), 'sonar-reader-'));
  const home = join(folder, 'home');
  const dirs = { HOME: home, XDG_CONFIG_HOME: join(home, '.config'), XDG_DATA_HOME: join(home, '.local', 'share'),
                 XDG_CACHE_HOME: join(home, '.cache'), XDG_RUNTIME_DIR: join(folder, 'run') };
  for (const dir of Object.values(dirs)) mkdirSync(dir, { recursive: true, mode: 0o700 });
  const spokenFile = join(folder, 'spoken.txt');
  const orcaLog = join(folder, 'orca-debug.txt');
  writeFileSync(spokenFile, '');
  recordLogFile('spoken', spokenFile);
  recordLogFile('orca-debug', orcaLog);

  const started = []; // in the order started, ended in reverse
  let browser;
  const env = {
    ...process.env, ...dirs,
    GNOME_ACCESSIBILITY: '1', GTK_MODULES: 'gail:atk-bridge', NO_AT_BRIDGE: '0', QT_ACCESSIBILITY: '1',
    // No desktop session, no keyring, no portal to wait on.
    XDG_SESSION_TYPE: 'x11', GTK_USE_PORTAL: '0', MOZ_ENABLE_WAYLAND: '0', WAYLAND_DISPLAY: '',
  };
  delete env.DBUS_SESSION_BUS_ADDRESS;
  delete env.AT_SPI_BUS_ADDRESS;

  // Whatever still runs with the reader's home: what it started, and what
  // those started and let go (a bus's services, Chromium's crash handler).
  const strays = () => readdirSync('/proc').filter((entry) => /^\d+$/.test(entry)).map(Number).filter((pid) => {
    try { return readFileSync(`/proc/${pid}/environ`, 'latin1').split('\0').includes(`HOME=${home}`); } catch { return false; }
  });
  const close = async () => {
    if (browser) await Promise.race([browser.close().catch(() => {}), sleep(15_000)]);
    browser = undefined;
    for (const one of started.reverse()) await endGroup(one);
    started.length = 0;
    // What a bus started on demand (dconf, the registry) or Chromium let go (its crash handler).
    for (const pid of strays()) { try { process.kill(pid, 'SIGKILL'); } catch { /* gone */ } }
    process.off('exit', onExit);
    await until(() => !strays().length, 'the reader\'s processes ending', 5_000, () => `still running: ${strays().join(', ')}`);
  };
  // A test that ends without closing the reader leaves nothing behind either.
  const onExit = () => {
    for (const one of started) { try { process.kill(-one.child.pid, 'SIGKILL'); } catch { /* gone */ } }
    for (const pid of strays()) { try { process.kill(pid, 'SIGKILL'); } catch { /* gone */ } }
  };
  process.on('exit', onExit);

  try {
    // An X server of the reader's own: it picks a free display and names it
    // on fd 3. Without -noreset it would start afresh, and drop everyone,
    // whenever its last client left.
    const x = start('Xvfb', 'Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp', '-noreset'], env,
                    { stdio: ['ignore', 'pipe', 'pipe', 'pipe'] });
    started.push(x);
    let number = '';
    x.child.stdio[3].on('data', (chunk) => { number += chunk; });
    env.DISPLAY = `:${await until(() => number.match(/^(\d+)\n/)?.[1], 'Xvfb naming its display', STEP_TIMEOUT, () => x.log.text)}`;

    // The session bus, with its address printed on stdout, not forked away.
    const bus = start('dbus-session', 'dbus-daemon', ['--session', '--nofork', '--print-address=1',
                                                       `--address=unix:path=${join(dirs.XDG_RUNTIME_DIR, 'bus')}`], env);
    started.push(bus);
    env.DBUS_SESSION_BUS_ADDRESS = await until(() => bus.log.text.match(/^(unix:\S+)/m)?.[1], 'the D-Bus session bus');

    await run('gsettings', ['set', 'org.gnome.desktop.interface', 'toolkit-accessibility', 'true'], { env, timeout: STEP_TIMEOUT });
    const a11yBus = start('at-spi-bus-launcher', BUS_LAUNCHER, ['--launch-immediately'], env);
    started.push(a11yBus);
    await until(async () => {
      try {
        const { stdout } = await run('dbus-send', ['--session', '--print-reply', '--dest=org.a11y.Bus', '/org/a11y/bus',
                                                   'org.a11y.Bus.GetAddress'], { env, timeout: 5_000 });
        return /unix:/.test(stdout);
      } catch { return false; }
    }, 'the AT-SPI bus');

    const speechConfig = join(dirs.XDG_CONFIG_HOME, 'speech-dispatcher');
    writeSpeechConfig(speechConfig, spokenFile);
    const socket = join(dirs.XDG_RUNTIME_DIR, 'speech-dispatcher', 'speechd.sock');
    const speech = start('speech-dispatcher', 'speech-dispatcher',
                         ['--run-single', '--timeout', '0', '--config-dir', speechConfig, '--communication-method', 'unix_socket',
                          '--socket-path', socket, '--log-dir', folder], env);
    started.push(speech);
    await until(() => existsSync(socket), 'speech-dispatcher\'s socket', STEP_TIMEOUT, () => speech.log.text);

    const orcaPrefs = join(folder, 'orca');
    mkdirSync(orcaPrefs, { recursive: true });
    const launcher = join(folder, 'orca-launcher.py');
    writeFileSync(launcher, ORCA_LAUNCHER);
    const orca = start('orca', '/usr/bin/python3', [launcher, ORCA, '--user-prefs', orcaPrefs,
                                                   // No braille display here: looking for one hangs Orca's start.
                                                   '--disable', ['braille', 'braille-monitor', ...disable].join(','), '--debug-file', orcaLog], env);
    started.push(orca);
    // Up once it has said so; events that come meanwhile wait on the bus for its main loop.
    await until(() => {
      if (orca.child.exitCode !== null) throw new Error(`Orca ended as it started:\n${orca.log.text}\n${tail(readText(orcaLog), 30)}`);
      return /Screen reader on/i.test(readText(spokenFile));
    }, 'Orca saying "Screen reader on"', ORCA_TIMEOUT,
                () => `spoken:\n${readText(spokenFile)}\norca:\n${tail(orca.log.text, 20)}\ndebug log:\n${tail(readText(orcaLog), 30)}`);
    await until(() => /ORCA: Starting registry/.test(readText(orcaLog)), 'Orca\'s event loop', STEP_TIMEOUT,
                () => tail(readText(orcaLog), 30));

    browser = await openBrowser(kind, env, folder, home);
  } catch (error) {
    await close();
    error.message += `\n(the reader's logs: ${folder})`;
    throw error;
  }

  // What reached the synthesizer, a line an utterance. Orca stops an
  // utterance for the next, and speech-dispatcher drops what it had not
  // begun: a quick run of them may lose some. What Orca meant to say, every
  // one of them, is in its debug log.
  const spoken = () => readText(spokenFile).split('\n').filter(Boolean);
  // Orca logs each utterance it hands to speech-dispatcher as SSML on one line.
  const entities = { amp: '&', lt: '<', gt: '>', apos: "'", quot: '"' };
  const said = (from = 0) => [...readText(orcaLog).slice(from).matchAll(/^\S+ - SPEECH DISPATCHER: Speaking '(.*)' *$/gm)]
    .map((m) => m[1].replace(/<[^>]*>/g, '').replace(/&(\w+);/g, (all, name) => entities[name] ?? all));
  let mark = { spoken: 0, debug: 0 };
  const windowOf = async () => {
    const windows = await until(() => windowsOf(browser.pids(), browser.classes, env).then((w) => w.length && w),
                                'a visible window of the browser');
    return windows.at(-1);
  };
  // The X focus on the browser's window, as a window manager would give it.
  const focus = async () => {
    const window = await windowOf();
    await run('xdotool', ['windowfocus', '--sync', window], { env, timeout: 10_000 }).catch(() =>
      run('xdotool', ['windowfocus', window], { env, timeout: 10_000 }));
    return window;
  };
  const xdotool = async (args) => {
    await focus();
    await run('xdotool', args, { env, timeout: 10_000 });
  };

  const reader = {
    page: browser.page,
    browserVersion: browser.version,
    folder, spokenFile, orcaLog,
    env,
    // One key or chord, named as xdotool names them: 'Insert+a', 'shift+F10', 'Tab', 'w'.
    key: (...keys) => xdotool(['key', '--delay', '80', ...keys]),
    // Text typed a key at a time.
    type: (text) => xdotool(['type', '--delay', '80', text]),
    focusWindow: focus,
    // Opens the address as a person would: typed into the address bar, so
    // that the focus then moves from the browser's toolbar into the page.
    async open(url, timeout = 30_000) {
      await reader.key('ctrl+l');
      await sleep(300);
      await reader.type(url);
      await reader.key('Return');
      await until(async () => {
        try { return reader.page.url() === url && await reader.page.evaluate(() => document.readyState === 'complete'); }
        catch { return false; } // between two documents
      }, `the browser opening ${url}`, timeout);
    },
    spoken,
    said: () => said(),
    // A point to count from: spokenSince, saidSince, debugSince and waitToSay start there.
    mark: () => { mark = { spoken: spoken().length, debug: readText(orcaLog).length }; return mark; },
    spokenSince: (at = mark) => spoken().slice(at.spoken),
    saidSince: (at = mark) => said(at.debug),
    debugSince: (at = mark) => readText(orcaLog).slice(at.debug),
    orcaDebug: () => readText(orcaLog),
    // Resolves with what was spoken since the mark once a line of it, or a
    // line Orca sent to be spoken, matches; fails with all that was spoken,
    // what Orca meant to say, and the end of its debug log.
    async waitToSay(pattern, timeout = 10_000, at = mark) {
      const end = Date.now() + timeout;
      for (;;) {
        const heard = spoken().slice(at.spoken);
        if (heard.some((line) => pattern.test(line)) || said(at.debug).some((line) => pattern.test(line))) return heard;
        if (Date.now() > end) {
          const list = (lines) => lines.map((l) => `  ${l}`).join('\n') || '  (nothing)';
          throw new Error(`Orca did not say ${pattern} within ${timeout / 1000} s. Spoken since the mark:\n${list(heard)}\n` +
                          `Orca meant to say since the mark:\n${list(said(at.debug))}\nspoken since it started:\n${list(spoken())}\n` +
                          `the end of its debug log (${orcaLog}):\n${tail(readText(orcaLog), 60)}`);
        }
        await sleep(100);
      }
    },
    // Ends everything the reader started, and fails if anything of it is
    // left; the logs stay in folder.
    close,
    // The processes left with the reader's home (none after close).
    strays,
  };
  return reader;
}
