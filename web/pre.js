// Before the game starts: the data directory is the page's IndexedDB, read back into memory
// first so the saved record is there when the game looks for it. After every change to it
// (a save is a write to a temporary file and a rename over the record) the directory is written
// back in one IndexedDB transaction: a reload in the middle keeps the previous record whole.
// When the read fails the game starts without the progress, and a write-back would put that
// empty start in its place (a write-back makes IndexedDB the directory's copy): this visit then
// stores nothing and the kept progress waits, whole, for the next one.
var Module = typeof Module !== 'undefined' ? Module : {};
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var dir = '/data';
  FS.mkdir(dir);
  FS.mount(IDBFS, {}, dir);
  addRunDependency('vermelo-data');
  var unread = false;
  FS.syncfs(true, function (err) {
    if (err) {
      unread = true;
      console.warn('Cannot read the saved data: ' + err + '; nothing this visit does is stored over it');
    }
    removeRunDependency('vermelo-data');
  });

  var busy = false, again = false;
  var sync = function () {
    if (unread) {
      if (Module.onDataStored) Module.onDataStored('the saved data could not be read, so it is not written over');
      return;
    }
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) console.warn('Cannot store the saved data: ' + err);
      if (Module.onDataStored) Module.onDataStored(err);
      if (again) { again = false; sync(); }
    });
  };
  var scheduled = false;
  var changed = function (path) {
    if (typeof path !== 'string' || path.indexOf(dir + '/') !== 0 || /\.tmp$/.test(path) || scheduled) return;
    // Once the current frame is over: a frame's several changes go in one transaction.
    scheduled = true;
    setTimeout(function () { scheduled = false; sync(); }, 0);
  };
  // The file system's own operations, watched: a closed file (written), a rename (a save), a
  // removal or a new directory under the data directory.
  var watch = function (name, pathOf) {
    var original = FS[name];
    FS[name] = function () {
      var result = original.apply(FS, arguments);
      changed(pathOf.apply(null, arguments));
      return result;
    };
  };
  watch('close', function (stream) { return stream && (stream.flags & 3) ? stream.path : null; });
  watch('rename', function (from, to) { return to; });
  watch('unlink', function (path) { return path; });
  watch('rmdir', function (path) { return path; });
  watch('mkdir', function (path) { return path; });
  Module.syncData = sync;
});
