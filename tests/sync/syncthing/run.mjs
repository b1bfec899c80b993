// Two diaries kept in step by two real Syncthing instances on this machine: each instance carries
// the sync folder of one quillnest-cli data directory, and the diaries must end up identical after
// a write on one, a deletion on the other and the same entry's title edited on both at once.
//
// Syncthing listens and dials on 127.0.0.1 only; discovery, relays, NAT traversal, usage and crash
// reports and upgrades are off, and the two instances know each other from their configuration.
//
//   QUILLNEST_CLI=<quillnest-cli> node tests/sync/syncthing/run.mjs
import { spawn, spawnSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

const cli = process.env.QUILLNEST_CLI;
const syncthingProgram = process.env.SYNCTHING || 'syncthing';
const MASTER_PASSWORD = '主密码';
const SYNC_PASSWORD = '同步密码';
const FOLDER_ID = 'quillnest-diary';
const CONFLICT_SUFFIX = ' (冲突副本)';
// Syncthing notices a change within a second or two here; this leaves room for a loaded machine.
const CONVERGE_SECONDS = 90;
const CONNECT_SECONDS = 30;

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quillnest-syncthing-'));
const started = Date.now();
const instances = [];
const log = (message) =>
  console.log(`syncthing test [${((Date.now() - started) / 1000).toFixed(1)}s]: ${message}`);

class Failure extends Error {}
function fail(message) {
  throw new Failure(message);
}

// ---- the diaries -------------------------------------------------------------------------------

// One quillnest-cli process on the device's data directory: unlocks it (or sets it up the first
// time), runs `commands` and gives back their results; any {"err"} is a failure.
function session(device, commands, { setup = false } = {}) {
  const lines = [
    { cmd: setup ? 'setup_master_password' : 'unlock', args: { password: MASTER_PASSWORD } },
    ...commands,
  ];
  const input = lines.map((line) => JSON.stringify(line)).join('\n') + '\n';
  return new Promise((resolve, reject) => {
    const child = spawn(cli, ['--data-dir', device.dataDir], {
      stdio: ['pipe', 'pipe', 'pipe'],
      env: { ...process.env, HOME: device.home, XDG_DATA_HOME: '', XDG_CONFIG_HOME: '' },
    });
    let stdout = '';
    let stderr = '';
    child.stdout.setEncoding('utf8').on('data', (chunk) => (stdout += chunk));
    child.stderr.setEncoding('utf8').on('data', (chunk) => (stderr += chunk));
    const timer = setTimeout(() => child.kill('SIGKILL'), 30_000);
    child.on('error', (error) => {
      clearTimeout(timer);
      reject(new Failure(`quillnest-cli could not start (${cli}): ${error.message}`));
    });
    child.on('close', (code, signal) => {
      clearTimeout(timer);
      const describe = () =>
        `device ${device.name}, commands ${input.trim().split('\n').slice(1).join(' ')}\n` +
        `stdout:\n${stdout}stderr:\n${stderr}`;
      if (code !== 0) {
        const ending = signal ?? `status ${code}`;
        reject(new Failure(`quillnest-cli ended with ${ending}: ${describe()}`));
        return;
      }
      let answers;
      try {
        answers = stdout.trim().split('\n').map((line) => JSON.parse(line));
      } catch {
        reject(new Failure(`quillnest-cli wrote a line that is not JSON: ${describe()}`));
        return;
      }
      if (answers.length !== lines.length) {
        const counted = `${answers.length} of ${lines.length} lines`;
        reject(new Failure(`quillnest-cli answered ${counted}: ${describe()}`));
        return;
      }
      const refused = answers.findIndex((answer) => !('ok' in answer));
      if (refused >= 0) {
        const answer = JSON.stringify(answers[refused]);
        reject(new Failure(`\`${lines[refused].cmd}\` answered ${answer}: ${describe()}`));
        return;
      }
      resolve(answers.slice(1).map((answer) => answer.ok));
    });
    child.stdin.end(input);
  });
}

// One quillnest-cli process kept open on the device's diary, asked one command at a time: a photo
// added in one process and referred to only in the next is collected as unused when it unlocks.
function conversation(device) {
  const child = spawn(cli, ['--data-dir', device.dataDir], {
    stdio: ['pipe', 'pipe', 'inherit'],
    env: { ...process.env, HOME: device.home, XDG_DATA_HOME: '', XDG_CONFIG_HOME: '' },
  });
  const waiting = [];
  let buffered = '';
  child.stdout.setEncoding('utf8').on('data', (chunk) => {
    buffered += chunk;
    for (let end = buffered.indexOf('\n'); end >= 0; end = buffered.indexOf('\n')) {
      waiting.shift()(JSON.parse(buffered.slice(0, end)));
      buffered = buffered.slice(end + 1);
    }
  });
  const ask = (cmd, args = {}) =>
    new Promise((resolve, reject) => {
      waiting.push((answer) =>
        'ok' in answer ? resolve(answer.ok) : reject(new Failure(`\`${cmd}\` answered ${JSON.stringify(answer)}`)),
      );
      child.stdin.write(JSON.stringify({ cmd, args }) + '\n');
    });
  const end = () =>
    new Promise((resolve) => {
      child.on('close', resolve);
      child.stdin.end();
    });
  return { ask, end };
}

const byId = (entries) =>
  [...entries].sort((one, other) => (one.id < other.id ? -1 : one.id > other.id ? 1 : 0));

// A pass on the device, then its diary as the page would list it.
async function passAndList(device) {
  const [counts, entries] = await session(device, [{ cmd: 'sync_now' }, { cmd: 'get_entries' }]);
  return { counts, entries: byId(entries) };
}

let lastSeen = null;

// Passes on both devices, a second apart, until both list the same diary.
async function converge(what) {
  const until = Date.now() + CONVERGE_SECONDS * 1000;
  for (let round = 1; ; ++round) {
    const [first, second] = await Promise.all(devices.map(passAndList));
    lastSeen = { a: first, b: second };
    if (JSON.stringify(first.entries) === JSON.stringify(second.entries)) {
      log(`${what}: both diaries agree after ${round} round(s)`);
      return first.entries;
    }
    if (Date.now() > until) {
      fail(`${what}: the diaries were still different after ${CONVERGE_SECONDS} s`);
    }
    await sleep(1000);
  }
}

const titles = (entries) => entries.map((entry) => entry.title).sort();

function expectTitles(what, entries, expected) {
  const found = JSON.stringify(titles(entries));
  const wanted = JSON.stringify([...expected].sort());
  if (found !== wanted) {
    fail(`${what}: expected the titles ${wanted}, found ${found}`);
  }
}

// ---- the Syncthing instances -------------------------------------------------------------------

// A port nothing listens on at this moment.
function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function syncthingEnv(device) {
  return {
    PATH: process.env.PATH,
    HOME: device.home,
    STNODEFAULTFOLDER: '1',
    STNOUPGRADE: '1',
    STNORESTART: '1',
  };
}

function generate(device) {
  const made = spawnSync(
    syncthingProgram,
    ['generate', `--home=${device.syncthingHome}`, '--no-default-folder', '--skip-port-probing'],
    { env: syncthingEnv(device), encoding: 'utf8', timeout: 30_000 },
  );
  if (made.error?.code === 'ENOENT') {
    fail(`${syncthingProgram} is not installed (scripts/install-deps.sh installs it)`);
  }
  if (made.status !== 0) {
    fail(`syncthing generate failed for ${device.name}:\n${made.stdout}${made.stderr}`);
  }
  const id = spawnSync(
    syncthingProgram,
    ['serve', `--home=${device.syncthingHome}`, '--device-id'],
    { env: syncthingEnv(device), encoding: 'utf8', timeout: 30_000 },
  );
  device.syncthingId = id.stdout.trim();
  if (id.status !== 0 || !/^[A-Z2-7]{7}(-[A-Z2-7]{7}){7}$/.test(device.syncthingId)) {
    fail(`no Syncthing device id for ${device.name}:\n${id.stdout}${id.stderr}`);
  }
}

const xmlEscapes = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };
const xml = (text) => String(text).replace(/[&<>"]/g, (character) => xmlEscapes[character]);

// The whole configuration, written over the generated one so that nothing in it reaches beyond
// this machine: no one is announced to, and one instance dials the other at its known address
// while the other only listens. Two instances that dial each other at once can keep tearing down
// each other's connection, each waiting out Syncthing's Hello timeout, for longer than any wait.
function configure(device, other, dials) {
  const config = `<configuration version="36">
    <folder id="${FOLDER_ID}" label="diary" path="${xml(device.folder)}" type="sendreceive"
            rescanIntervalS="10" fsWatcherEnabled="true" fsWatcherDelayS="1" ignorePerms="false">
        <filesystemType>basic</filesystemType>
        <device id="${device.syncthingId}"></device>
        <device id="${other.syncthingId}"></device>
        <minDiskFree unit="%">0</minDiskFree>
        <markerName>.stfolder</markerName>
    </folder>
    <device id="${device.syncthingId}" name="${device.name}" compression="metadata">
        <address>dynamic</address>
    </device>
    <device id="${other.syncthingId}" name="${other.name}" compression="metadata">
        <address>${dials ? `tcp://127.0.0.1:${other.listenPort}` : 'dynamic'}</address>
        <autoAcceptFolders>false</autoAcceptFolders>
    </device>
    <gui enabled="true" tls="false">
        <address>127.0.0.1:${device.guiPort}</address>
        <apikey>${device.apiKey}</apikey>
    </gui>
    <options>
        <listenAddress>tcp://127.0.0.1:${device.listenPort}</listenAddress>
        <globalAnnounceEnabled>false</globalAnnounceEnabled>
        <localAnnounceEnabled>false</localAnnounceEnabled>
        <relaysEnabled>false</relaysEnabled>
        <natEnabled>false</natEnabled>
        <announceLANAddresses>false</announceLANAddresses>
        <urAccepted>-1</urAccepted>
        <crashReportingEnabled>false</crashReportingEnabled>
        <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
        <startBrowser>false</startBrowser>
        <restartOnWakeup>false</restartOnWakeup>
        <reconnectionIntervalS>1</reconnectionIntervalS>
        <setLowPriority>false</setLowPriority>
        <minHomeDiskFree unit="%">0</minHomeDiskFree>
    </options>
</configuration>
`;
  fs.writeFileSync(path.join(device.syncthingHome, 'config.xml'), config);
}

// Syncthing runs as a monitor and a worker; each instance gets a process group of its own so
// that stopping it leaves neither behind.
function startSyncthing(device) {
  const output = fs.openSync(device.syncthingLog, 'a');
  const child = spawn(
    syncthingProgram,
    ['serve', `--home=${device.syncthingHome}`, '--no-browser', '--no-restart', '--no-upgrade'],
    { env: syncthingEnv(device), stdio: ['ignore', output, output], detached: true },
  );
  fs.closeSync(output);
  const instance = { device, child, exited: false };
  child.on('exit', () => (instance.exited = true));
  child.on('error', () => (instance.exited = true));
  instances.push(instance);
  device.instance = instance;
}

function signalGroup(instance, signal) {
  try {
    process.kill(-instance.child.pid, signal);
    return true;
  } catch {
    return false; // the group is empty
  }
}

async function stopSyncthing() {
  await Promise.all(
    instances.map(async (instance) => {
      if (instance.child.pid === undefined) {
        return;
      }
      signalGroup(instance, 'SIGTERM');
      for (let waited = 0; waited < 100 && signalGroup(instance, 0); ++waited) {
        await sleep(100);
      }
      signalGroup(instance, 'SIGKILL');
      for (let waited = 0; waited < 50 && signalGroup(instance, 0); ++waited) {
        await sleep(100);
      }
    }),
  );
}

function rest(device, endpoint) {
  return new Promise((resolve, reject) => {
    const request = http.get(
      {
        host: '127.0.0.1',
        port: device.guiPort,
        path: endpoint,
        headers: { 'X-API-Key': device.apiKey },
        timeout: 5000,
      },
      (response) => {
        let body = '';
        response.setEncoding('utf8').on('data', (chunk) => (body += chunk));
        response.on('end', () => {
          if (response.statusCode !== 200) {
            reject(new Error(`${endpoint} answered ${response.statusCode}`));
            return;
          }
          try {
            resolve(JSON.parse(body));
          } catch (error) {
            reject(error);
          }
        });
      },
    );
    request.on('timeout', () => request.destroy(new Error(`${endpoint} did not answer`)));
    request.on('error', reject);
  });
}

async function waitUntilConnected() {
  const until = Date.now() + CONNECT_SECONDS * 1000;
  for (;;) {
    const states = await Promise.all(
      devices.map(async (device) => {
        if (device.instance.exited) {
          fail(`Syncthing for ${device.name} stopped on its own`);
        }
        const other = devices.find((candidate) => candidate !== device);
        try {
          const { connections } = await rest(device, '/rest/system/connections');
          return connections[other.syncthingId]?.connected === true;
        } catch {
          return false;
        }
      }),
    );
    if (states.every(Boolean)) {
      return;
    }
    if (Date.now() > until) {
      fail(`the two Syncthing instances did not connect within ${CONNECT_SECONDS} s`);
    }
    await sleep(250);
  }
}

// ---- what the folders hold ---------------------------------------------------------------------

function filesUnder(directory, found = []) {
  for (const item of fs.readdirSync(directory, { withFileTypes: true })) {
    const inside = path.join(directory, item.name);
    if (item.isDirectory()) {
      filesUnder(inside, found);
    } else if (item.isFile()) {
      found.push(inside);
    }
  }
  return found;
}

// Each device writes only its own files, so Syncthing never has two versions of one file to
// reconcile; and nothing a person wrote is readable in the folder Syncthing carries.
function checkFolders(secrets) {
  for (const device of devices) {
    for (const file of filesUnder(device.folder)) {
      const relative = path.relative(device.folder, file);
      if (relative.includes('.sync-conflict-')) {
        fail(`Syncthing found two versions of one file in ${device.name}'s folder: ${relative}`);
      }
      const bytes = fs.readFileSync(file);
      for (const secret of secrets) {
        if (bytes.includes(Buffer.isBuffer(secret) ? secret : Buffer.from(secret, 'utf8'))) {
          const shown = Buffer.isBuffer(secret) ? 'bytes of the photo' : JSON.stringify(secret);
          fail(`${device.name}'s folder shows ${shown} in ${relative}`);
        }
      }
    }
  }
}

