mergeInto(LibraryManager.library, {
  zorv_canvas_close__proxy: 'sync',
  zorv_canvas_close__sig: 'v',
  zorv_canvas_close: function() {
    if (Module.zorvCanvas) {
      Module.zorvCanvas.paint();
      Module.zorvCanvas.stop();
    }
    Module.zorvCanvas = null;
  },
  zorv_canvas_stop__proxy: 'sync',
  zorv_canvas_stop__sig: 'v',
  zorv_canvas_stop: function() {
    if (Module.zorvCanvas) Module.zorvCanvas.stop();
  },
  zorv_canvas_start__proxy: 'sync',
  zorv_canvas_start__sig: 'iiiii',
  zorv_canvas_start: function(width, height, shared, picture) {
    var c = document.getElementById('canvas');
    if (!c) return 0;
    c.width = width;
    c.height = height;
    // The canvas fills what its box (the page's stage, or the whole
    // screen in fullscreen) leaves, keeping the game's aspect: each game
    // pixel a whole number of device pixels where that fits, else scaled
    // down smoothly enough to show the whole game.
    var fit = function() {
      var box = c.parentElement;
      var w = window.innerWidth;
      var h = window.innerHeight;
      if (box && box != document.body && box.clientWidth > 0 && box.clientHeight > 0) {
        w = box.clientWidth;
        h = box.clientHeight;
      }
      var ratio = window.devicePixelRatio || 1;
      var device = Math.floor(Math.min(w * ratio / width, h * ratio / height));
      var s = device >= 1 ? device / ratio : Math.min(w / width, h / height);
      c.style.width = (width * s) + 'px';
      c.style.height = (height * s) + 'px';
      c.zorvScale = s;
    };
    fit();
    c.style.imageRendering = 'pixelated';
    var ctx = c.getContext('2d');
    ctx.fillStyle = 'black';
    ctx.fillRect(0, 0, width, height);
    var z = {};
    z.ctx = ctx;
    z.image = ctx.createImageData(width, height);
    z.stopped = false;
    var watch = typeof ResizeObserver != 'undefined' && c.parentElement ? new ResizeObserver(fit) : null;
    z.stop = function() {
      z.stopped = true;
      window.removeEventListener('resize', fit);
      if (watch) watch.disconnect();
    };
    // Puts the latest picture on the canvas, unless the worker is
    // writing it right now (then the next frame does). The views are
    // made afresh: the memory may have grown since.
    var lock = shared >> 2;
    var written = lock + 1;
    var painted = lock + 2;
    z.paint = function() {
      var words = new Int32Array(wasmMemory.buffer);
      if (Atomics.load(words, written) == Atomics.load(words, painted)) return;
      if (Atomics.compareExchange(words, lock, 0, 1) != 0) return;
      var n = Atomics.load(words, written);
      z.image.data.set(new Uint8Array(wasmMemory.buffer, picture, width * height * 4));
      Atomics.store(words, lock, 0);
      Atomics.notify(words, lock);
      z.ctx.putImageData(z.image, 0, 0);
      Atomics.store(words, painted, n);
      Atomics.notify(words, painted);
    };
    Module.zorvCanvas = z;
    window.addEventListener('resize', fit);
    if (watch) watch.observe(c.parentElement);
    // The browser paints right after its animation frame callbacks.
    var tick = function() {
      if (z.stopped) return;
      z.paint();
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    return 1;
  },
  zorv_canvas_on_page__proxy: 'sync',
  zorv_canvas_on_page__sig: 'i',
  zorv_canvas_on_page: function() {
    return typeof document != 'undefined' && document.getElementById('canvas') ? 1 : 0;
  },
});
