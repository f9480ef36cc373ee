'use strict';
// The add-on under test: the build CTest names, else the checkout's release build.
const path = require('node:path');

const file = process.env.QUARN_ADDON ? path.resolve(process.env.QUARN_ADDON) : path.join(__dirname, '..', '..', '..', 'build', 'release', 'quarn.node');
module.exports = require(file);
// Sanitizer builds are slower and keep freed memory quarantined.
module.exports.sanitized = process.env.QUARN_SANITIZED === '1';
