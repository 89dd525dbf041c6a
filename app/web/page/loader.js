// Starts the game in the page: arguments from the page's address (?level=10&autopilot, and
// ?script=... holding JSON-line commands), a loading bar over the code and content downloads,
// and the canvas filling the window.
(function () {
  'use strict';
  const params = new URLSearchParams(window.location.search);
  const args = [];
  let script = null;
  for (const [name, value] of params) {
    if (name === 'script') {
      script = value;
    } else if (/^[a-z][a-z-]*$/.test(name)) {
      args.push('--' + name);
      if (value !== '') args.push(value);
    }
  }
  if (script !== null) args.push('--script', '/tmp/script.jsonl');

  const loading = document.getElementById('loading');
  const bar = document.getElementById('loading-bar');
  const label = document.getElementById('loading-label');
  const parts = {code: [0, 0], content: [0, 0]};
  function showProgress() {
    let done = 0, total = 0;
    for (const [loaded, size] of Object.values(parts)) {
      done += Math.min(loaded, size || loaded);
      total += size || loaded;
    }
    const fraction = total > 0 ? done / total : 0;
    bar.style.width = (100 * fraction).toFixed(1) + '%';
    label.textContent = 'Loading ' + Math.round(100 * fraction) + '%';
  }
  function fail(text) {
    label.textContent = text;
    loading.classList.add('failed');
  }

  window.Module = {
    arguments: args,
    canvas: document.getElementById('canvas'),
    preRun: [function () {
      if (script !== null) Module.FS.writeFile('/tmp/script.jsonl', script);
    }],
    // The content package reports "Downloading data... (loaded/total)".
    setStatus: function (text) {
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
      if (m) {
        parts.content = [Number(m[1]), Number(m[2])];
        showProgress();
      }
    },
    // The code, fetched here rather than by emcc's loader, so its download moves the bar too.
    instantiateWasm: function (imports, done) {
      (async function () {
        const response = await fetch('curbside.wasm');
        if (!response.ok) throw new Error('curbside.wasm: HTTP status ' + response.status);
        parts.code[1] = Number(response.headers.get('content-length') || 0);
        const reader = response.body.getReader();
        const chunks = [];
        for (;;) {
          const {done: finished, value} = await reader.read();
          if (finished) break;
          chunks.push(value);
          parts.code[0] += value.length;
          showProgress();
        }
        const bytes = new Uint8Array(parts.code[0]);
        let at = 0;
        for (const chunk of chunks) {
          bytes.set(chunk, at);
          at += chunk.length;
        }
        parts.code[1] = parts.code[0];
        showProgress();
        const result = await WebAssembly.instantiate(bytes, imports);
        done(result.instance, result.module);
      })().catch(function (error) {
        fail('The game could not be loaded: ' + error.message);
      });
      return {};
    },
    onRuntimeInitialized: function () {
      loading.classList.add('done');
    },
    onAbort: function (what) {
      fail('The game stopped: ' + what);
    },
    print: function (text) { console.log(text); },
    // The game's log goes to stderr; only its errors are the console's errors.
    printErr: function (text) { (/^error\b/.test(text) ? console.error : console.log)(text); },
  };
  window.addEventListener('error', function (event) { fail('The game stopped: ' + event.message); });
})();
