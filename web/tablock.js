// One tab at a time owns the saved progress (localStorage, which every tab of the site shares):
// the game starts only in the tab that holds the lock "ringfall.store" (the Web Locks API, or,
// where there is none, a claim agreed over a BroadcastChannel). Another tab shows "Ringfall is
// open in another tab" with a button that takes the store over; the tab that held it then
// stops saving (the game's storage writes are refused, Module.rfStoreLost), pauses and says
// so, and its button plays there again by reloading the page, which reads what was saved.
// Runs before the rest of ringfall.js (--extern-pre-js); does nothing under node.
if (typeof window == 'object' && typeof document == 'object') (function () {
  var Module = window.Module = window.Module || {};
  var kLock = 'ringfall.store';

  // The element the page shows over the game while this tab does not own the store.
  var notice = null;
  function show(text, detail, action) {
    if (!notice) {
      notice = document.createElement('div');
      notice.id = 'other-tab';
      notice.setAttribute('role', 'dialog');
      notice.style.cssText = 'position:fixed;inset:0;z-index:3;display:flex;flex-direction:column;' +
        'align-items:center;justify-content:center;gap:22px;padding:0 28px;text-align:center;' +
        'background:rgba(24,25,44,.92);color:#fff;font:700 20px/1.3 system-ui,sans-serif;';
      notice.innerHTML = '<div class="title"></div><div class="detail" style="font-weight:400;' +
        'font-size:15px;color:#c9c9d6"></div><button type="button" style="padding:16px 34px;' +
        'border:0;border-radius:999px;background:#fff;color:#2a2d45;font:700 18px system-ui,' +
        'sans-serif;letter-spacing:.06em;cursor:pointer">PLAY HERE</button>';
      document.body.appendChild(notice);
    }
    notice.querySelector('.title').textContent = text;
    notice.querySelector('.detail').textContent = detail;
    notice.querySelector('button').onclick = action;
    notice.style.display = 'flex';
  }
  function hide() {
    if (notice) notice.style.display = 'none';
  }

  // This tab's store was taken by another: nothing more is written from here.
  function lost() {
    Module.rfStoreLost = true;
    Module.rfPaused = true;
    console.error('[error] preferences: Ringfall was opened in another tab, which keeps the ' +
      'progress now; this tab no longer saves');
    show('Ringfall is open in another tab', 'This tab no longer saves your progress.',
      function () { location.reload(); });
  }

  // Calls start once this tab owns the store (at once, or after the player takes it over).
  function own(start) {
    if (navigator.locks && navigator.locks.request) return ownByLocks(start);
    if (typeof BroadcastChannel == 'function') return ownByChannel(start);
    start();  // neither: a browser this old has one tab at a time anyway
  }

  function ownByLocks(start) {
    // The lock is held until the page goes (a promise that never settles); a tab that takes
    // it over makes this request fail with an AbortError.
    function hold(lock) {
      if (!lock) return false;
      start();
      return new Promise(function () {});
    }
    function request(options, onDenied) {
      navigator.locks.request(kLock, options, function (lock) {
        if (!lock) {
          onDenied();
          return;
        }
        return hold(lock);
      }).catch(function (e) {
        if (e && e.name == 'AbortError') lost();
      });
    }
    request({ ifAvailable: true }, function () {
      show('Ringfall is open in another tab', 'Only one tab can keep your progress.', function () {
        hide();
        request({ steal: true }, function () {});
      });
    });
  }

  // Without Web Locks: a tab asks who owns the store and owns it when nobody answers within
  // a moment; of two tabs asking at once, the one with the lower id wins.
  function ownByChannel(start) {
    var channel = new BroadcastChannel(kLock);
    var id = Math.random();
    var state = 'asking';
    function claim() {
      state = 'owner';
      hide();
      start();
    }
    channel.onmessage = function (e) {
      var m = e.data || {};
      if (m.type == 'who' && state == 'owner') channel.postMessage({ type: 'owner', id: id });
      if (m.type == 'who' && state == 'asking' && m.id < id) state = 'other';
      if (m.type == 'owner' && state == 'asking') state = 'other';
      if (m.type == 'takeover' && state == 'owner' && m.id != id) {
        state = 'lost';
        lost();
      }
    };
    channel.postMessage({ type: 'who', id: id });
    setTimeout(function () {
      if (state == 'asking') return claim();
      show('Ringfall is open in another tab', 'Only one tab can keep your progress.', function () {
        channel.postMessage({ type: 'takeover', id: id });
        claim();
      });
    }, 300);
  }

  // The program's main waits for the store: a run dependency until this tab owns it.
  Module.preRun = [].concat(Module.preRun || [], [function () {
    addRunDependency('rf-store-lock');
    own(function () { removeRunDependency('rf-store-lock'); });
  }]);
})();
