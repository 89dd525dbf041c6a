// Browsers keep a page's sound off until the player touches it or presses a key. Every touch,
// click or key resumes emscripten's OpenAL context while it is suspended: iOS accepts only the
// end of a touch, others its start, so both are listened for.
['touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function (type) {
  document.addEventListener(type, function () {
    var context = typeof AL !== 'undefined' && AL.currentCtx && AL.currentCtx.audioCtx;
    if (context && context.state === 'suspended') context.resume();
  }, {capture: true, passive: true});
});
