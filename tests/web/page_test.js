// The web edition in Debian's chromium, driven by puppeteer-core: every
// screen the page shows while the viewer waits for input must equal the
// native headless screenshot of the same steps, the pointer aside; sets
// come in through the file input and a drop; pictures become the sets the
// native programs make; a tap, quick clicks and keys drive it as in the
// window.
//
//   node page_test.js NATIVE_BUILD WEB_DIR
//
// Exit status 0 when every case passed; each failure names its case.
'use strict';
const assert = require('assert');
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { serve, launchChromium } = require('./browser');

const [nativeBuild, webDir] = process.argv.slice(2).map((p) => path.resolve(p));
if (!nativeBuild || !webDir) {
  console.error('usage: node page_test.js NATIVE_BUILD WEB_DIR');
  process.exit(2);
}
const tool = (rel) => path.join(nativeBuild, rel);
const kTilvane = tool('viewer/tilvane');
const kSlabrix = tool('converter/slabrix');
const kTisimport = tool('import/tisimport');
const kMakeSample = tool('examples/make_sample_pcx');
const kArrow = path.join(webDir, 'Larrow.CUR');
// Every wait is for an event, bounded by this deadline.
const kDeadlineMs = 30000;

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tilvane-web-test-'));

// ---- Pictures ------------------------------------------------------------

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// A non-interlaced PNG (palette of 4 or 8 bits, RGB or RGBA of 8) as RGBA.
function decodePng(buffer) {
  let at = 8;
  let width = 0, height = 0, depth = 0, type = 0;
  let palette = null;
  const data = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const kind = buffer.toString('latin1', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      type = body[9];
      assert.strictEqual(body[12], 0, 'interlaced PNG');
    } else if (kind === 'PLTE') {
      palette = body;
    } else if (kind === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const channels = type === 3 ? 1 : type === 2 ? 3 : 4;
  const bitsPerPixel = channels * depth;
  const stride = Math.ceil(width * bitsPerPixel / 8);
  const unit = Math.max(1, bitsPerPixel >> 3);
  const rgba = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= unit ? line[i - unit] : 0;
      const b = previous[i];
      const c = i >= unit ? previous[i - unit] : 0;
      const add = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      line[i] = (line[i] + add) & 255;
    }
    for (let x = 0; x < width; ++x) {
      const o = (y * width + x) * 4;
      if (type === 3) {
        const index = depth === 8 ? line[x] : (line[x >> 1] >> (x & 1 ? 0 : 4)) & 15;
        rgba[o] = palette[index * 3];
        rgba[o + 1] = palette[index * 3 + 1];
        rgba[o + 2] = palette[index * 3 + 2];
      } else {
        rgba[o] = line[x * channels];
        rgba[o + 1] = line[x * channels + 1];
        rgba[o + 2] = line[x * channels + 2];
      }
      rgba[o + 3] = 255;
    }
    previous = line;
  }
  return { width, height, rgba };
}

// The first pixel that differs outside the box the pointer may cover.
function firstDifference(expected, actual, pointer) {
  for (let y = 0; y < 480; ++y) {
    for (let x = 0; x < 640; ++x) {
      if (pointer && x >= pointer[0] - 1 && x < pointer[0] + 17 &&
          y >= pointer[1] - 1 && y < pointer[1] + 17) continue;
      const o = (y * 640 + x) * 4;
      if (expected[o] !== actual[o] || expected[o + 1] !== actual[o + 1] ||
          expected[o + 2] !== actual[o + 2]) {
        return `pixel (${x}, ${y}): native ${expected.subarray(o, o + 3).join(' ')}, ` +
               `page ${actual.subarray(o, o + 3).join(' ')}`;
      }
    }
  }
  return null;
}

// ---- Native runs -----------------------------------------------------------

function makeFolder(name) {
  const dir = fs.mkdtempSync(path.join(scratch, name + '-'));
  return dir;
}

