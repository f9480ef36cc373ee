// Symbol.dispose, Symbol.asyncDispose and SuppressedError for engines without
// them (Node.js 20), run in a context before the code that needs them.
(function (global) {
  if (typeof Symbol.dispose !== 'symbol')
    Object.defineProperty(Symbol, 'dispose', { value: Symbol('Symbol.dispose') });
  if (typeof Symbol.asyncDispose !== 'symbol')
    Object.defineProperty(Symbol, 'asyncDispose', { value: Symbol('Symbol.asyncDispose') });
  if (typeof global.SuppressedError === 'function') return;
  function SuppressedError(error, suppressed, message) {
    if (!(this instanceof SuppressedError)) return new SuppressedError(error, suppressed, message);
    const e = new Error(message === undefined ? undefined : String(message));
    Object.setPrototypeOf(e, SuppressedError.prototype);
    Object.defineProperty(e, 'error', { value: error, writable: true, configurable: true });
    Object.defineProperty(e, 'suppressed', { value: suppressed, writable: true, configurable: true });
    return e;
  }
  SuppressedError.prototype = Object.create(Error.prototype, {
    constructor: { value: SuppressedError, writable: true, configurable: true },
    name: { value: 'SuppressedError', writable: true, configurable: true },
    message: { value: '', writable: true, configurable: true },
  });
  Object.setPrototypeOf(SuppressedError, Error);
  Object.defineProperty(global, 'SuppressedError', { value: SuppressedError, writable: true, configurable: true });
})(globalThis);