// ---- the scene ---------------------------------------------------------------------------------

const devices = ['a', 'b'].map((name) => {
  const root = path.join(scratch, name);
  const device = {
    name,
    home: path.join(root, 'home'),
    dataDir: path.join(root, 'diary'),
    folder: path.join(root, 'sync folder'),
    syncthingHome: path.join(root, 'syncthing'),
    syncthingLog: path.join(root, 'syncthing.log'),
    apiKey: randomBytes(16).toString('hex'),
  };
  for (const directory of [device.home, device.folder, path.join(device.folder, '.stfolder')]) {
    fs.mkdirSync(directory, { recursive: true });
  }
  return device;
});
const [a, b] = devices;

const create = (title, content) => ({ cmd: 'create_entry', args: { req: { title, content } } });
const joinFolder = (device) => ({
  cmd: 'set_sync_folder',
  args: { folder: device.folder, password: SYNC_PASSWORD },
});
const retitle = (entry, title) => {
  const { created_at: _created, updated_at: _updated, ...fields } = entry;
  return { cmd: 'update_entry', args: { req: { ...fields, title } } };
};

async function waitForFile(file, what) {
  const until = Date.now() + CONVERGE_SECONDS * 1000;
  while (!fs.existsSync(file)) {
    if (Date.now() > until) {
      fail(`${what} did not arrive within ${CONVERGE_SECONDS} s`);
    }
    await sleep(250);
  }
}

