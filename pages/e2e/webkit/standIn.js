// Loaded as the first script of every page the WebKitGTK tests open, before
// the page's own code (WebKitWebDriver has no way to add a script to a page
// before it runs). It records every call the page makes, answers the shell's
// own functions ("shell:…") that the dev host cannot play (it plays the file
// dialogs, answered by its "dialog" control), keeps the page's errors for the
// test. Options come in the address's fragment:
// "e2e-clock" stops the page's clock so the test steps time instead of waiting
// for it; "e2e-width=N" plays a window N px wide where the browser's window
// cannot be that narrow (the page's box and innerWidth say N).
(function () {
  "use strict";
  var options = location.hash.slice(1).split("&");
  var PLAYED_BY_HOST = { "shell:open_dialog": true, "shell:save_dialog": true };
  var invoked = (window.__invoked = []);
  var problems = (window.__problems = []);

  window.addEventListener("error", function (event) {
    problems.push("page error: " + event.message);
  });
  window.addEventListener("unhandledrejection", function (event) {
    var reason = event.reason;
    problems.push("page error: " + (reason && reason.message ? reason.message : String(reason)));
  });
  var consoleError = console.error.bind(console);
  console.error = function () {
    problems.push("console: " + Array.prototype.map.call(arguments, String).join(" "));
    consoleError.apply(null, arguments);
  };

  var send = window.fetch.bind(window);
  window.fetch = function (input, init) {
    if (String(input).endsWith("/__quova/invoke") && init && typeof init.body === "string") {
      var call = JSON.parse(init.body);
      invoked.push({ cmd: call.cmd, args: call.args, label: call.label });
      if (String(call.cmd).startsWith("shell:") && !PLAYED_BY_HOST[call.cmd]) {
        var answer = null;
        if (call.cmd === "shell:popup_menu" && window.__chooseMenu) answer = window.__chooseMenu(call.args.items);
        if (answer === undefined) answer = null;
        return Promise.resolve(
          new Response(JSON.stringify({ ok: answer }), { headers: { "Content-Type": "application/json" } }),
        );
      }
    }
    return send(input, init);
  };

  // The page's event streams, so a test can wait until announcements reach it.
  var RealEventSource = window.EventSource;
  var streams = (window.__streams = []);
  function EventSourceSeen(url, init) {
    var source = new RealEventSource(url, init);
    streams.push(source);
    return source;
  }
  EventSourceSeen.prototype = RealEventSource.prototype;
  EventSourceSeen.CONNECTING = RealEventSource.CONNECTING;
  EventSourceSeen.OPEN = RealEventSource.OPEN;
  EventSourceSeen.CLOSED = RealEventSource.CLOSED;
  window.EventSource = EventSourceSeen;

  if (options.indexOf("e2e-clock") >= 0) installClock();
  options.forEach(function (option) {
    var width = /^e2e-width=(\d+)$/.exec(option);
    if (width) narrowTo(Number(width[1]));
  });

  function narrowTo(width) {
    Object.defineProperty(window, "innerWidth", {
      configurable: true,
      get: function () {
        return width;
      },
    });
    var style = document.createElement("style");
    style.textContent = "html { width: " + width + "px !important; }";
    document.head.appendChild(style);
  }

  // Time stands still a second after the page started (for timers, dates,
  // performance.now and events' time stamps alike); __clock.runFor moves
  // it on, running every timer that falls due on the way, in order.
  function installClock() {
    var RealDate = Date;
    var now = RealDate.now() + 1000;
    var perfOrigin = now - performance.now();
    var nextId = 1;
    var timers = new Map();

    function add(callback, delay, args, repeat) {
      var id = nextId++;
      var wait = Math.max(0, Number(delay) || 0);
      timers.set(id, { id: id, at: now + wait, callback: callback, args: args, every: repeat ? Math.max(1, wait) : 0 });
      return id;
    }
    function clear(id) {
      timers.delete(id);
    }
    function due(limit) {
      var first = null;
      timers.forEach(function (timer) {
        if (timer.at > limit) return;
        if (!first || timer.at < first.at || (timer.at === first.at && timer.id < first.id)) first = timer;
      });
      return first;
    }

    window.setTimeout = function (callback, delay) {
      return add(callback, delay, Array.prototype.slice.call(arguments, 2), false);
    };
    window.setInterval = function (callback, delay) {
      return add(callback, delay, Array.prototype.slice.call(arguments, 2), true);
    };
    window.clearTimeout = clear;
    window.clearInterval = clear;
    window.requestAnimationFrame = function (callback) {
      return add(function () {
        callback(now - perfOrigin);
      }, 16, [], false);
    };
    window.cancelAnimationFrame = clear;

    function FakeDate() {
      if (!new.target) return new RealDate(now).toString();
      if (arguments.length === 0) return new RealDate(now);
      return new (Function.prototype.bind.apply(RealDate, [null].concat(Array.prototype.slice.call(arguments))))();
    }
    FakeDate.prototype = RealDate.prototype;
    FakeDate.now = function () {
      return now;
    };
    FakeDate.parse = RealDate.parse;
    FakeDate.UTC = RealDate.UTC;
    window.Date = FakeDate;
    Object.defineProperty(performance, "now", {
      configurable: true,
      value: function () {
        return now - perfOrigin;
      },
    });
    // An event's time is read on the same clock: the engine stamps a press
    // with the real time it came, which a stopped page would see run on.
    Object.defineProperty(Event.prototype, "timeStamp", {
      configurable: true,
      get: function () {
        return now - perfOrigin;
      },
    });

    window.__clock = {
      runFor: function (ms) {
        var end = now + ms;
        for (var timer = due(end); timer; timer = due(end)) {
          now = timer.at;
          if (timer.every) timer.at += timer.every;
          else timers.delete(timer.id);
          try {
            if (typeof timer.callback === "function") timer.callback.apply(window, timer.args);
          } catch (error) {
            problems.push("page error: " + (error && error.message ? error.message : String(error)));
          }
        }
        now = end;
      },
    };
  }
})();