// Runs the native viewer headless in `dir` on `steps` (script lines; a line
// "shot NAME" becomes a screenshot), returning the screenshots by name.
function nativeScreens(dir, steps) {
  fs.copyFileSync(kArrow, path.join(dir, 'Larrow.CUR'));
  const shots = {};
  const lines = steps.map((line) => {
    const m = /^shot (\S+)$/.exec(line);
    if (!m) return line;
    shots[m[1]] = path.join(dir, 'native-' + m[1] + '.png');
    return 'screenshot ' + shots[m[1]];
  });
  const script = path.join(dir, 'native-script.txt');
  fs.writeFileSync(script, lines.join('\n') + '\n');
  const run = childProcess.spawnSync(kTilvane, [], {
    cwd: dir, env: { ...process.env, DOSPC_HEADLESS: '1', DOSPC_SCRIPT: script },
    encoding: 'latin1', timeout: kDeadlineMs,
  });
  assert.strictEqual(run.status, 0, 'native tilvane: ' + run.stderr);
  const screens = {};
  for (const [name, file] of Object.entries(shots)) screens[name] = decodePng(fs.readFileSync(file)).rgba;
  return screens;
}

function slabrixNative(dir, picture, name) {
  const run = childProcess.spawnSync(kSlabrix, [picture], {
    cwd: dir, input: name + '\n', env: { ...process.env, DOSPC_HEADLESS: '1' },
    encoding: 'latin1', timeout: kDeadlineMs,
  });
  return { status: run.status, output: run.stdout + run.stderr };
}

// ---- The page ----------------------------------------------------------------

function launch() {
  return launchChromium(fs.mkdtempSync(path.join(scratch, 'profile-')),
    { ignoreDefaultArgs: ['--headless=new'] });
}

class Page {
  constructor(browser, base) {
    this.browser = browser;
    this.base = base;
  }

  async open(query) {
    this.page = await this.browser.newPage();
    await this.page.setViewport({ width: 1000, height: 800 });
    this.errors = [];
    this.page.on('pageerror', (e) => this.errors.push(e.message));
    await this.page.goto(this.base + '/index.html' + (query || ''));
    await this.waiting();
    this.box = await (await this.page.$('#screen')).boundingBox();
    assert.strictEqual(Math.round(this.box.width), 640, 'the canvas is not shown 1:1');
  }

  // Until the viewer waits for input with nothing pending.
  async waiting() {
    await this.page.waitForFunction(
      () => document.getElementById('screen').dataset.state === 'waiting', { timeout: kDeadlineMs });
  }

  async ended() {
    await this.page.waitForFunction(
      () => document.getElementById('screen').dataset.state === 'ended', { timeout: kDeadlineMs });
  }

  async restarted(framesBefore) {
    await this.page.waitForFunction((before) => {
      const c = document.getElementById('screen');
      return c.dataset.state === 'waiting' && c.dataset.restarts !== before;
    }, { timeout: kDeadlineMs }, framesBefore);
  }

  at(x, y) {
    return [this.box.x + x + 0.5, this.box.y + y + 0.5];
  }

  async click(x, y, button) {
    await this.page.mouse.click(...this.at(x, y), { button: button || 'left' });
    await this.waiting();
  }

  async tap(x, y) {
    await this.page.touchscreen.tap(...this.at(x, y));
    await this.waiting();
  }

  async key(name) {
    await this.page.keyboard.press(name);
    await this.waiting();
  }

  async pixels() {
    const base64 = await this.page.evaluate(() => {
      const c = document.getElementById('screen');
      const data = c.getContext('2d').getImageData(0, 0, 640, 480).data;
      let text = '';
      for (let i = 0; i < data.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
      }
      return btoa(text);
    });
    return Buffer.from(base64, 'base64');
  }

  async expectScreen(expected, what) {
    // The arrow where the page drew it: the program may have moved it.
    const drawn = (await this.page.$eval('#screen', (e) => e.dataset.pointer || '-1 -1'))
      .split(' ').map(Number);
    const pointer = drawn[0] >= 0 ? drawn : null;
    const difference = firstDifference(expected, await this.pixels(), pointer);
    if (difference && process.env.WEB_TEST_FAILED_SCREENS) {
      const stem = path.join(process.env.WEB_TEST_FAILED_SCREENS, what.replace(/\W+/g, '-'));
      await (await this.page.$('#screen')).screenshot({ path: stem + '-page.png' });
      fs.writeFileSync(stem + '-native.rgba', expected);
    }
    assert.strictEqual(difference, null, what + ': ' + difference);
  }

  async messages() {
    return this.page.$eval('#messages', (e) => e.textContent);
  }

  async restarts() {
    return this.page.$eval('#screen', (e) => e.dataset.restarts || '');
  }

  // Files through the page's file input.
  async choose(files) {
    const before = await this.restarts();
    await (await this.page.$('#files')).uploadFile(...files);
    await this.restarted(before);
  }

