// The page around the viewer: the folder of sets the emulated PC sees, runs
// started afresh when sets are added, pictures turned into sets, downloads.
'use strict';
(function () {
  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const messages = document.getElementById('messages');
  const statusLine = document.getElementById('status');
  const note = document.getElementById('note');
  const fileInput = document.getElementById('files');
  const setName = document.getElementById('set-name');
  const saveSet = document.getElementById('save-set');
  const kFolder = '/pc';
  const kArrowFile = 'Larrow.CUR';

  // The PC's current folder, kept by the page across runs: name -> bytes.
  const folder = new Map();
  let arrow = null;
  let run = null;
  let viewerWasm = null;  // compiled once, instantiated for every run
  let shownSet = '';
  let converterWasm = null;
  let restarts = 0;

  // A run ends by exit(), which unwinds as an exception from the callback
  // that resumed it: an end, not a failure of the page.
  window.addEventListener('unhandledrejection', (event) => {
    if (event.reason && event.reason.name === 'ExitStatus') event.preventDefault();
  });
  window.addEventListener('error', (event) => {
    if (event.error && event.error.name === 'ExitStatus') event.preventDefault();
  });

  function say(text) {
    messages.textContent += text + '\n';
    messages.scrollTop = messages.scrollHeight;
  }

  function setStatus(text) {
    statusLine.textContent = text;
  }

  function scale() {
    // A whole number of device pixels for each screen pixel.
    const ratio = window.devicePixelRatio || 1;
    const full = document.fullscreenElement === stage;
    const width = full ? window.innerWidth : Math.min(window.innerWidth - 16, 1920);
    const height = full ? window.innerHeight : window.innerHeight - 150;
    const factor = Math.max(1, Math.floor(Math.min(width * ratio / 640, height * ratio / 480)));
    canvas.style.width = (640 * factor / ratio) + 'px';
    canvas.style.height = (480 * factor / ratio) + 'px';
  }
  window.addEventListener('resize', scale);
  document.addEventListener('fullscreenchange', () => {
    scale();
    if (!document.fullscreenElement) note.textContent = '';
  });
  scale();

  function instantiateWith(cache, setCache) {
    return function (imports, done) {
      const ready = cache() ? Promise.resolve(cache())
        : WebAssembly.compileStreaming(fetch(this.wasmFile)).then((m) => { setCache(m); return m; });
      ready.then((m) => WebAssembly.instantiate(m, imports)).then((instance) => done(instance));
      return {};
    };
  }

  // A fresh power-on: a new instance of the viewer over the folder's files.
  function startViewer() {
    if (run) run.tkPage.stop();
    shownSet = '';
    saveSet.disabled = true;
    setStatus('');
    canvas.dataset.state = 'loading';
    canvas.dataset.frames = '0';
    // Each run counted, so that whoever embeds the page can tell a new one.
    canvas.dataset.restarts = String(++restarts);
    let thisRun = null;
    const options = {
      canvas,
      fullScreenElement: stage,
      wasmFile: 'tilvane.wasm',
      onFullScreenNote(escReachesProgram) {
        note.textContent = escReachesProgram ? ''
          : 'In full screen this browser keeps Esc for leaving it: use the Esc button.';
      },
      print: say,
      printErr: say,
      preRun: [(m) => {
        m.FS.mkdir(kFolder);
        if (arrow) m.FS.writeFile(kFolder + '/' + kArrowFile, arrow);
        for (const [name, bytes] of folder) m.FS.writeFile(kFolder + '/' + name, bytes);
        m.FS.chdir(kFolder);
        watchLoads(m);
      }],
      onExit(status) {
        if (run !== thisRun) return;
        thisRun.tkPage.ended();
        setStatus('tilvane has ended' + (status ? ' (status ' + status + ')' : '') +
                  '. Add a set, or reload the page, to start it again.');
      },
    };
    options.instantiateWasm = instantiateWith(() => viewerWasm, (m) => { viewerWasm = m; });
    createTilvane(options).then((m) => { thisRun = m; run = m; });
  }

  // The set the viewer shows is the last one it read whole (the selector
  // reads only the start of each).
  function watchLoads(m) {
    const close = m.FS.close;
    m.FS.close = function (stream) {
      if (stream && stream.path && /\.tis$/i.test(stream.path) && stream.position > 2048) {
        shownSet = stream.path.replace(/^.*\//, '');
        saveSet.disabled = false;
      }
      return close.apply(this, arguments);
    };
  }

  function download(name, bytes, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new Error('cannot load ' + src));
      document.head.appendChild(script);
    });
  }

  // slabrix in a module of its own, loaded at first use: the picture and the
  // folder's sets in its file system, the name as its standard input.
  async function convertPcx(fileName, bytes) {
    if (typeof createSlabrix !== 'function') await loadScript('slabrix.js');
    const base = fileName.replace(/\.[^.]*$/, '');
    const input = new TextEncoder().encode(setName.value + '\n');
    let at = 0;
    let exitStatus = 0;
    const options = {
      wasmFile: 'slabrix.wasm',
      print: say,
      printErr: say,
      stdin: () => (at < input.length ? input[at++] : null),
      onExit(status) { exitStatus = status; },
    };
    options.instantiateWasm = instantiateWith(() => converterWasm, (m) => { converterWasm = m; });
    const m = await createSlabrix(options);
    m.FS.mkdir('/work');
    m.FS.chdir('/work');
    for (const [name, data] of folder) m.FS.writeFile('/work/' + name, data);
    m.FS.writeFile('/work/' + base + '.PCX', bytes);
    const before = new Set(m.FS.readdir('/work'));
    try {
      m.callMain([base]);
    } catch (e) {
      if (!(e && e.name === 'ExitStatus')) throw e;
    }
    const made = m.FS.readdir('/work').filter((n) => !before.has(n) && /\.tis$/i.test(n));
    return { made: made.map((n) => [n, m.FS.readFile('/work/' + n)]), status: exitStatus };
  }

  // Files from the user's disk: sets into the folder, pictures through the
  // converter; then the viewer starts again and lists them.
  async function addFiles(fileList) {
    const list = Array.from(fileList);
    if (list.length === 0) return;
    for (const file of list) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      if (/\.pcx$/i.test(file.name)) {
        const result = await convertPcx(file.name, bytes);
        for (const [name, data] of result.made) {
          folder.set(name, data);
          download(name, data, 'application/octet-stream');
        }
      } else if (/\.png$/i.test(file.name) && window.tkImportPng) {
        const made = await window.tkImportPng(file, bytes, setName.value, folder, say);
        for (const [name, data] of made) {
          folder.set(name, data);
          download(name, data, 'application/octet-stream');
        }
      } else {
        folder.set(file.name, bytes);
      }
    }
    startViewer();
  }

  fileInput.addEventListener('change', () => {
    addFiles(fileInput.files).finally(() => { fileInput.value = ''; });
  });
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dragging');
    if (event.dataTransfer) addFiles(event.dataTransfer.files);
  });

  document.getElementById('esc').addEventListener('click', () => {
    if (run) run.tkPage.pressKey(41);
  });
  document.getElementById('save-picture').addEventListener('click', () => {
    canvas.toBlob((blob) => { if (blob) download('tilvane.png', blob, 'image/png'); }, 'image/png');
  });
  saveSet.addEventListener('click', () => {
    if (shownSet && folder.has(shownSet)) download(shownSet, folder.get(shownSet), 'application/octet-stream');
  });

  // ?sets=A.TIS,B.TIS: sets from the page's own folder at start.
  async function begin() {
    const wanted = (new URLSearchParams(location.search).get('sets') || '')
      .split(',').map((s) => s.trim()).filter((s) => /^[^/\\]+$/.test(s));
    const fetchBytes = (name) => fetch(name).then((r) => {
      if (!r.ok) throw new Error(name + ': ' + r.status + ' ' + r.statusText);
      return r.arrayBuffer();
    }).then((b) => new Uint8Array(b));
    try {
      arrow = await fetchBytes(kArrowFile);
    } catch (e) {
      say(String(e.message || e));
    }
    await Promise.all(wanted.map((name) => fetchBytes(name).then((bytes) => folder.set(name, bytes))
      .catch((e) => say(String(e.message || e)))));
    startViewer();
  }
  begin();
})();