// Passes on both devices until neither has anything left to do; the agreed diaries must not move.
async function settle(agreed) {
  const until = Date.now() + CONVERGE_SECONDS * 1000;
  const idle = ({ sent, received, conflicts }) => sent === 0 && received === 0 && conflicts === 0;
  for (;;) {
    await sleep(1000);
    const [first, second] = await Promise.all(devices.map(passAndList));
    lastSeen = { a: first, b: second };
    for (const side of [first, second]) {
      if (JSON.stringify(side.entries) !== JSON.stringify(agreed)) {
        fail('the diaries changed again after they had agreed');
      }
    }
    if (idle(first.counts) && idle(second.counts)) {
      return;
    }
    if (Date.now() > until) {
      fail(`the passes still had work ${CONVERGE_SECONDS} s after the diaries agreed`);
    }
  }
}

let photoSecret = Buffer.alloc(0);

async function scene() {
  if (!cli) {
    fail('QUILLNEST_CLI names no quillnest-cli to run');
  }
  for (const device of devices) {
    device.listenPort = await freePort();
    device.guiPort = await freePort();
    generate(device);
  }
  configure(a, b, true);
  configure(b, a, false);
  devices.forEach(startSyncthing);
  await waitUntilConnected();
  log('the two Syncthing instances are connected');

  // A starts the folder with what it already holds; the folder's diary file travels to B, which
  // joins with an entry of its own, and both diaries end up with both.
  await session(a, [create('甲先写的', '在开始同步之前')], { setup: true });
  await session(b, [create('乙先写的', '在加入之前')], { setup: true });
  await session(a, [joinFolder(a)]);
  await waitForFile(path.join(b.folder, 'quillnest-sync', 'diary.json'), "the folder's diary file");
  log("the folder's diary file reached the second folder");
  await session(b, [joinFolder(b)]);
  const joined = await converge('joining');
  expectTitles('after joining', joined, ['甲先写的', '乙先写的']);

  // Written on one, it appears on the other as it was written.
  const [written] = await session(a, [create('甲写的新日记', '经过 Syncthing 送到乙')]);
  const afterWrite = await converge('a write on a');
  expectTitles('after the write', afterWrite, ['甲先写的', '乙先写的', '甲写的新日记']);
  const arrived = afterWrite.find((entry) => entry.id === written.id);
  if (JSON.stringify(arrived) !== JSON.stringify(written)) {
    const [sent, held] = [written, arrived].map((entry) => JSON.stringify(entry));
    fail(`the entry was written as ${sent}, both now hold ${held}`);
  }

  // Deleted on the other, it goes from the first.
  await session(b, [{ cmd: 'delete_entry', args: { id: written.id } }]);
  expectTitles('after the deletion', await converge('a deletion on b'), ['甲先写的', '乙先写的']);

  // A photo added on A arrives on B beside the entry that shows it, whichever Syncthing carries
  // first.
  const picture = path.join(scratch, 'walk.jpg');
  const made = spawnSync('convert', ['-size', '640x480', 'gradient:orange-navy', picture]);
  if (made.status !== 0) {
    fail(`convert could not make a test photo: ${made.stderr}`);
  }
  const talk = conversation(a);
  await talk.ask('unlock', { password: MASTER_PASSWORD });
  const photo = await talk.ask('add_photo', { path: picture });
  await talk.ask('create_entry', { req: { title: '甲的照片', content: `![路](media:${photo.id})` } });
  await talk.end();
  await converge('a photo on a');
  const [sent, received] = devices.map((device) => path.join(device.dataDir, 'media', photo.id));
  const until = Date.now() + CONVERGE_SECONDS * 1000;
  while (!fs.existsSync(received) || !fs.readFileSync(received).equals(fs.readFileSync(sent))) {
    if (Date.now() > until) {
      fail(`the photo did not reach b within ${CONVERGE_SECONDS} s`);
    }
    await passAndList(b);
    await sleep(500);
  }
  const photoBytes = fs.readFileSync(sent);
  photoSecret = photoBytes.subarray(photoBytes.length / 2, photoBytes.length / 2 + 48);
  log('the photo reached b whole');

  // One title edited on both before either has seen the other's edit: one edit wins everywhere,
  // the other is kept as the same copy on both.
  const shared = afterWrite.find((entry) => entry.title === '甲先写的');
  await Promise.all([
    session(a, [retitle(shared, '甲改的标题')]),
    session(b, [retitle(shared, '乙改的标题')]),
  ]);
  const afterEdits = await converge('the same title edited on both');
  const kept = afterEdits.find((entry) => entry.id === shared.id);
  if (!kept || !['甲改的标题', '乙改的标题'].includes(kept.title)) {
    fail(`the edited entry holds neither edit: ${JSON.stringify(afterEdits)}`);
  }
  const loser = kept.title === '甲改的标题' ? '乙改的标题' : '甲改的标题';
  expectTitles('after the edits', afterEdits, [
    kept.title,
    loser + CONFLICT_SUFFIX,
    '乙先写的',
    '甲的照片',
  ]);
  log(`"${kept.title}" won, "${loser}" was kept as a copy`);

  await settle(afterEdits);
  log('further passes have nothing left to do');
  const statuses = await Promise.all(
    devices.map((device) => session(device, [{ cmd: 'get_sync' }])),
  );
  statuses.forEach(([status], index) => {
    const other = statuses[1 - index][0];
    const known = status.devices.map((item) => item.device_id);
    if (status.problems.length !== 0 || known.length !== 1 || known[0] !== other.device_id) {
      const reported = JSON.stringify(status);
      fail(`${devices[index].name} reports ${reported}; the other is ${other.device_id}`);
    }
  });
  checkFolders([
    '甲先写的',
    '乙先写的',
    '甲写的新日记',
    '甲改的标题',
    '乙改的标题',
    '经过 Syncthing',
    '甲的照片',
    photoSecret,
  ]);
}

