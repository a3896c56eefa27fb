// What a failed or retried case leaves beside the canvas it kept, in the
// folder SONAR_BROWSER_ARTEFACTS names: the stderr of every process the
// engine started (driver, browser, Xvfb, audio server) since the case began,
// and, when a call hung, the stacks of the processes it waited on. A retry
// is also written to SONAR_BROWSER_RETRIES, which make test prints at the end.
import { execFile } from 'node:child_process';
import { appendFileSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { basename } from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);
const LOG_LIMIT = 4 << 20; // a chatty process's log is kept from its last 4 MiB
const logs = [];
let stacks = [];

// Keeps what the stream says (or what is added) under the name, from now on.
export function recordLog(name, stream) {
  let text = '', dropped = 0;
  const log = {
    name, mark: 0,
    add: (chunk) => {
      text += chunk.toString();
      if (text.length > LOG_LIMIT) { const cut = text.length - LOG_LIMIT / 2; text = text.slice(cut); dropped += cut; }
    },
    get text() { return text; },
    end: () => dropped + text.length,
    since: (at) => text.slice(Math.max(0, at - dropped)),
  };
  logs.push(log);
  stream?.on('data', log.add);
  return log;
}

// A log a process writes to a file of its own, read when kept.
export function recordLogFile(name, path) {
  const read = () => { try { return readFileSync(path, 'utf8'); } catch { return ''; } };
  const log = { name, mark: 0, end: () => read().length, since: (at) => read().slice(at) };
  logs.push(log);
  return log;
}

let current = { name: 'starting the engine', attempt: 1 };
let kept = 0;

// What is kept from now on belongs to the named try of a case.
export function beginTry(name, attempt) {
  current = { name, attempt };
  kept = 0;
  markFresh();
}

function markFresh() {
  for (const log of logs) log.mark = log.end();
  stacks = [];
}

const processName = (pid) => {
  try { return readFileSync(`/proc/${pid}/comm`, 'utf8').trim(); } catch { return '?'; }
};
const parentOf = (pid) => {
  try { return Number(readFileSync(`/proc/${pid}/stat`, 'utf8').replace(/^.*\) /s, '').split(' ')[1]); } catch { return 0; }
};

// This process's descendants, parents before children: the drivers, the
// browsers they started and their helpers, the Xvfb.
export function descendants(root = process.pid) {
  const parent = new Map();
  for (const entry of readdirSync('/proc')) if (/^\d+$/.test(entry)) parent.set(Number(entry), parentOf(entry));
  const found = [];
  const walk = (pid) => { for (const [child, p] of parent) if (p === pid) { found.push(child); walk(child); } };
  walk(root);
  return found;
}

// Every thread's stack of each process, read by gdb, kept for the case; a
// call that hung asks for them before anything is closed.
export async function takeStacks(reason, pids = descendants()) {
  const parts = [];
  for (const pid of pids) {
    const name = processName(pid);
    let text;
    try {
      ({ stdout: text } = await run('gdb', ['-batch', '-nx', '-ex', 'set pagination off', '-ex', 'thread apply all bt', '-p', String(pid)],
                                    { timeout: 90_000, maxBuffer: 64 << 20 }));
    } catch (error) {
      text = `${error.stdout ?? ''}gdb could not read it: ${error.code === 'ENOENT' ? 'gdb is not installed' : error.message}`;
    }
    parts.push(`=== ${name} (pid ${pid})\n${text.split('\n').filter((line) => !/^\[New LWP|^\[Thread debugging|^Using host libthread/.test(line)).join('\n')}`);
  }
  stacks.push(`${reason}\n\n${parts.join('\n\n')}`);
}

const safe = (name) => name.replace(/[^A-Za-z0-9]+/g, '-').replace(/^-|-$/g, '');

// Writes what the try left since it began or since the last keep, named by
// what happened; returns the files, or [] with nowhere to put them.
export function keepEvidence(what) {
  const folder = process.env.SONAR_BROWSER_ARTEFACTS;
  if (!folder) return [];
  mkdirSync(folder, { recursive: true });
  const stem = `${folder}/${safe(current.name)}.try${current.attempt}.${++kept}-${what}`;
  const written = [];
  const keep = (suffix, text) => { writeFileSync(`${stem}.${suffix}`, text); written.push(`${stem}.${suffix}`); };
  keep('logs.txt', logs.map((log) => `=== ${log.name}\n${log.since(log.mark) || '(nothing since the try began)\n'}`).join('\n'));
  if (stacks.length) keep('stacks.txt', stacks.join('\n\n'));
  markFresh();
  return written;
}

const saidKept = (files) => (files.length ? `; kept: ${files.join(', ')}` : '');

// Keeps a failure's evidence and says where it went.
export function keptFrom(what) {
  const files = keepEvidence('failed');
  console.log(`the logs of ${what}: ${files.length ? files.join(', ') : 'not kept, with no SONAR_BROWSER_ARTEFACTS'}`);
}

// A retry: said in the output with what was kept, and counted where make test reads it.
export function noteRetry(engine, why) {
  const files = keepEvidence('retried');
  const line = `${basename(process.argv[1] ?? '?')} in ${engine}, "${current.name}": ${why}`;
  console.log(`one more try: ${line}${saidKept(files)}`);
  if (process.env.SONAR_BROWSER_RETRIES) appendFileSync(process.env.SONAR_BROWSER_RETRIES, `${line}\n`);
}
