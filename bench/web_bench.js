// The web edition in headless chromium: from navigation until the title
// with its file selector is drawn and the viewer waits (cold: no HTTP cache;
// warm: cached and compiled before), the viewer's files gzipped, and the
// tab's CPU while the selector idles.
//   NODE_PATH=build-web/npm/node_modules node bench/web_bench.js WEB_DIR [RUNS] [IDLE_SECONDS]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { serve, launchChromium } = require('../tests/web/browser');

const webDir = path.resolve(process.argv[2] || 'build-web/web');
const runs = Number(process.argv[3] || 11);
const idleSeconds = Number(process.argv[4] || 20);
const viewerFiles = ['index.html', 'page.js', 'tilvane.js', 'tilvane.wasm', 'Larrow.CUR', 'V01.TIS'];

function median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// CPU seconds of the browser's whole process tree, in all and by kind of
// process (browser, renderer, gpu-process, utility, zygote).
function treeCpuSeconds(rootPid, byKind) {
  const hz = 100;
  let total = 0;
  const pids = [rootPid];
  for (let i = 0; i < pids.length; ++i) {
    try {
      const stat = fs.readFileSync(`/proc/${pids[i]}/stat`, 'latin1');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const seconds = (Number(fields[11]) + Number(fields[12])) / hz;
      total += seconds;
      if (byKind) {
        const type = /--type=([\w-]+)/.exec(fs.readFileSync(`/proc/${pids[i]}/cmdline`, 'latin1'));
        const kind = type ? type[1] : 'browser';
        byKind[kind] = (byKind[kind] || 0) + seconds;
      }
      const children = fs.readFileSync(`/proc/${pids[i]}/task/${pids[i]}/children`, 'latin1');
      for (const c of children.trim().split(/\s+/)) if (c) pids.push(Number(c));
    } catch (e) { /* gone */ }
  }
  return total;
}

(async () => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tilvane-web-bench-'));
  const server = await serve(webDir);
  const url = `http://127.0.0.1:${server.address().port}/index.html?sets=V01.TIS`;
  const browser = await launchChromium(scratch);
  try {
    const waitTitle = async (page) => {
      await page.goto(url);
      await page.waitForFunction(() => document.getElementById('screen').dataset.firstWaitMs,
        { timeout: 30000 });
      return Number(await page.$eval('#screen', (e) => e.dataset.firstWaitMs));
    };
    for (const [label, cache] of [['cold', false], ['warm', true]]) {
      const times = [];
      const page = await browser.newPage();
      await page.setCacheEnabled(cache);
      await waitTitle(page);  // warm-up
      for (let i = 0; i < runs; ++i) times.push(await waitTitle(page));
      await page.close();
      console.log(`navigation to title drawn, ${label}: median ${median(times).toFixed(1)} ms ` +
                  `(min ${Math.min(...times).toFixed(1)}, max ${Math.max(...times).toFixed(1)}, ${runs} runs)`);
    }

    let raw = 0, gzipped = 0;
    for (const f of viewerFiles) {
      const bytes = fs.readFileSync(path.join(webDir, f));
      raw += bytes.length;
      gzipped += zlib.gzipSync(bytes, { level: 9 }).length;
    }
    console.log(`viewer files (${viewerFiles.join(', ')}): ${(raw / 1000).toFixed(1)} kB, ` +
                `gzipped ${(gzipped / 1000).toFixed(1)} kB`);

    // The same measure on an empty page first: what the browser costs alone.
    const measureIdle = async (label, load) => {
      const page = await browser.newPage();
      await load(page);
      const session = await page.createCDPSession();
      await session.send('Performance.enable');
      const metric = async (name) => (await session.send('Performance.getMetrics')).metrics
        .find((m) => m.name === name).value;
      await new Promise((r) => setTimeout(r, 2000));
      // Two windows in a row: the browser optimises the module's hot code
      // once, on a worker thread, some seconds into an idle run.
      for (const window of ['first', 'second']) {
        const task0 = await metric('TaskDuration');
        const kinds0 = {};
        const cpu0 = treeCpuSeconds(browser.process().pid, kinds0);
        const t0 = Date.now();
        await new Promise((r) => setTimeout(r, idleSeconds * 1000));
        const task1 = await metric('TaskDuration');
        const kinds1 = {};
        const cpu1 = treeCpuSeconds(browser.process().pid, kinds1);
        const seconds = (Date.now() - t0) / 1000;
        console.log(`${label}, ${window} ${seconds.toFixed(1)} s: tab main thread ` +
                    `${(100 * (task1 - task0) / seconds).toFixed(2)} % of a core, ` +
                    `whole browser ${(100 * (cpu1 - cpu0) / seconds).toFixed(2)} % (` +
                    Object.keys(kinds1).map((k) => `${k} ${(100 * (kinds1[k] - (kinds0[k] || 0)) /
                      seconds).toFixed(2)} %`).join(', ') + ')');
      }
      await page.close();
    };
    await measureIdle('empty page idle', (page) => page.goto('about:blank'));
    await measureIdle('selector idle', waitTitle);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
})();
