'use strict';
// A second module that reads the mocked one: it must see the mock too.
const dep = require('./dep.js');
exports.helper = () => `${dep.value}!`;
