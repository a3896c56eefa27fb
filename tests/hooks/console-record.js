// The test page's first script: keeps every console warning and error and
// every uncaught error, for drivers that cannot listen to the console. It
// records once a page, the first copy that runs: WebKit's adapter puts one
// before the page's own scripts in every page (engines/console-proxy.mjs).
if (!window.sonarConsole) {
  window.sonarConsole = [];
  ['warn', 'error'].forEach(function(level) {
    var original = console[level];
    console[level] = function() {
      window.sonarConsole.push(level + ': ' + Array.prototype.join.call(arguments, ' '));
      original.apply(console, arguments);
    };
  });
  window.addEventListener('error', function(event) { window.sonarConsole.push('page error: ' + event.message); });
  window.addEventListener('unhandledrejection', function(event) {
    window.sonarConsole.push('page error: ' + event.reason);
  });
}