  // Files dropped on the page: a synthetic drop with a DataTransfer.
  async drop(name, bytes) {
    const before = await this.restarts();
    await this.page.evaluate((fileName, base64) => {
      const raw = atob(base64);
      const data = new Uint8Array(raw.length);
      for (let i = 0; i < raw.length; ++i) data[i] = raw.charCodeAt(i);
      const transfer = new DataTransfer();
      transfer.items.add(new File([data], fileName));
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, name, bytes.toString('base64'));
    await this.restarted(before);
  }

  async downloadsTo(dir) {
    const session = await this.page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir,
      eventsEnabled: true });
    this.downloaded = new Map();
    session.on('Browser.downloadWillBegin', (e) => this.downloaded.set(e.guid, e.suggestedFilename));
    this.completed = [];
    session.on('Browser.downloadProgress', (e) => {
      if (e.state === 'completed') this.completed.push(this.downloaded.get(e.guid));
    });
  }

  async download(name) {
    const deadline = Date.now() + kDeadlineMs;
    while (!this.completed.includes(name)) {
      assert(Date.now() < deadline, 'no download of ' + name);
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  async close() {
    assert.deepStrictEqual(this.errors, [], 'errors on the page');
    await this.page.close();
  }
}

// ---- Cases ---------------------------------------------------------------------

const kRow = [150, 215];
const kTile = [320, 30];
// From a sheet back to the selector, and out.
const kOut = ['click 600 30 right', 'wait 300', 'key Esc'];

// The sample picture and the demo set, made natively.
const samples = makeFolder('samples');
childProcess.execFileSync(kMakeSample, ['SAMPLE.PCX'], { cwd: samples });
assert.strictEqual(slabrixNative(samples, 'SAMPLE', 'Second set').status, 0);
const secondSet = fs.readFileSync(path.join(samples, 'V01.TIS'));
const demoSet = fs.readFileSync(path.join(webDir, 'V01.TIS'));

function folderWith(name, files) {
  const dir = makeFolder(name);
  for (const [file, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, file), bytes);
  return dir;
}

const cases = [
  ['the demo set: title, sheet, magnified tile, back, Esc', async (browser, base) => {
    const native = nativeScreens(folderWith('steps', { 'V01.TIS': demoSet }), [
      'wait 500', 'shot title', `click ${kRow[0]} ${kRow[1]}`, 'wait 500', 'shot sheet',
      `click ${kTile[0]} ${kTile[1]}`, 'wait 500', 'shot magnified', `click ${kTile[0]} ${kTile[1]}`,
      'wait 300', 'shot sheet-again', 'click 600 30 right', 'wait 300', 'shot selector',
      'key Esc']);
    const page = new Page(browser, base);
    await page.open('?sets=V01.TIS');
    await page.expectScreen(native.title, 'title and selector');
    await page.click(...kRow);
    await page.expectScreen(native.sheet, 'sheet after a quick click on the row');
    // The set shown, and the screen as a picture, saved through the page.
    const downloads = makeFolder('saved');
    await page.downloadsTo(downloads);
    await page.page.click('#save-set');
    await page.download('V01.TIS');
    assert(demoSet.equals(fs.readFileSync(path.join(downloads, 'V01.TIS'))), 'the set downloaded');
    await page.page.click('#save-picture');
    await page.download('tilvane.png');
    const saved = decodePng(fs.readFileSync(path.join(downloads, 'tilvane.png')));
    assert.strictEqual(firstDifference(native.sheet, saved.rgba, null), null, 'the picture saved');
    await page.click(...kTile);
    await page.expectScreen(native.magnified, 'magnified tile');
    await page.click(...kTile);
    await page.expectScreen(native['sheet-again'], 'sheet again');
    await page.click(600, 30, 'right');
    await page.expectScreen(native.selector, 'selector after the right button');
    await page.page.keyboard.press('Escape');
    await page.ended();
    const status = await page.page.$eval('#status', (e) => e.textContent);
    assert(/tilvane has ended/.test(status), 'the page does not say the viewer ended: ' + status);
    await page.close();
  }],

  ['a tap, keys after the mouse, then the mouse again', async (browser, base) => {
    const native = nativeScreens(folderWith('touch', { 'V01.TIS': demoSet }), [
      'wait 500', `click ${kRow[0]} ${kRow[1]}`, 'wait 500', 'shot sheet', 'click 600 30 right',
      'wait 300', 'key Enter', 'wait 500', 'shot sheet-by-key', 'click 600 30 right', 'wait 300',
      `click ${kRow[0]} ${kRow[1]}`, 'wait 500', 'shot sheet-by-mouse', ...kOut]);
    const page = new Page(browser, base);
    await page.open('?sets=V01.TIS');
    await page.tap(...kRow);
    await page.expectScreen(native.sheet, 'sheet after a tap on the row');
    await page.click(600, 30, 'right');
    await page.key('Enter');
    await page.expectScreen(native['sheet-by-key'], 'sheet after Enter');
    await page.click(600, 30, 'right');
    await page.click(...kRow);
    await page.expectScreen(native['sheet-by-mouse'], 'sheet after a click, after keys');
    // The page's Esc button, for touch screens: back on the selector it ends the run.
    await page.click(600, 30, 'right');
    await page.page.click('#esc');
    await page.ended();
    await page.close();
  }],

  ['keys by their place and their character: Alt+O opens the options menu, Esc closes it',
   async (browser, base) => {
    const native = nativeScreens(folderWith('keys', { 'V01.TIS': demoSet }), [
      'wait 500', 'key Alt+O', 'wait 300', 'shot menu', 'key Esc', 'wait 300', 'shot selector',
      'key Esc']);
    const page = new Page(browser, base);
    await page.open('?sets=V01.TIS');
    await page.page.keyboard.down('Alt');
    await page.page.keyboard.press('KeyO');
    await page.page.keyboard.up('Alt');
    await page.waiting();
    await page.expectScreen(native.menu, 'the options menu after Alt+O');
    await page.key('Escape');
    await page.expectScreen(native.selector, 'the selector after Esc in the menu');
    await page.close();
  }],

  ['Alt+Enter switches the browser\'s full screen and back; the program sees no key',
   async (browser, base) => {
    const native = nativeScreens(folderWith('full', { 'V01.TIS': demoSet }), [
      'wait 500', 'shot title', 'key Esc']);
    const page = new Page(browser, base);
    await page.open('?sets=V01.TIS');
    const fullScreen = () => page.page.evaluate(() =>
      document.fullscreenElement ? document.fullscreenElement.id : '');
    await page.page.keyboard.down('Alt');
    await page.page.keyboard.press('Enter');
    await page.page.keyboard.up('Alt');
    await page.page.waitForFunction(() => document.fullscreenElement !== null, { timeout: kDeadlineMs });
    assert.strictEqual(await fullScreen(), 'stage');
    await page.waiting();
    await page.expectScreen(native.title, 'the title in full screen');
    await page.page.keyboard.down('Alt');
    await page.page.keyboard.press('Enter');
    await page.page.keyboard.up('Alt');
    await page.page.waitForFunction(() => document.fullscreenElement === null, { timeout: kDeadlineMs });
    await page.waiting();
    await page.expectScreen(native.title, 'the title after full screen');
    await page.close();
  }],

  ['sets through the file input and a drop are listed and open', async (browser, base) => {
    const chosen = path.join(makeFolder('chosen'), 'B.TIS');
    fs.writeFileSync(chosen, secondSet);
    const native = nativeScreens(folderWith('more', { 'V01.TIS': demoSet, 'B.TIS': secondSet,
      'C.TIS': secondSet }), [
      'wait 500', 'shot listed', 'click 150 226', 'wait 500', 'shot opened', ...kOut]);
    const page = new Page(browser, base);
    await page.open('?sets=V01.TIS');
    await page.choose([chosen]);
    await page.drop('C.TIS', secondSet);
    await page.expectScreen(native.listed, 'the selector after a chosen and a dropped set');
    await page.click(150, 226);
    await page.expectScreen(native.opened, 'the dropped set opened');
    await page.close();
  }],

  ['a PCX becomes the set slabrix makes natively; a broken one says what slabrix says',
   async (browser, base) => {
    const dir = makeFolder('pcx');
    fs.copyFileSync(path.join(samples, 'SAMPLE.PCX'), path.join(dir, 'SAMPLE.PCX'));
    assert.strictEqual(slabrixNative(dir, 'SAMPLE', 'Web tiles').status, 0);
    const expected = fs.readFileSync(path.join(dir, 'V01.TIS'));
    fs.writeFileSync(path.join(dir, 'BROKEN.PCX'), Buffer.from('not a picture at all'));
    const brokenNative = slabrixNative(dir, 'BROKEN', 'Web tiles');

    const page = new Page(browser, base);
    await page.open('');
    const downloads = makeFolder('downloads');
    await page.downloadsTo(downloads);
    await page.page.$eval('#set-name', (e) => { e.value = 'Web tiles'; });
    await page.choose([path.join(dir, 'SAMPLE.PCX')]);
    await page.download('V01.TIS');
    assert(expected.equals(fs.readFileSync(path.join(downloads, 'V01.TIS'))),
      'the set made on the page differs from native slabrix\'s');
    const before = await page.messages();
    await page.choose([path.join(dir, 'BROKEN.PCX')]);
    const said = (await page.messages()).slice(before.length);
    // The page's output is the programs' lines; native runs end theirs too.
    assert.strictEqual(said.trim(), brokenNative.output.trim(), 'messages for a broken picture');
    await page.close();
  }],

  ['a PNG, indexed or RGB, becomes the set tisimport makes natively', async (browser, base) => {
    const dir = makeFolder('png');
    const indexed = path.join(dir, 'INDEXED.png');
    childProcess.execFileSync(tool('export/tisexport'), [path.join(webDir, 'V01.TIS'), indexed]);
    // The same picture as 8-bit RGB, without the chunks that ask for colour management.
    const rgb = path.join(dir, 'RGB.png');
    childProcess.execFileSync('convert', [indexed, '-strip', 'PNG24:' + rgb]);
    for (const picture of [indexed, rgb]) {
      const out = path.join(dir, path.basename(picture) + '.TIS');
      const made = childProcess.spawnSync(kTisimport, ['--name', 'From PNG', picture, out],
        { encoding: 'latin1' });
      assert.strictEqual(made.status, 0, made.stderr);
      const expected = fs.readFileSync(out);
      const page = new Page(browser, base);
      await page.open('');
      const downloads = makeFolder('png-downloads');
      await page.downloadsTo(downloads);
      await page.page.$eval('#set-name', (e) => { e.value = 'From PNG'; });
      await page.choose([picture]);
      await page.download('V01.TIS');
      assert(expected.equals(fs.readFileSync(path.join(downloads, 'V01.TIS'))),
        path.basename(picture) + ': the set made on the page differs from native tisimport\'s');
      await page.close();
    }
    // Told apart by content: a text named .png is no picture, in the same words.
    const note = path.join(dir, 'NOTE.png');
    fs.writeFileSync(note, 'This is a shopping list, not a picture.\n');
    const refused = childProcess.spawnSync(kTisimport, [note, path.join(dir, 'NOTE.TIS')],
      { encoding: 'latin1' });
    assert.strictEqual(refused.status, 8, refused.stderr);
    const page = new Page(browser, base);
    await page.open('');
    const before = await page.messages();
    await page.choose([note]);
    const said = (await page.messages()).slice(before.length);
    assert.strictEqual(said.trim(), refused.stderr.replace(dir + '/', '').trim(),
      'messages for a text named .png');
    await page.close();
  }],

  ['a file that is not a set shows as natively', async (browser, base) => {
    const junk = Buffer.from('This is a shopping list, not a tile set.\n');
    const native = nativeScreens(folderWith('junk', { 'V01.TIS': demoSet, 'JUNK.TIS': junk }), [
      'wait 500', 'shot listed', 'click 150 215', 'wait 500', 'shot picked', ...kOut]);
    const page = new Page(browser, base);
    await page.open('?sets=V01.TIS');
    await page.drop('JUNK.TIS', junk);
    await page.expectScreen(native.listed, 'the selector with a file that is not a set');
    await page.click(150, 215);
    await page.expectScreen(native.picked, 'after picking the file that is not a set');
    await page.close();
  }],
];

(async () => {
  let failed = 0;
  const server = await serve(webDir);
  const base = 'http://127.0.0.1:' + server.address().port;
  const browser = await launch();
  try {
    for (const [name, run] of cases) {
      try {
        await run(browser, base);
        console.log('ok: ' + name);
      } catch (e) {
        ++failed;
        console.log('FAILED: ' + name + '\n  ' + (e && e.stack ? e.stack : e));
      }
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  console.log(failed === 0 ? 'all cases passed' : failed + ' case(s) failed');
  process.exit(failed === 0 ? 0 : 1);
})();
