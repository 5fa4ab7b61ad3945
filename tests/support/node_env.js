// Tests built for node read their settings (ZORV_AUDIO, ZORV_DEBUG, HOME)
// from node's environment, which emscripten does not hand the program itself.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  if (typeof process == 'object' && process.env) Object.assign(ENV, process.env);
});
