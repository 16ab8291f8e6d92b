// The page's side of the browser platform (engine/platform/web/WebPlatform.cpp).
mergeInto(LibraryManager.library, {
  vermelo_web_open_url: function (url) {
    var w = window.open(UTF8ToString(url), '_blank', 'noopener');
    // With noopener the browser gives no handle back even when it opened the tab.
    return 1;
  },

  // The Web Share API with the picture where the browser can share files, else a download of
  // the PNG: 1 for the sheet, 2 for a download, 0 when there is no such file. The share sheet
  // answers later; its outcome goes to the console only.
  vermelo_web_share: function (pathPtr) {
    var path = UTF8ToString(pathPtr);
    var bytes;
    try {
      bytes = FS.readFile(path);
    } catch (e) {
      return 0;
    }
    var name = path.split('/').pop() || 'Vermelo.png';
    var blob = new Blob([bytes], { type: 'image/png' });
    var download = function () {
      var a = document.createElement('a');
      a.href = URL.createObjectURL(blob);
      a.download = name;
      document.body.appendChild(a);
      a.click();
      setTimeout(function () { URL.revokeObjectURL(a.href); a.remove(); }, 10000);
      console.log('Share: downloaded ' + name);
    };
    var file = null;
    try { file = new File([blob], name, { type: 'image/png' }); } catch (e) {}
    if (file && navigator.canShare && navigator.share && navigator.canShare({ files: [file] })) {
      navigator.share({ files: [file] }).then(function () {
        console.log('Share: shared ' + name);
      }, function (e) {
        if (e && e.name === 'AbortError') console.log('Share: cancelled');
        else { console.log('Share: ' + e + '; downloading instead'); download(); }
      });
      return 1;
    }
    download();
    return 2;
  },

  // The page asked for persistent storage (index.html); 1 once the browser refused it.
  vermelo_web_storage_refused: function () {
    return window.vermeloStorage && window.vermeloStorage.persisted === false ? 1 : 0;
  },

  // Analytics batches through fetch: the answer is kept until the game's next frame takes it.
  $VermeloPosts: { done: [] },
  vermelo_web_post__deps: ['$VermeloPosts'],
  vermelo_web_post: function (id, url, body, timeoutMs) {
    var b = UTF8ToString(body);
    var finish = function (ok, why) { VermeloPosts.done.push([id, ok ? 1 : 0, why || '']); };
    var abort = typeof AbortController !== 'undefined' ? new AbortController() : null;
    var timer = abort ? setTimeout(function () { abort.abort(); }, timeoutMs) : 0;
    try {
      // keepalive lets a batch finish when the page closes; browsers take it for small bodies.
      fetch(UTF8ToString(url), { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: b,
        credentials: 'omit', keepalive: b.length < 60000, signal: abort ? abort.signal : undefined })
        .then(function (r) {
          clearTimeout(timer);
          finish(r.ok, r.ok ? '' : 'HTTP ' + r.status);
        }, function (e) {
          clearTimeout(timer);
          finish(false, e && e.name === 'AbortError' ? 'no answer in time' : String(e && e.message || e));
        });
    } catch (e) {
      finish(false, String(e && e.message || e));
    }
  },
  // The id of a finished request (0: none) with its outcome; the error text is the caller's to free.
  vermelo_web_post_finished__deps: ['$VermeloPosts', 'malloc'],
  vermelo_web_post_finished: function (okPtr, errorPtr) {
    var d = VermeloPosts.done.shift();
    if (!d) return 0;
    HEAP32[okPtr >> 2] = d[1];
    var size = lengthBytesUTF8(d[2]) + 1, p = _malloc(size);
    stringToUTF8(d[2], p, size);
    HEAP32[errorPtr >> 2] = p;
    return d[0];
  },

  vermelo_web_vibrate: function (ms) {
    if (navigator.vibrate) navigator.vibrate(ms);
  },

  // A page starts no programs; the desktop's openers (xdg-open) are never reached here, since
  // links and shares have the page's own handlers.
  posix_spawnp: function () {
    return {{{ cDefine('ENOSYS') }}};
  },

  // Notifications the page shows; kept so they can be closed when the game comes back.
  $VermeloNotes: { shown: [], failures: [], permission: -1 },
  vermelo_web_notifications_available__deps: ['$VermeloNotes'],
  vermelo_web_notifications_available: function () {
    return typeof Notification !== 'undefined' && Notification.permission === 'granted' ? 1 : 0;
  },
  vermelo_web_notify__deps: ['$VermeloNotes', 'malloc'],
  vermelo_web_notify: function (title, body, icon) {
    var t = UTF8ToString(title);
    var why = '';
    try {
      var n = new Notification(t, { body: UTF8ToString(body), tag: 'vermelo-' + VermeloNotes.shown.length });
      n.onerror = function () { VermeloNotes.failures.push(t + ': the browser did not show it'); };
      VermeloNotes.shown.push(n);
    } catch (e) {
      why = String(e && e.message || e);
    }
    if (!why) return 0;
    var size = lengthBytesUTF8(why) + 1, p = _malloc(size);
    stringToUTF8(why, p, size);
    return p;
  },
  // The player's answer to the browser's notification prompt: -1 until there is one. Asked
  // from the frame after a tap, inside the tap's user activation, as browsers require.
  vermelo_web_notification_permission_request__deps: ['$VermeloNotes'],
  vermelo_web_notification_permission_request: function () {
    var settle = function (p) { VermeloNotes.permission = p === 'granted' ? 1 : 0; };
    VermeloNotes.permission = -1;
    if (typeof Notification === 'undefined') return settle('denied');
    if (Notification.permission !== 'default') return settle(Notification.permission);
    try {
      // Older browsers answer through the callback only.
      var asked = Notification.requestPermission(settle);
      if (asked && asked.then) asked.then(settle, function () { settle('denied'); });
    } catch (e) {
      settle('denied');
    }
    console.log('Notifications: asked the player');
  },
  vermelo_web_notification_permission_answer__deps: ['$VermeloNotes'],
  vermelo_web_notification_permission_answer: function () {
    return VermeloNotes.permission === undefined ? -1 : VermeloNotes.permission;
  },
  vermelo_web_notifications_close__deps: ['$VermeloNotes'],
  vermelo_web_notifications_close: function () {
    VermeloNotes.shown.forEach(function (n) { try { n.close(); } catch (e) {} });
    VermeloNotes.shown = [];
  },
  vermelo_web_notification_failures__deps: ['$VermeloNotes', 'malloc'],
  vermelo_web_notification_failures: function () {
    if (!VermeloNotes.failures.length) return 0;
    var text = VermeloNotes.failures.join('\n');
    VermeloNotes.failures = [];
    var size = lengthBytesUTF8(text) + 1, p = _malloc(size);
    stringToUTF8(text, p, size);
    return p;
  },

  // Libraries are not loaded at run time in the page: the desktop's optional ones (libcurl)
  // are simply not there.
  dlopen: function () { return 0; },
  dlsym: function () { return 0; },
  dlclose: function () { return 0; },
  dlerror: function () { return 0; },

  // The game could not start: the page says why instead of showing an empty canvas.
  vermelo_web_start_failed: function (why) {
    var text = UTF8ToString(why);
    if (Module.onStartFailed) Module.onStartFailed(text);
  },

  vermelo_web_query__deps: ['malloc'],
  vermelo_web_query: function () {
    var q = location.search || '';
    var n = lengthBytesUTF8(q) + 1;
    var p = _malloc(n);
    stringToUTF8(q, p, n);
    return p;
  },
});
