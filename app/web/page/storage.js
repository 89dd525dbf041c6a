// The saves folder in the browser's persistent storage: IndexedDB behind /data, read in before
// the game starts and written through after every save the game makes (the store calls
// Module.curbsideWriteThrough). Writes run one at a time; a save that lands during one queues
// exactly one more, so the last save is always the last written.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('curbside-saves');
  FS.syncfs(true, function (error) {
    if (error) console.error('curbside: saved progress could not be read from browser storage: ' + error);
    removeRunDependency('curbside-saves');
  });
});

Module['curbsideStore'] = {writing: false, queued: false, written: 0, failed: 0};
Module['curbsideWriteThrough'] = function () {
  var store = Module['curbsideStore'];
  if (store.writing) {
    store.queued = true;
    return;
  }
  store.writing = true;
  FS.syncfs(false, function (error) {
    store.writing = false;
    if (error) {
      store.failed++;
      console.error('curbside: saved progress could not be written to browser storage: ' + error);
    } else {
      store.written++;
    }
    if (store.queued) {
      store.queued = false;
      Module['curbsideWriteThrough']();
    }
  });
};
// True when every save so far is in IndexedDB (or failed saying so).
Module['curbsideSavesWritten'] = function () {
  var store = Module['curbsideStore'];
  return !store.writing && !store.queued;
};
