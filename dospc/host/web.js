// The page's half of the web host (web.cpp): the canvas, DOM pointer and key
// events, Web Audio for the speaker, full screen, and the waits that give the
// browser its turn. Linked before the program's own code (--pre-js), so it
// sees the module's scope. The page passes `canvas` and, optionally,
// `fullScreenElement` and `onFullScreenNote` in the module's arguments.
Module.tkPage = (function () {
  'use strict';
  // The DOM's `code` to the key's USB HID usage, which is SDL's scan code:
  // the window's key table takes it from there.
  const kUsage = {
    Escape: 41, Digit1: 30, Digit2: 31, Digit3: 32, Digit4: 33, Digit5: 34, Digit6: 35,
    Digit7: 36, Digit8: 37, Digit9: 38, Digit0: 39, Minus: 45, Equal: 46, Backspace: 42,
    Tab: 43, KeyQ: 20, KeyW: 26, KeyE: 8, KeyR: 21, KeyT: 23, KeyY: 28, KeyU: 24, KeyI: 12,
    KeyO: 18, KeyP: 19, BracketLeft: 47, BracketRight: 48, Enter: 40, KeyA: 4, KeyS: 22,
    KeyD: 7, KeyF: 9, KeyG: 10, KeyH: 11, KeyJ: 13, KeyK: 14, KeyL: 15, Semicolon: 51,
    Quote: 52, Backquote: 53, Backslash: 49, IntlHash: 50, KeyZ: 29, KeyX: 27, KeyC: 6,
    KeyV: 25, KeyB: 5, KeyN: 17, KeyM: 16, Comma: 54, Period: 55, Slash: 56,
    NumpadMultiply: 85, Space: 44, CapsLock: 57, F1: 58, F2: 59, F3: 60, F4: 61, F5: 62,
    F6: 63, F7: 64, F8: 65, F9: 66, F10: 67, F11: 68, F12: 69, PrintScreen: 70,
    ScrollLock: 71, Pause: 72, Insert: 73, Home: 74, PageUp: 75, Delete: 76, End: 77,
    PageDown: 78, ArrowRight: 79, ArrowLeft: 80, ArrowDown: 81, ArrowUp: 82, NumLock: 83,
    NumpadDivide: 84, NumpadSubtract: 86, NumpadAdd: 87, NumpadEnter: 88, Numpad1: 89,
    Numpad2: 90, Numpad3: 91, Numpad4: 92, Numpad5: 93, Numpad6: 94, Numpad7: 95,
    Numpad8: 96, Numpad9: 97, Numpad0: 98, NumpadDecimal: 99, IntlBackslash: 100,
    ControlLeft: 224, ShiftLeft: 225, AltLeft: 226, MetaLeft: 227, ControlRight: 228,
    ShiftRight: 229, AltRight: 230, MetaRight: 231,
  };
  // The modifier bits web.cpp reads.
  const kShift = 1, kCtrl = 2, kLeftAlt = 4, kRightAlt = 8, kAltGraph = 16, kNumLock = 32;

  let canvas = null;
  let context = null;
  let opened = false;
  let stopped = false;
  let wake = null;
  let buttons = 0;  // bit 0 left, bit 1 right, as last sent
  const altsDown = { AltLeft: false, AltRight: false };
  let audio = null;
  let oscillator = null;
  let gain = null;
  let frequency = 0;
  const listeners = [];

  // A page that starts a new run while this one loads marks this one stale
  // (the optional `isCurrent` argument): it must not touch the page.
  function current() {
    return !stopped && !(Module.isCurrent && !Module.isCurrent());
  }

  function listen(target, type, handler, options) {
    target.addEventListener(type, handler, options);
    listeners.push([target, type, handler, options]);
  }

  // Attributes are written only when they change: each write costs the page
  // a style pass, and an idle program reports many times a second.
  const written = {};
  let hasEnded = false;
  let firstWaitShown = false;
  function setAttribute(name, value) {
    if (written[name] === value) return;
    written[name] = value;
    canvas.dataset[name] = value;
  }

  function setState(state) {
    if (canvas && !hasEnded) setAttribute('state', state);
  }

  // Something for the program: it is busy until it says it waits again.
  function poke() {
    setState('busy');
    if (wake) {
      const w = wake;
      wake = null;
      w();
    }
  }

  function where(event) {
    const rect = canvas.getBoundingClientRect();
    return [Math.floor(event.clientX - rect.left), Math.floor(event.clientY - rect.top),
            Math.max(1, Math.round(rect.width)), Math.max(1, Math.round(rect.height))];
  }

  // Pointer events carry mouse, pen and touch alike; a second mouse button
  // pressed while one is held comes as a move with new `buttons`.
  function onPointer(event) {
    if (event.pointerType === 'touch' || event.type !== 'pointermove') event.preventDefault();
    startAudio();
    const [x, y, w, h] = where(event);
    let now = event.buttons & 3;
    if (event.type === 'pointerup' || event.type === 'pointercancel') {
      if (event.pointerType === 'touch') now = 0;
    }
    if (event.type === 'pointerdown' && canvas.setPointerCapture) {
      try { canvas.setPointerCapture(event.pointerId); } catch (e) { /* a synthetic event */ }
    }
    if (now === buttons) {
      Module._tk_pointer_move(x, y, w, h);
    } else {
      for (let b = 0; b < 2; ++b) {
        const bit = 1 << b;
        if ((now & bit) !== (buttons & bit)) {
          Module._tk_pointer_button(x, y, w, h, b, (now & bit) ? 1 : 0);
        }
      }
      buttons = now;
    }
    poke();
  }

  function onLeave(event) {
    if (event.pointerType === 'touch') return;
    Module._tk_pointer_leave();
    poke();
  }

  function typingInField(event) {
    const t = event.target;
    return t && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA' || t.isContentEditable);
  }

  // Straight into the module: ccall would take the paused program's async
  // state for its own and never finish.
  function keyDown(usage, text, modifiers) {
    const saved = stackSave();
    const length = text.length * 4 + 1;
    const pointer = stackAlloc(length);
    stringToUTF8(text, pointer, length);
    const action = Module._tk_key_down(usage, pointer, modifiers);
    stackRestore(saved);
    return action;
  }

  function onKeyDown(event) {
    if (typingInField(event)) return;
    startAudio();
    if (event.code in altsDown) altsDown[event.code] = true;
    const usage = kUsage[event.code] || 0;
    if (usage === 0) return;
    let modifiers = 0;
    if (event.shiftKey) modifiers |= kShift;
    if (event.ctrlKey) modifiers |= kCtrl;
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    if (event.altKey || altsDown.AltLeft || altsDown.AltRight) {
      if (altsDown.AltRight && !altsDown.AltLeft) modifiers |= kRightAlt;
      else modifiers |= kLeftAlt;
    }
    if (altGraph) modifiers |= kAltGraph;
    if (event.getModifierState && event.getModifierState('NumLock')) modifiers |= kNumLock;
    // One character is what the layout types; names ("Enter", "Dead") are not.
    const text = [...event.key].length === 1 ? event.key : '';
    const action = keyDown(usage, text, modifiers);
    event.preventDefault();
    if (action === 1) toggleFullScreen();
    poke();
  }

  function onKeyUp(event) {
    if (event.code in altsDown) altsDown[event.code] = false;
    if (typingInField(event)) return;
    Module._tk_key_up();
    poke();
  }

  function onBlur() {
    altsDown.AltLeft = altsDown.AltRight = false;
    buttons = 0;
    Module._tk_release_all();
    poke();
  }

  // Browsers allow sound only after a gesture: the context is made (or
  // resumed) in the first pointer or key event's handler.
  function startAudio() {
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext) return;
    if (!audio) {
      try {
        audio = new AudioContext();
      } catch (e) {
        return;
      }
      oscillator = audio.createOscillator();
      oscillator.type = 'square';
      gain = audio.createGain();
      gain.gain.value = 0;
      oscillator.connect(gain).connect(audio.destination);
      oscillator.start();
      applySound();
    }
    if (audio.state === 'suspended') audio.resume();
  }

  function applySound() {
    if (!audio) return;
    const t = audio.currentTime;
    if (frequency > 0) oscillator.frequency.setValueAtTime(frequency, t);
    // A quiet square wave, as the window's.
    gain.gain.setValueAtTime(frequency > 0 ? 0.08 : 0, t);
  }

  function fullScreenElement() {
    return Module.fullScreenElement || canvas;
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
      document.exitFullscreen().catch(() => {});
      return;
    }
    const element = fullScreenElement();
    if (!element.requestFullscreen) return;
    element.requestFullscreen().then(() => {
      // Esc belongs to the program, where the browser lets the page have it.
      if (navigator.keyboard && navigator.keyboard.lock) {
        navigator.keyboard.lock(['Escape']).catch(() => {
          if (Module.onFullScreenNote) Module.onFullScreenNote(false);
        });
        if (Module.onFullScreenNote) Module.onFullScreenNote(true);
      } else if (Module.onFullScreenNote) {
        Module.onFullScreenNote(false);
      }
    }).catch(() => {});
  }

  function removeListeners() {
    for (const entry of listeners) entry[0].removeEventListener(entry[1], entry[2], entry[3]);
    listeners.length = 0;
  }

  return {
    open(title) {
      if (opened || !current()) return;
      opened = true;
      canvas = Module.canvas;
      canvas.width = 640;
      canvas.height = 480;
      context = canvas.getContext('2d', { alpha: false });
      context.fillStyle = '#000';
      context.fillRect(0, 0, 640, 480);
      if (title) canvas.setAttribute('aria-label', title);
      setAttribute('frames', '0');
      setState('busy');
      for (const type of ['pointermove', 'pointerdown', 'pointerup', 'pointercancel']) {
        listen(canvas, type, onPointer);
      }
      listen(canvas, 'pointerleave', onLeave);
      listen(canvas, 'contextmenu', (event) => event.preventDefault());
      listen(document, 'keydown', onKeyDown);
      listen(document, 'keyup', onKeyUp);
      listen(window, 'blur', onBlur);
    },
    close() {
      opened = false;
      removeListeners();
      if (canvas) canvas.style.cursor = '';
    },
    put(pointer, left, top, width, height) {
      if (!context || !current()) return;
      const pixels = new Uint8ClampedArray(HEAPU8.buffer, pointer, 640 * 480 * 4);
      context.putImageData(new ImageData(pixels, 640, 480), 0, 0, left, top, width, height);
    },
    cursorHidden(hidden) {
      if (canvas) canvas.style.cursor = hidden ? 'none' : '';
    },
    sound(hz) {
      frequency = hz;
      applySound();
    },
    toggleFullScreen,
    // A key from the page's own controls (the Esc button of touch screens).
    pressKey(usage) {
      if (!opened) return;
      startAudio();
      keyDown(usage, '', 0);
      Module._tk_key_up();
      poke();
    },
    state(waiting, frames, x, y) {
      if (!canvas) return;
      // Since the page's navigation began: when the first screen the
      // program waits on was complete.
      if (waiting && !firstWaitShown) {
        firstWaitShown = true;
        canvas.dataset.firstWaitMs = performance.now().toFixed(1);
      }
      setAttribute('frames', String(frames));
      setAttribute('pointer', x + ' ' + y);
      setState(waiting ? 'waiting' : 'busy');
    },
    wait(ms) {
      if (!current()) return new Promise(() => {});
      return new Promise((resolve) => {
        let timer = null;
        const done = () => {
          if (timer !== null) clearTimeout(timer);
          if (wake === done) wake = null;
          resolve();
        };
        wake = done;
        if (ms <= 0) {
          // A turn for the browser without setTimeout's clamp of nested calls.
          const channel = new MessageChannel();
          channel.port1.onmessage = done;
          channel.port2.postMessage(0);
        } else {
          timer = setTimeout(done, ms);
        }
      });
    },
    // The page starts a new run: this one stops where it waits, for good.
    stop() {
      stopped = true;
      removeListeners();
      frequency = 0;
      applySound();
      if (audio) audio.close();
    },
    ended() {
      if (canvas) {
        setAttribute('state', 'ended');
        hasEnded = true;
        canvas.style.cursor = '';
      }
      frequency = 0;
      applySound();
      removeListeners();
    },
  };
})();
