// A Jest-style test: the mock registration stands below the imports, as
// people write it; it must run before them.
import { value } from './dep.js';
import { helper } from './uses_dep.js';

jest.mock('./dep.js', () => ({ value: 'mocked' }));

test('the mocked module is the one imported', () => {
  expect(value).toBe('mocked');
  expect(helper()).toBe('mocked!');
});