function report(error) {
  const reason = error instanceof Failure ? error.message : error.stack;
  console.error(`syncthing test: FAILED: ${reason}`);
  if (lastSeen) {
    for (const [name, side] of Object.entries(lastSeen)) {
      console.error(`--- diary ${name} (last pass ${JSON.stringify(side.counts)}):`);
      console.error(JSON.stringify(side.entries, null, 1));
    }
  }
  for (const device of devices) {
    console.error(`--- files in ${device.name}'s folder:`);
    try {
      const files = filesUnder(device.folder).map((file) => path.relative(device.folder, file));
      console.error(files.sort().join('\n'));
    } catch (listing) {
      console.error(String(listing));
    }
    console.error(`--- Syncthing log of ${device.name} (last 80 lines):`);
    try {
      const lines = fs.readFileSync(device.syncthingLog, 'utf8').trimEnd().split('\n');
      console.error(lines.slice(-80).join('\n'));
    } catch {
      console.error('(no log)');
    }
  }
}

let stopping = false;
async function finish(status) {
  if (stopping) {
    return;
  }
  stopping = true;
  await stopSyncthing();
  fs.rmSync(scratch, { recursive: true, force: true });
  process.exit(status);
}
// Whatever ends the test, the Syncthing instances end with it.
for (const event of ['uncaughtException', 'unhandledRejection']) {
  process.on(event, (error) => {
    report(error);
    finish(1);
  });
}
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.on(signal, () => {
    console.error(`syncthing test: stopped by ${signal}`);
    finish(1);
  });
}

try {
  await scene();
  log('passed');
  await finish(0);
} catch (error) {
  report(error);
  await finish(1);
}
