'use strict';
// The real module, which a test replaces with its mock.
exports.value = 'real';
