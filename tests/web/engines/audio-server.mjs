// PulseAudio with a null sink, in a runtime folder of its own that the
// browsers and their drivers are given: Firefox and WebKitGTK play sound only
// into an audio server, and this one needs no sound card.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { recordLog } from '../evidence.mjs';

export async function startAudioServer() {
  const folder = mkdtempSync(join(tmpdir(), 'sonar-audio-'));
  // A short buffer, as a sound card's: with a long one WebKit renders far ahead of time, in bursts.
  const env = { XDG_RUNTIME_DIR: folder, PULSE_LATENCY_MSEC: '20' };
  const server = spawn('pulseaudio', ['--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no', '-n',
    '--load=module-null-sink sink_name=null', '--load=module-native-protocol-unix'],
  { stdio: ['ignore', 'ignore', 'pipe'], env: { ...process.env, ...env } });
  const log = recordLog(`pulseaudio-${server.pid}`, server.stderr);
  const socket = join(folder, 'pulse', 'native');
  for (let tries = 0; !existsSync(socket); tries++) {
    if (tries > 200 || server.exitCode !== null)
      throw new Error(`PulseAudio did not start (is the pulseaudio package installed?): ${log.text.slice(-500)}`);
    await new Promise((done) => setTimeout(done, 50));
  }
  return {
    env,
    close: async () => {
      if (server.exitCode === null) { server.kill(); await once(server, 'exit'); }
      rmSync(folder, { recursive: true, force: true });
    },
  };
}
