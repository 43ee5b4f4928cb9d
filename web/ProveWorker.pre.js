// The proof worker's side of the page's messages: one message
// { document, grid } starts the proof once the program has loaded.
(function () {
  var pending = null, ready = false;
  var run = function () {
    var message = pending;
    pending = null;
    Module.ccall('pomu_prove', null, ['string', 'string'], [message.document, message.grid]);
  };
  Module.onRuntimeInitialized = function () {
    ready = true;
    if (pending) run();
  };
  self.onmessage = function (event) {
    pending = event.data;
    if (ready) run();
  };
})();
