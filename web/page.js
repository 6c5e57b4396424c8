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
      // A host that serves .wasm without its MIME type defeats streaming
      // compilation: the bytes are then compiled whole.
      const file = this.wasmFile;
      const compile = () => WebAssembly.compileStreaming(fetch(file)).catch(() =>
        fetch(file).then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b)));
      const ready = cache() ? Promise.resolve(cache())
        : compile().then((m) => { setCache(m); return m; });
      ready.then((m) => WebAssembly.instantiate(m, imports)).then((instance) => done(instance));
      return {};
    };
  }

  // A fresh power-on: a new instance of the viewer over the folder's files.
  function startViewer() {
    if (run) run.tkPage.stop();
    run = null;
    shownSet = '';
    saveSet.disabled = true;
    setStatus('');
    canvas.dataset.state = 'loading';
    canvas.dataset.frames = '0';
    // Each run counted, so that whoever embeds the page can tell a new one.
    canvas.dataset.restarts = String(++restarts);
    const start = restarts;
    let thisRun = null;
    const options = {
      canvas,
      isCurrent: () => start === restarts,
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
    createTilvane(options).then((m) => {
      // A later start came while this one loaded: it must not run beside it.
      if (start !== restarts) {
        m.tkPage.stop();
        return;
      }
      thisRun = m;
      run = m;
    });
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

  // The next free name V01.TIS to V99.TIS, as slabrix names its sets.
  function nextSetName() {
    const taken = new Set(Array.from(folder.keys(), (n) => n.toUpperCase()));
    for (let k = 1; k <= 99; ++k) {
      const name = 'V' + String(k).padStart(2, '0') + '.TIS';
      if (!taken.has(name)) return name;
    }
    return '';
  }

  // The palette of an indexed PNG (colour type 3), from its PLTE chunk; the
  // browser hands over colours only.
  function pngPalette(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    if (bytes.length < 33 || bytes[25] !== 3) return null;
    for (let at = 8; at + 8 <= bytes.length;) {
      const length = view.getUint32(at);
      const kind = String.fromCharCode(bytes[at + 4], bytes[at + 5], bytes[at + 6], bytes[at + 7]);
      if (kind === 'PLTE') return bytes.subarray(at + 8, at + 8 + Math.min(length, 768));
      if (kind === 'IDAT' || kind === 'IEND') break;
      at += 12 + length;
    }
    return null;
  }

  const kPngSignature = [137, 80, 78, 71, 13, 10, 26, 10];
  function isPng(bytes) {
    return bytes.length >= 8 && kPngSignature.every((b, i) => bytes[i] === b);
  }

  function notAPicture(fileName) {
    say('tisimport: ' + fileName + ': neither a PNG nor a PCX picture; nothing written');
    return [];
  }

  let setMaker = null;

  // A PNG: the browser decodes it, tisimport's set maker makes the set, with
  // tisimport's messages.
  async function importPng(fileName, bytes) {
    const tell = (reason) => say('tisimport: ' + fileName + ': ' + reason);
    let bitmap = null;
    try {
      bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
        { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    } catch (e) {
      tell('not a PNG picture this browser can read; nothing written');
      return [];
    }
    if (bitmap.width !== 640 || bitmap.height !== 480) {
      tell(bitmap.width + ' x ' + bitmap.height + ' pixels, not 640 x 480; nothing written');
      return [];
    }
    const output = nextSetName();
    if (!output) {
      tell('no free name V01.TIS to V99.TIS; nothing written');
      return [];
    }
    const scratch = document.createElement('canvas');
    scratch.width = 640;
    scratch.height = 480;
    const context = scratch.getContext('2d', { willReadFrequently: true });
    context.drawImage(bitmap, 0, 0);
    const rgba = context.getImageData(0, 0, 640, 480).data;
    if (!setMaker) {
      if (typeof createSetMaker !== 'function') await loadScript('setmaker.js');
      setMaker = await createSetMaker({ print: say, printErr: say });
    }
    const palette = pngPalette(bytes);
    let pixels = null;
    if (palette) {
      // Each colour back to the first palette entry that has it.
      const index = new Map();
      for (let i = palette.length / 3 - 1; i >= 0; --i) {
        index.set((palette[3 * i] << 16) | (palette[3 * i + 1] << 8) | palette[3 * i + 2], i);
      }
      pixels = new Uint8Array(640 * 480);
      for (let p = 0; p < pixels.length && pixels; ++p) {
        const i = index.get((rgba[4 * p] << 16) | (rgba[4 * p + 1] << 8) | rgba[4 * p + 2]);
        if (i === undefined) pixels = null;
        else pixels[p] = i;
      }
    }
    const entries = pixels ? palette.length / 3 : 0;
    if (!pixels) {
      pixels = new Uint8Array(640 * 480 * 3);
      for (let p = 0; p < 640 * 480; ++p) {
        pixels[3 * p] = rgba[4 * p];
        pixels[3 * p + 1] = rgba[4 * p + 1];
        pixels[3 * p + 2] = rgba[4 * p + 2];
      }
    }
    const m = setMaker;
    const at = m._malloc(pixels.length);
    const paletteAt = m._malloc(768);
    m.HEAPU8.set(pixels, at);
    if (entries > 0) m.HEAPU8.set(palette.subarray(0, entries * 3), paletteAt);
    const status = m.ccall('tk_make_set', 'number', ['number', 'number', 'number', 'string'],
                           [at, paletteAt, entries, setName.value]);
    m._free(at);
    m._free(paletteAt);
    if (status === 8) {
      tell('no set could be made; nothing written');
      return [];
    }
    const set = m.HEAPU8.slice(m._tk_set_bytes(), m._tk_set_bytes() + m._tk_set_size());
    if (status === 1) tell(m._tk_set_colours() + ' colours in the tiles, reduced to 16');
    return [[output, set]];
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
      } else if (/\.png$/i.test(file.name)) {
        // Told apart by content, as tisimport tells them.
        const made = isPng(bytes) ? await importPng(file.name, bytes)
          : bytes[0] === 10 ? (await convertPcx(file.name, bytes)).made
          : notAPicture(file.name);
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
